#pragma once

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Knife;
class QPainter;
class QRectF;

// The sheet of one knife: a one-page A4 PDF built here, with the model as
// title, the photos and one labelled line per property. Every sheet replaces
// the previous "example.pdf" in the user's documents folder.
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

    // The written file's path, or nothing (no knife, or a failure reported as "ERRO PDF: ").
    static QCoro::Task<std::optional<QString>> generatePdf(std::shared_ptr<Knife> knife, bool withoutPurchasePrice);
    // Hands the file to the system's default application for it.
    static QCoro::Task<> openPdf(QString file);

    // Where the sheet is written.
    static QString outputPath();
    // The lines of the sheet in order: 21, or 18 without the three purchase prices.
    static QList<Row> rows(const Knife& knife, bool withoutPurchasePrice);
    // "Ø" for nothing, "", "null" and "null null"; any other text unchanged.
    static QString formatText(const std::optional<QString>& value);
    // Lays the sheet out inside `area` (in points), shrinking it as a whole when it would not fit.
    static void buildPdfPage(QPainter& painter, const QRectF& area, const Knife& knife, const QList<QImage>& pictures,
                             bool withoutPurchasePrice);
};
