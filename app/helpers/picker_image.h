#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Lets the user choose a picture and turns pictures into the form the server
// takes for its picture fields: a JPEG of a fixed width, as Base64 text.
// Stateless; the input format is always detected from the bytes.
class PickerImage
{
public:
    // The picture the user chose (.jpg, .jpeg or .png in any letter case),
    // upright and fitted inside 1080 × 1920, as JPEG at quality 100; the
    // file's own bytes when no decoder recognises them; nothing when the
    // dialog is cancelled or the name is refused. A file that cannot be read,
    // or a recognised picture that fails to decode, throws.
    static QCoro::Task<std::optional<QByteArray>> getImageMac();

    // The picture upright, scaled by nearest neighbour to exactly `width`
    // pixels wide (height in proportion, rounded), as Base64 of a JPEG at
    // `quality`. Nothing for no bytes or bytes no decoder recognises; a
    // recognised picture that fails to decode throws.
    static QCoro::Task<std::optional<QString>> resizeImagesBase64(std::optional<QByteArray> bytes, int width = 900,
                                                                  int quality = 70);

    // Each entry as resizeImagesBase64 with the defaults, in order; an entry
    // that fails in any way is left out.
    static QCoro::Task<QStringList> resizeImagesListBase64(QList<QByteArray> pictures);
};
