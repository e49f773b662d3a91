#pragma once

#include <QCoroTask>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Knife;
class QPainter;
class QRectF;

// The sheet of one knife: a one-page A4 PDF built here, with the model as
// title, the photos and one labelled line per property; a published knife
// whose public link is known also carries that link as a QR code in the
// top-right corner. Every sheet replaces the previous "example.pdf" in the
// user's documents folder.
class PdfHelper
{
public:
    // One line of the sheet: the label text (without ": ") and the value as held.
    struct Row
    {
        QString label;
        std::optional<QString> value;
    };

    static constexpr qreal pageMargin = 24;
    static constexpr qreal titleSize = 40;
    static constexpr qreal textSize = 18;
    static constexpr qreal photoCell = 100;
    static constexpr int maxValueLines = 7;
    // The QR code's square (quiet zone included) and the size of the link printed under it.
    static constexpr qreal qrSide = 96;
    static constexpr qreal linkSize = 8;

    // The written file's path, or nothing (no knife, or a failure reported as "ERRO PDF: ").
    // `publicUrl` is the knife's link in the public catalogue, when the caller knows it.
    static QCoro::Task<std::optional<QString>> generatePdf(std::shared_ptr<Knife> knife, bool withoutPurchasePrice,
                                                           std::optional<QString> publicUrl = std::nullopt);
    // Hands the file to the system's default application for it.
    static QCoro::Task<> openPdf(QString file);

    // Where the sheet is written.
    static QString outputPath();
    // The lines of the sheet in order: 21, or 18 without the three purchase prices.
    static QList<Row> rows(const Knife& knife, bool withoutPurchasePrice);
    // "Ø" for nothing, "", "null" and "null null"; any other text unchanged.
    static QString formatText(const std::optional<QString>& value);
    // What the sheet's QR code holds: the public URL of a published knife; nothing for a hidden one.
    static std::optional<QString> sheetLink(const Knife& knife, const std::optional<QString>& publicUrl);
    // Lays the sheet out inside `area` (in points), shrinking it as a whole when it would not fit.
    static void buildPdfPage(QPainter& painter, const QRectF& area, const Knife& knife, const QList<QImage>& pictures,
                             bool withoutPurchasePrice, const std::optional<QString>& publicUrl = std::nullopt);

    // The font of printed documents: holds Latin-1 and "Ø"; `size` in points at 72 dots per inch.
    static QFont documentFont(qreal size, bool bold = false, bool italic = false);
    // Writes `bytes` in place of the file at `path` (its folder made if missing); throws on failure.
    static void writeReplacing(const QString& path, const QByteArray& bytes);
};
