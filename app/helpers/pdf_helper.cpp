#include "helpers/pdf_helper.h"

#include "helpers/worker.h"

#include "helpers/format_read.h"
#include "helpers/formatar_data.h"
#include "helpers/image_download.h"
#include "helpers/localization.h"
#include "helpers/logging.h"
#include "helpers/public_links.h"
#include "helpers/qr_code.h"
#include "models/classification.h"
#include "models/knife.h"
#include "models/supplier.h"
#include "platform/file_opener.h"
#include "platform/paths.h"
#include "platform/platform_registry.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <execinfo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QColor kTitleColor(0x21, 0x96, 0xF3);
const QColor kAbsentColor(0x9E, 0x9E, 0x9E);
constexpr qreal kTitlePadding = 16;
constexpr qreal kRowSpace = 8;
// Pictures are stored at this many pixels per cell side: sharp on paper, small in the file.
constexpr int kCellPixels = 300;

std::optional<QString> money(const std::optional<double>& value, const char* locale)
{
    if (!value)
        return QString();
    return FormatRead::formatRead(QString::number(*value, 'f', 6), QString::fromLatin1(locale));
}

// Lines that start above `until` are narrowed by `side` on both sides.
struct Inset
{
    qreal until = 0;
    qreal side = 0;
};

// The text laid out in lines of `width`, at most `maxLines` of them; the rest is dropped.
struct Block
{
    std::unique_ptr<QTextLayout> layout;
    qreal height = 0;
    qreal naturalWidth = 0;
};

Block layoutText(QPainter& painter, const QString& text, const QFont& font, qreal width, int maxLines,
                 Qt::Alignment alignment = Qt::AlignLeft, Inset inset = {})
{
    Block block;
    block.layout = std::make_unique<QTextLayout>(text, font, painter.device());
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    block.layout->setTextOption(option);
    block.layout->beginLayout();
    int lines = 0;
    qreal y = 0;
    while (lines < maxLines) {
        QTextLine line = block.layout->createLine();
        if (!line.isValid())
            break;
        const qreal side = y < inset.until ? inset.side : 0;
        line.setLineWidth(std::max<qreal>(1, width - 2 * side));
        line.setPosition(QPointF(side, y));
        y += line.height();
        block.naturalWidth = std::max(block.naturalWidth, line.naturalTextWidth());
        ++lines;
    }
    block.layout->endLayout();
    block.height = y;
    return block;
}

qreal naturalWidth(QPainter& painter, const QString& text, const QFont& font)
{
    QTextLayout layout(text, font, painter.device());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setNumColumns(text.size());
    layout.endLayout();
    return line.naturalTextWidth();
}

// The picture cut to the cell's square around its centre, then scaled to fill it.
QImage coverCell(const QImage& picture)
{
    const int side = std::min(picture.width(), picture.height());
    const QRect square((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
    return picture.copy(square).scaled(kCellPixels, kCellPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Lays out (and with `draw`, paints) the sheet at the top of `area`; answers the height used.
class SheetLayout
{
public:
    SheetLayout(QPainter& painter, const QString& title, const QList<PdfHelper::Row>& rows,
                const QList<QImage>& pictures, const std::optional<QrCode>& qr, const QString& link)
        : m_painter(painter), m_title(title), m_pictures(pictures), m_rows(rows), m_qr(qr), m_link(link)
    {
    }

    qreal run(const QRectF& area, bool draw)
    {
        m_draw = draw;
        qreal y = area.top();
        y += header(QPointF(area.left(), y), area.width());
        y += buildImageGrid(QPointF(area.left(), y), area.width());
        for (const PdfHelper::Row& row : m_rows)
            y += buildRow(QPointF(area.left(), y), area.width(), row);
        return y - area.top();
    }

private:
    // The title, and the QR code in the top-right corner when there is one.
    qreal header(QPointF at, qreal width)
    {
        const qreal corner = m_qr ? qrBlock(at, width) : 0;
        // Title lines beside the code give it the same room on both sides, so the title keeps its
        // centre. Such a line holds about three fifths of a full one: two more lines keep the room
        // of three full ones.
        const Inset inset{corner > 0 ? corner + kRowSpace - kTitlePadding : 0,
                          corner > 0 ? PdfHelper::qrSide + kRowSpace - kTitlePadding : 0};
        const qreal inner = std::max<qreal>(1, width - 2 * kTitlePadding);
        Block block = layoutText(m_painter, m_title, PdfHelper::documentFont(PdfHelper::titleSize), inner, m_qr ? 5 : 3,
                                 Qt::AlignHCenter, inset);
        if (m_draw) {
            m_painter.setPen(kTitleColor);
            block.layout->draw(&m_painter, at + QPointF(kTitlePadding, kTitlePadding));
        }
        return std::max(block.height + 2 * kTitlePadding, corner > 0 ? corner + kRowSpace : 0);
    }

    // The code flush with the top-right corner, its short link centred under it; answers the height.
    qreal qrBlock(QPointF at, qreal width)
    {
        const qreal side = PdfHelper::qrSide;
        const QRectF square(at.x() + width - side, at.y(), side, side);
        // As many lines as the link needs: a link cut short leads nowhere.
        Block link = layoutText(m_painter, PublicLinks::shortLink(m_link), PdfHelper::documentFont(PdfHelper::linkSize),
                                side, 12, Qt::AlignHCenter);
        if (m_draw) {
            m_qr->paint(m_painter, square, Qt::black);
            m_painter.setPen(Qt::black);
            link.layout->draw(&m_painter, square.bottomLeft());
        }
        return side + link.height;
    }

    // One cell per picture, side by side without gaps, continuing on the next line; each line centred.
    qreal buildImageGrid(QPointF at, qreal width)
    {
        if (m_pictures.isEmpty())
            return 0;
        const qreal cell = PdfHelper::photoCell;
        const int perLine = std::max(1, int(std::floor(width / cell)));
        const int count = int(m_pictures.size());
        const int lines = (count + perLine - 1) / perLine;
        if (m_draw) {
            for (int i = 0; i < count; ++i) {
                const int line = i / perLine;
                const int inLine = std::min(perLine, count - line * perLine);
                const qreal left = at.x() + (width - inLine * cell) / 2;
                const QRectF target(left + (i % perLine) * cell, at.y() + line * cell, cell, cell);
                m_painter.drawImage(target, coverCell(m_pictures.at(i)));
            }
        }
        return lines * cell;
    }

    // The bold label, then the value in the remaining width, both from the top of the line.
    qreal buildRow(QPointF at, qreal width, const PdfHelper::Row& row)
    {
        const QString label = row.label + QStringLiteral(": ");
        const QFont labelFont = PdfHelper::documentFont(PdfHelper::textSize, true);
        const qreal labelWidth = std::min(naturalWidth(m_painter, label, labelFont) + 1, width * 0.7);
        Block labelBlock = layoutText(m_painter, label, labelFont, labelWidth, PdfHelper::maxValueLines);

        const QString shown = PdfHelper::formatText(row.value);
        // Only a value that is really absent (or literally "Ø") takes the absent style.
        const bool absentStyle = !row.value || *row.value == QStringLiteral("Ø");
        const QFont valueFont = PdfHelper::documentFont(PdfHelper::textSize, false, absentStyle);
        const qreal valueWidth = std::max<qreal>(1, width - labelWidth - kRowSpace);
        Block valueBlock = layoutText(m_painter, shown, valueFont, valueWidth, PdfHelper::maxValueLines);

        const qreal top = at.y() + kRowSpace;
        if (m_draw) {
            m_painter.setPen(Qt::black);
            labelBlock.layout->draw(&m_painter, QPointF(at.x(), top));
            m_painter.setPen(absentStyle ? kAbsentColor : QColor(Qt::black));
            valueBlock.layout->draw(&m_painter, QPointF(at.x() + labelWidth, top));
        }
        return kRowSpace + std::max(labelBlock.height, valueBlock.height);
    }

    QPainter& m_painter;
    const QString& m_title;
    const QList<QImage>& m_pictures;
    const QList<PdfHelper::Row>& m_rows;
    const std::optional<QrCode>& m_qr;
    const QString& m_link;
    bool m_draw = false;
};

QString stackTrace()
{
    void* frames[32];
    const int count = backtrace(frames, 32);
    char** symbols = backtrace_symbols(frames, count);
    QStringList lines;
    for (int i = 0; symbols && i < count; ++i)
        lines << QString::fromLocal8Bit(symbols[i]);
    free(symbols);
    return lines.join(QStringLiteral(" | "));
}

void reportFailure(const QString& what)
{
    qDebug().noquote() << QStringLiteral("ERRO PDF: ") + what;
    qDebug().noquote() << stackTrace();
}

void drawSheet(QPainter& painter, const QRectF& area, const QString& title, const QList<PdfHelper::Row>& rows,
               const QList<QImage>& pictures, const std::optional<QString>& link)
{
    std::optional<QrCode> qr;
    if (link) {
        qr = QrCode::encode(*link);
        // Too long for a QR code: the sheet goes out without it rather than not at all.
        if (!qr)
            qCWarning(lcApp) << "The public link is too long for a QR code:" << link->size() << "characters";
    }
    SheetLayout sheet(painter, title, rows, pictures, qr, link.value_or(QString()));
    const qreal needed = sheet.run(area, false);
    if (needed <= area.height()) {
        sheet.run(area, true);
        return;
    }
    // Long notes or a long title: the sheet stays one page, drawn smaller as a whole.
    const qreal scale = area.height() / needed;
    painter.save();
    painter.translate(area.topLeft());
    painter.scale(scale, scale);
    sheet.run(QRectF(0, 0, area.width() / scale, area.height() / scale), true);
    painter.restore();
}

// Runs on a worker: touches only its own writer, painter and the values it was given.
QByteArray renderSheet(const QString& title, const QList<PdfHelper::Row>& rows, const QList<QImage>& pictures,
                       const std::optional<QString>& link)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // One device unit per point, so sizes read as in the sheet's settings.
        writer.setResolution(72);
        const qreal m = PdfHelper::pageMargin;
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(m, m, m, m), QPageLayout::Point));
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Vorak Brovantil"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("the PDF writer could not start a page");
        const QRectF area(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
        drawSheet(painter, area, title, rows, pictures, link);
        if (!painter.end())
            throw std::runtime_error("the PDF writer could not finish the page");
    }
    return buffer.data();
}

} // namespace

QFont PdfHelper::documentFont(qreal size, bool bold, bool italic)
{
    QFont font;
    // Holds Latin-1 and "Ø"; the writer embeds the subset it uses.
    font.setFamilies({QStringLiteral("DejaVu Sans")});
    font.setPixelSize(qRound(size));
    font.setBold(bold);
    font.setItalic(italic);
    // Unshaped Latin text keeps "fi" as two glyphs, which readers copy and
    // search as letters instead of a ligature character.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    return font;
}

void PdfHelper::writeReplacing(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("FileSystemException: cannot open " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("FileSystemException: cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
}

QString PdfHelper::outputPath()
{
    return facility<Paths>().documentsPath() + QStringLiteral("/example.pdf");
}

QString PdfHelper::formatText(const std::optional<QString>& value)
{
    if (!value || value->isEmpty() || *value == QStringLiteral("null") || *value == QStringLiteral("null null"))
        return QStringLiteral("Ø");
    return *value;
}

QList<PdfHelper::Row> PdfHelper::rows(const Knife& knife, bool withoutPurchasePrice)
{
    const auto text = [](const char* key) { return i18n(QString::fromLatin1(key)); };
    const Classification* classification = knife.classification.get();
    const Supplier* supplier = knife.supplier.get();
    // With no supplier (or neither name) the line reads "null null", printed as "Ø"; a single
    // missing name is left out rather than printed as "null".
    QString supplierName = QStringLiteral("null null");
    if (supplier && (supplier->firstName || supplier->lastName)) {
        supplierName =
            (supplier->firstName.value_or(QString()) + QLatin1Char(' ') + supplier->lastName.value_or(QString()))
                .trimmed();
    }

    QList<Row> list;
    list << Row{text("knifeCode"), knife.knifeCode};
    list << Row{text("supplier"), supplierName};
    list << Row{text("classification"), classification ? classification->name : std::nullopt};
    list << Row{text("acronym"), classification ? classification->acronym : std::nullopt};
    // The description is a translation key; older records hold a sentence, which shows as itself.
    list << Row{text("description"), classification && classification->description
                                         ? std::optional<QString>(i18n(*classification->description))
                                         : std::nullopt};
    list << Row{text("insertSteel"), knife.steelType};
    list << Row{text("typeConstruction"), knife.constructionType};
    list << Row{text("totalLength"), knife.totalLength};
    list << Row{text("bladeLength"), knife.bladeLength};
    list << Row{text("bladeWidth"), knife.bladeWidth};
    list << Row{text("backThickness"), knife.spineThickness};
    list << Row{text("handleMaterial"), knife.handleMaterial};
    list << Row{text("sheathType"), knife.sheath};
    list << Row{text("cuttersName"), knife.knifeMakerName};
    list << Row{text("purchaseDate"), knife.purchaseDate ? formatarData(*knife.purchaseDate) : QString()};
    if (!withoutPurchasePrice) {
        list << Row{text("purchaseAmountInReais"), money(knife.purchaseValueBRL, "pt_BR")};
        list << Row{text("dollarRateOnTheDayOfPurchase"), money(knife.usdExchangeRate, "en_US")};
        list << Row{text("purchaseInDollars"), money(knife.purchaseValueUSD, "en_US")};
    }
    list << Row{text("status"), knife.status ? std::optional<QString>(i18n(*knife.status)) : std::nullopt};
    list << Row{text("sellingPrice"), money(knife.sellingPrice, "pt_BR")};
    list << Row{text("notes"), knife.notes};
    return list;
}

std::optional<QString> PdfHelper::sheetLink(const Knife& knife, const std::optional<QString>& publicUrl)
{
    if (!knife.isPublic || !publicUrl || publicUrl->isEmpty())
        return std::nullopt;
    return publicUrl;
}

void PdfHelper::buildPdfPage(QPainter& painter, const QRectF& area, const Knife& knife, const QList<QImage>& pictures,
                             bool withoutPurchasePrice, const std::optional<QString>& publicUrl)
{
    drawSheet(painter, area, knife.model.value_or(QString()), rows(knife, withoutPurchasePrice), pictures,
              sheetLink(knife, publicUrl));
}

QCoro::Task<std::optional<QString>> PdfHelper::generatePdf(std::shared_ptr<Knife> knife, bool withoutPurchasePrice,
                                                           std::optional<QString> publicUrl)
{
    if (!knife)
        co_return std::nullopt;
    try {
        const QList<QByteArray> downloaded = co_await getImagesFromList(knife->photos.value_or(QStringList()));
        // The texts go through this thread's translations and locale; the worker gets them ready-made.
        const QString title = knife->model.value_or(QString());
        const QList<Row> lines = rows(*knife, withoutPurchasePrice);
        const std::optional<QString> link = sheetLink(*knife, publicUrl);
        const QString documents = facility<Paths>().documentsPath();
        const QString path = outputPath();
        // Decoding, drawing and writing take a while with photos: on a worker, so the window keeps painting.
        const QFuture<std::optional<std::string>> writing =
            runReportingFailure([downloaded, title, lines, link, documents, path] {
                QList<QImage> pictures;
                for (const QByteArray& bytes : downloaded) {
                    QImage picture;
                    if (!picture.loadFromData(bytes))
                        throw std::runtime_error("Exception: the PDF writer cannot read a picture of " +
                                                 std::to_string(bytes.size()) + " bytes");
                    pictures << picture;
                }
                if (documents.isEmpty())
                    throw std::runtime_error("MissingPlatformDirectoryException: no documents folder");
                PdfHelper::writeReplacing(path, renderSheet(title, lines, pictures, link));
            });
        const std::optional<std::string> failure = co_await writing;
        if (!failure)
            co_return path;
        reportFailure(QString::fromStdString(*failure));
    } catch (const std::exception& e) {
        reportFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        reportFailure(QStringLiteral("unknown error"));
    }
    co_return std::nullopt;
}

QCoro::Task<> PdfHelper::openPdf(QString file)
{
    co_await facility<FileOpener>().open(file);
}
