#include "helpers/gzip_body.h"

#include <zlib.h>

#include <algorithm>

std::optional<QByteArray> gunzipBody(const QByteArray& packed)
{
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    // JSON shrinks about twentyfold: inflating straight into room of that size
    // spares most regrowth and any copy.
    QByteArray text(std::clamp<qsizetype>(packed.size() * 24, 64 * 1024, qsizetype(256) * 1024 * 1024),
                    Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    qsizetype used = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (used == text.size())
            text.resize(text.size() * 2);
        stream.next_out = reinterpret_cast<Bytef*>(text.data() + used);
        stream.avail_out = uInt(std::min<qsizetype>(text.size() - used, 1 << 30));
        const uInt room = stream.avail_out;
        status = inflate(&stream, Z_NO_FLUSH);
        used += qsizetype(room - stream.avail_out);
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    text.truncate(used);
    return text;
}
