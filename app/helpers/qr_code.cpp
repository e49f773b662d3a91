#include "helpers/qr_code.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <qrencode.h>

#include <algorithm>
#include <memory>

std::optional<QrCode> QrCode::encode(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return std::nullopt;
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> symbol(
        QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!symbol || symbol->width <= 0)
        return std::nullopt;
    QrCode code;
    code.m_size = symbol->width;
    code.m_dark.resize(qsizetype(symbol->width) * symbol->width);
    // Bit 0 of each module's byte says dark; the other bits describe its role in the symbol.
    for (qsizetype i = 0; i < code.m_dark.size(); ++i)
        code.m_dark[i] = (symbol->data[i] & 1) != 0;
    return code;
}

void QrCode::paint(QPainter& painter, const QRectF& area, const QColor& color) const
{
    if (m_size <= 0 || area.isEmpty())
        return;
    const int modules = m_size + 2 * quietZone;
    const qreal side = std::min(area.width(), area.height());
    const qreal module = side / modules;
    const QPointF origin(area.center().x() - side / 2 + quietZone * module,
                         area.center().y() - side / 2 + quietZone * module);
    // One path of horizontal runs, filled at once: neighbouring squares of one fill
    // leave no hairline seams in readers that smooth edges.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < m_size; ++y) {
        int x = 0;
        while (x < m_size) {
            if (!isDark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < m_size && isDark(x, y))
                ++x;
            path.addRect(QRectF(origin.x() + start * module, origin.y() + y * module, (x - start) * module, module));
        }
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(path, color);
    painter.restore();
}
