#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class Knife;
class QPainter;

// Labels of knives on A4 sheets of adhesive labels, 3 columns by 8 rows of
// 63.5 x 33.9 mm as on common label stock: the knife's code in bold, its model
// and, when it has a public link, that link as a QR code. Every sheet replaces
// the previous "etiquetas.pdf" in the user's documents folder.
class LabelSheet
{
public:
    struct Label
    {
        QString code;
        QString model;
        std::optional<QString> link;
    };

    static constexpr int columns = 3;
    static constexpr int rows = 8;
    static constexpr int perPage = columns * rows;

    // What a knife's label shows; `link` is its public URL when it has one.
    static Label labelOf(const Knife& knife, const std::optional<QString>& link);
    // Where the labels are written.
    static QString outputPath();
    // The written file's path, or nothing (no labels, or a failure, logged). Drawn on a worker.
    static QCoro::Task<std::optional<QString>> generatePdf(QList<Label> labels);

    // The PDF document of the labels, 24 to a page; throws when the writer fails. Safe on a worker.
    static QByteArray renderPdf(const QList<Label>& labels);
    // Where the label in position `index` of its page sits, in points from the page's top-left corner.
    static QRectF labelRect(int index);
    // One label inside `area` (in points).
    static void paintLabel(QPainter& painter, const QRectF& area, const Label& label);
};
