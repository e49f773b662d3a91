#include "helpers/label_sheet.h"

#include "helpers/worker.h"

#include "helpers/logging.h"
#include "helpers/pdf_helper.h"
#include "helpers/qr_code.h"
#include "models/knife.h"
#include "platform/paths.h"
#include "platform/platform_registry.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr qreal kMillimetre = 72 / 25.4;
constexpr qreal kLabelWidth = 63.5 * kMillimetre;
constexpr qreal kLabelHeight = 33.9 * kMillimetre;
// 2.5 mm between columns, none between rows; the grid is centred on the page.
constexpr qreal kColumnPitch = 66.0 * kMillimetre;
constexpr qreal kLeft = (210.0 - 2 * 66.0 - 63.5) / 2 * kMillimetre;
constexpr qreal kTop = (297.0 - 8 * 33.9) / 2 * kMillimetre;
// Room kept clear inside the label's edges, where printers and die cuts wander.
constexpr qreal kPadding = 3 * kMillimetre;
// The QR square, quiet zone included; the quiet zone doubles as the gap to the text.
constexpr qreal kQrSide = 27 * kMillimetre;
constexpr qreal kCodeSize = 12;
constexpr qreal kModelSize = 9;
constexpr int kModelLines = 2;

// `text` in lines of `width`, at most `maxLines`; the last one kept ends in "…" when text was left over.
QStringList fittedLines(const QString& text, const QFont& font, qreal width, int maxLines, QPaintDevice* device)
{
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last line takes whatever is left, shortened to fit.
            const QFontMetricsF metrics(font, device);
            lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

LabelSheet::Label LabelSheet::labelOf(const Knife& knife, const std::optional<QString>& link)
{
    return Label{knife.knifeCode.value_or(QString()).trimmed(), knife.model.value_or(QString()).simplified(),
                 link && !link->isEmpty() ? link : std::nullopt};
}

QString LabelSheet::outputPath()
{
    return facility<Paths>().documentsPath() + QStringLiteral("/etiquetas.pdf");
}

QRectF LabelSheet::labelRect(int index)
{
    const int column = index % columns;
    const int row = (index / columns) % rows;
    return QRectF(kLeft + column * kColumnPitch, kTop + row * kLabelHeight, kLabelWidth, kLabelHeight);
}

void LabelSheet::paintLabel(QPainter& painter, const QRectF& area, const Label& label)
{
    const QRectF inner = area.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    qreal textRight = inner.right();
    if (label.link) {
        if (const std::optional<QrCode> qr = QrCode::encode(*label.link)) {
            const QRectF square(area.right() - kQrSide, area.center().y() - kQrSide / 2, kQrSide, kQrSide);
            qr->paint(painter, square, Qt::black);
            // The quiet zone of 4 modules is already clear space on the text's side.
            textRight = square.left();
        } else {
            qCWarning(lcApp) << "A public link is too long for a QR code:" << label.link->size() << "characters";
        }
    }
    const qreal width = std::max<qreal>(1, textRight - inner.left());
    const QFont codeFont = PdfHelper::documentFont(kCodeSize, true);
    const QFont modelFont = PdfHelper::documentFont(kModelSize);
    QStringList code;
    if (!label.code.isEmpty())
        code << QFontMetricsF(codeFont, painter.device()).elidedText(label.code, Qt::ElideRight, width);
    const QStringList model = label.model.isEmpty()
                                  ? QStringList()
                                  : fittedLines(label.model, modelFont, width, kModelLines, painter.device());

    // Code and model as one block, centred on the label's height.
    const QFontMetricsF codeMetrics(codeFont, painter.device());
    const QFontMetricsF modelMetrics(modelFont, painter.device());
    const qreal gap = code.isEmpty() || model.isEmpty() ? 0 : 2;
    const qreal height = code.size() * codeMetrics.height() + gap + model.size() * modelMetrics.height();
    qreal y = inner.center().y() - height / 2;
    painter.setPen(Qt::black);
    painter.setFont(codeFont);
    for (const QString& line : std::as_const(code)) {
        painter.drawText(QPointF(inner.left(), y + codeMetrics.ascent()), line);
        y += codeMetrics.height();
    }
    y += gap;
    painter.setFont(modelFont);
    for (const QString& line : model) {
        painter.drawText(QPointF(inner.left(), y + modelMetrics.ascent()), line);
        y += modelMetrics.height();
    }
}

// Touches only its own writer, painter and the values it was given: safe on a worker.
QByteArray LabelSheet::renderPdf(const QList<Label>& labels)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // One device unit per point; the grid is measured from the sheet's own edges.
        writer.setResolution(72);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        writer.setTitle(QStringLiteral("Etiquetas"));
        writer.setCreator(QStringLiteral("Vorak Brovantil"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("the PDF writer could not start a page");
        for (int i = 0; i < labels.size(); ++i) {
            if (i > 0 && i % perPage == 0 && !writer.newPage())
                throw std::runtime_error("the PDF writer could not start another page");
            paintLabel(painter, labelRect(i % perPage), labels.at(i));
        }
        if (!painter.end())
            throw std::runtime_error("the PDF writer could not finish the page");
    }
    return buffer.data();
}

QCoro::Task<std::optional<QString>> LabelSheet::generatePdf(QList<Label> labels)
{
    if (labels.isEmpty())
        co_return std::nullopt;
    const QString documents = facility<Paths>().documentsPath();
    const QString path = outputPath();
    // Hundreds of labels take a moment to draw: on a worker, so the window keeps painting.
    const QFuture<std::optional<std::string>> writing = runReportingFailure([labels, documents, path] {
        if (documents.isEmpty())
            throw std::runtime_error("no documents folder");
        PdfHelper::writeReplacing(path, renderPdf(labels));
    });
    const std::optional<std::string> failure = co_await writing;
    if (!failure)
        co_return path;
    qCWarning(lcApp).noquote() << "The label sheet could not be written:" << QString::fromStdString(*failure);
    co_return std::nullopt;
}
