/*
 * Renders a list of knives as a landscape A4 PDF, kept in memory, in Portuguese or English. Texts
 * chooses the wording and the locale for money and dates. columns() turns each knife's JSON into
 * cell texts, gives every column a share of the table width and scales the shares to sum to one.
 * render works out how many fixed-height rows fit on a page. On each page it repeats the title,
 * summary, column heads and page footer, and draws the thumbnail of each entry in the photo
 * column.
 */
#include "knife_list_pdf.h"

#include <QBuffer>
#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <functional>

namespace KnifeListPdf {

namespace {

// Every pixel constant below is in device units at this resolution; at 150 dpi a 96-pixel row is
// about 16 mm tall.
constexpr int dpi = 150;
constexpr int rowHeight = 96;
constexpr int headerRowHeight = 44;
constexpr int padding = 8;

// One table column. Picture columns leave value null, and render never calls it for them.
struct Column
{
    QString title;
    // Raw weight here; columns() divides each weight by the total so the shares sum to one.
    double share; // of the table width
    std::function<QString(const QJsonObject&)> value;
    bool picture = false;
    bool number = false;
};

// Only JSON strings give text, with inner whitespace runs collapsed. A number or a missing key
// gives an empty text.
QString textOf(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString().simplified() : QString();
}

// Blank parts are dropped so no separator dangles, e.g. {"", "Smith"} joined with a space gives
// "Smith".
QString joined(const QStringList& parts, const QString& separator)
{
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.trimmed().isEmpty())
            kept << part.trimmed();
    }
    return kept.join(separator);
}

class Texts
{
public:
    explicit Texts(bool english)
        : m_english(english), m_locale(english ? QLocale(QLocale::English, QLocale::UnitedStates)
                                               : QLocale(QLocale::Portuguese, QLocale::Brazil))
    {
    }

    QString pick(const char* portuguese, const char* english) const
    {
        return QString::fromUtf8(m_english ? english : portuguese);
    }

    // A value that is not a number shows as a dash. Otherwise it is written with two decimals and
    // the locale's separators after the given symbol.
    QString money(const QJsonValue& value, const QString& symbol) const
    {
        if (!value.isDouble())
            return QStringLiteral("—");
        return m_locale.toCurrencyString(value.toDouble(), symbol, 2);
    }

    // Unknown status codes are shown as they are.
    QString status(const QString& code) const
    {
        if (code == QLatin1String("inStock"))
            return pick("Em estoque", "In stock");
        if (code == QLatin1String("sold"))
            return pick("Vendida", "Sold");
        if (code == QLatin1String("collection"))
            return pick("Coleção", "Collection");
        if (code == QLatin1String("reserved"))
            return pick("Reservada", "Reserved");
        return code;
    }

    // Only the first ten characters are read, so a timestamp with a time part still gives its day.
    // Text that does not parse is shown unchanged.
    QString date(const QString& isoDay) const
    {
        const QDate day = QDate::fromString(isoDay.left(10), Qt::ISODate);
        if (!day.isValid())
            return isoDay;
        return day.toString(m_english ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy"));
    }

    QLocale locale() const { return m_locale; }

private:
    bool m_english;
    QLocale m_locale;
};

// Columns in left-to-right order. With the purchase column the weights already sum to 1.00.
// Without it they sum to 0.90, so each is scaled by 1/0.9, e.g. the photo column goes from 0.09 to
// 0.10.
QList<Column> columns(const Texts& t, bool withoutPurchasePrice)
{
    QList<Column> list;
    list << Column{t.pick("Foto", "Photo"), 0.09, nullptr, true};
    list << Column{t.pick("Código", "Code"), 0.08, [](const QJsonObject& k) { return textOf(k, "knifeCode"); }};
    list << Column{t.pick("Modelo", "Model"), 0.14, [](const QJsonObject& k) { return textOf(k, "model"); }};
    list << Column{t.pick("Classificação", "Classification"), 0.11, [](const QJsonObject& k) {
                       const QJsonObject c = k.value(QStringLiteral("classification")).toObject();
                       return joined({textOf(c, "acronym"), textOf(c, "name")}, QStringLiteral(" - "));
                   }};
    list << Column{t.pick("Aço / cabo", "Steel / handle"), 0.12, [](const QJsonObject& k) {
                       return joined({textOf(k, "steelType"), textOf(k, "handleMaterial")}, QStringLiteral(" / "));
                   }};
    list << Column{t.pick("Total / lâmina", "Total / blade"), 0.09, [](const QJsonObject& k) {
                       return joined({textOf(k, "totalLength"), textOf(k, "bladeLength")}, QStringLiteral(" / "));
                   }};
    list << Column{t.pick("Fornecedor", "Supplier"), 0.11, [](const QJsonObject& k) {
                       const QJsonObject s = k.value(QStringLiteral("supplier")).toObject();
                       return joined({textOf(s, "firstName"), textOf(s, "lastName")}, QStringLiteral(" "));
                   }};
    list << Column{t.pick("Situação", "Status"), 0.08,
                   [t](const QJsonObject& k) { return t.status(textOf(k, "status")); }};
    if (!withoutPurchasePrice) {
        list << Column{t.pick("Compra", "Purchase"), 0.1,
                       [t](const QJsonObject& k) {
                           // Up to three lines: the value in reais, then the dollar value only
                           // when it is a number, then the purchase day when present.
                           QStringList lines{
                               t.money(k.value(QStringLiteral("purchaseValueBRL")), QStringLiteral("R$"))};
                           if (k.value(QStringLiteral("purchaseValueUSD")).isDouble())
                               lines << t.money(k.value(QStringLiteral("purchaseValueUSD")), QStringLiteral("US$"));
                           const QString day = textOf(k, "purchaseDate");
                           if (!day.isEmpty())
                               lines << t.date(day);
                           return lines.join(QLatin1Char('\n'));
                       },
                       false, true};
    }
    list << Column{
        t.pick("Venda", "Selling price"), 0.08,
        [t](const QJsonObject& k) { return t.money(k.value(QStringLiteral("sellingPrice")), QStringLiteral("R$")); },
        false, true};
    // Normalise the shares so the columns span exactly the table width.
    double total = 0;
    for (const Column& c : list)
        total += c.share;
    for (Column& c : list)
        c.share /= total;
    return list;
}

} // namespace

QByteArray render(const QList<Entry>& entries, bool english, bool withoutPurchasePrice)
{
    const Texts t(english);
    QByteArray bytes;
    // The PDF writer writes through this buffer into bytes, which is returned once the painter has
    // ended.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(dpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
    writer.setTitle(t.pick("Lista de facas", "Knife list"));
    writer.setCreator(QStringLiteral("vorak-server"));

    QPainter painter(&writer);
    // The painter's coordinates start at the top-left of the area inside the 10 mm margins.
    const QRect page = painter.viewport();
    const int width = page.width();
    const QList<Column> cols = columns(t, withoutPurchasePrice);

    QFont titleFont(QStringLiteral("DejaVu Sans"));
    titleFont.setPointSizeF(15);
    titleFont.setBold(true);
    QFont cellFont(QStringLiteral("DejaVu Sans"));
    cellFont.setPointSizeF(7.5);
    QFont headFont = cellFont;
    headFont.setBold(true);
    QFont smallFont(QStringLiteral("DejaVu Sans"));
    smallFont.setPointSizeF(7);

    const int titleHeight = 70;
    const int footerHeight = 30;
    const int tableTop = titleHeight + 10;
    // Landscape A4 is 190 mm tall inside the margins, about 1122 pixels at 150 dpi. (1122 - 80 -
    // 44 - 30) / 96 gives 10 rows per page. At least one row is kept even on a tiny page.
    const int rowsPerPage = qMax(1, (page.height() - tableTop - headerRowHeight - footerHeight) / rowHeight);
    // Rounds up, e.g. 25 entries at 10 rows give 3 pages. An empty list still gets one page for
    // the "no knives" note.
    const int pages = qMax(1, int((entries.size() + rowsPerPage - 1) / rowsPerPage));
    const QString generated = QDateTime::currentDateTime().toString(english ? QStringLiteral("MM/dd/yyyy HH:mm")
                                                                            : QStringLiteral("dd/MM/yyyy HH:mm"));
    const QColor rule(0xd0, 0xd7, 0xde);
    const QColor headFill(0x1d, 0x1d, 0x1f);
    const QColor stripe(0xf6, 0xf8, 0xfa);

    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer.newPage();
        painter.setPen(Qt::black);
        painter.setFont(titleFont);
        painter.drawText(QRect(0, 0, width, 44), Qt::AlignLeft | Qt::AlignVCenter,
                         t.pick("Lista de facas", "Knife list"));
        painter.setFont(smallFont);
        painter.setPen(QColor(0x59, 0x63, 0x6e));
        const QString summary = english ? QStringLiteral("%1 knives · %2").arg(entries.size()).arg(generated)
                                        : QStringLiteral("%1 facas · %2").arg(entries.size()).arg(generated);
        painter.drawText(QRect(0, 44, width, 24), Qt::AlignLeft | Qt::AlignVCenter, summary);

        // Column heads, repeated on every page.
        int x = 0;
        painter.fillRect(QRect(0, tableTop, width, headerRowHeight), headFill);
        painter.setFont(headFont);
        painter.setPen(Qt::white);
        for (const Column& c : cols) {
            // Widths are truncated, so the columns can end a few pixels short of the right edge.
            const int w = int(c.share * width);
            painter.drawText(QRect(x + padding, tableTop, w - 2 * padding, headerRowHeight),
                             (c.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextWordWrap,
                             c.title);
            x += w;
        }

        const int first = p * rowsPerPage;
        const int last = qMin(int(entries.size()), first + rowsPerPage);
        int y = tableTop + headerRowHeight;
        painter.setFont(cellFont);
        for (int i = first; i < last; ++i) {
            const Entry& entry = entries.at(i);
            // Every second row of each page is shaded, counting from that page's first row.
            if ((i - first) % 2 == 1)
                painter.fillRect(QRect(0, y, width, rowHeight), stripe);
            painter.setPen(Qt::black);
            x = 0;
            for (const Column& c : cols) {
                const int w = int(c.share * width);
                // The cell is inset by the padding on each side and by half the padding at top and
                // bottom.
                const QRect cell(x + padding, y + padding / 2, w - 2 * padding, rowHeight - padding);
                if (c.picture) {
                    // An entry without a thumbnail leaves its photo cell blank. Otherwise the
                    // picture is scaled to fit with its aspect ratio kept, then centred.
                    if (!entry.thumbnail.isNull()) {
                        const QImage scaled =
                            entry.thumbnail.scaled(cell.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                        painter.drawImage(QPoint(cell.x() + (cell.width() - scaled.width()) / 2,
                                                 cell.y() + (cell.height() - scaled.height()) / 2),
                                          scaled);
                    }
                } else {
                    const QString value = c.value(entry.knife);
                    // Text longer than about four cell widths is cut with an ellipsis before it is
                    // wrapped into the cell.
                    const QString elided = painter.fontMetrics().elidedText(value, Qt::ElideRight, cell.width() * 4);
                    painter.drawText(cell,
                                     (c.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextWordWrap,
                                     elided);
                }
                x += w;
            }
            painter.setPen(rule);
            painter.drawLine(0, y + rowHeight, width, y + rowHeight);
            y += rowHeight;
        }
        // With no entries, a centred note takes the place of the first row under the heads.
        if (entries.isEmpty()) {
            painter.setPen(QColor(0x59, 0x63, 0x6e));
            painter.drawText(QRect(0, y, width, rowHeight), Qt::AlignCenter, t.pick("Nenhuma faca", "No knives"));
        }

        painter.setFont(smallFont);
        painter.setPen(QColor(0x59, 0x63, 0x6e));
        const QString pageText = english ? QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages)
                                         : QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages);
        // Page numbers are right-aligned in the footer band at the bottom of the page area.
        painter.drawText(QRect(0, page.height() - footerHeight, width, footerHeight), Qt::AlignRight | Qt::AlignVCenter,
                         pageText);
    }
    // Ending the painter finishes the PDF; bytes is incomplete before this.
    painter.end();
    buffer.close();
    return bytes;
}

} // namespace KnifeListPdf
