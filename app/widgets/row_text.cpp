#include "widgets/row_text.h"

#include "utils/colors.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextCharFormat>

#include <algorithm>

namespace {
constexpr int kTopMargin = 8;
constexpr int kRightMargin = 8;
constexpr qreal kTextPx = 18;
const QString kMissing = QStringLiteral("Ø");
const QString kEllipsis = QStringLiteral("…");

QTextOption wrapping(QTextOption::WrapMode mode)
{
    QTextOption option;
    option.setWrapMode(mode);
    return option;
}
} // namespace

RowText::RowText(const QString& label, const QString& value, QWidget* parent)
    : QLabel(parent), m_label(label), m_value(value)
{
    setTextFormat(Qt::PlainText);
    setContentsMargins(0, kTopMargin, kRightMargin, 0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFont(theme::font(kTextPx));
    invalidate();
}

void RowText::setValue(const QString& value)
{
    m_value = value;
    invalidate();
}

bool RowText::isValueMissing() const
{
    return m_value.isEmpty() || m_value == QLatin1String("null") || m_value == QLatin1String("null null");
}

QString RowText::shownValue() const
{
    return isValueMissing() ? kMissing : m_value;
}

QString RowText::fullText() const
{
    return m_label + shownValue();
}

void RowText::invalidate()
{
    // The plain text is what assistive tools read; the painting below replaces QLabel's.
    setText(fullText());
    m_laidWidth = -1;
    updateGeometry();
    update();
}

QList<QTextLayout::FormatRange> RowText::formats(int from, int length) const
{
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat missing;
    missing.setFontItalic(true);
    missing.setForeground(colors::greyColor);

    QList<QTextLayout::FormatRange> all{{0, static_cast<int>(m_label.size()), bold}};
    if (isValueMissing())
        all.append({static_cast<int>(m_label.size()), static_cast<int>(kMissing.size()), missing});

    // The ranges that fall into [from, from + length), moved to start at 0.
    QList<QTextLayout::FormatRange> clipped;
    for (const auto& range : all) {
        const int start = std::max(range.start, from);
        const int end = std::min(range.start + range.length, from + length);
        if (end > start)
            clipped.append({start - from, end - start, range.format});
    }
    return clipped;
}

void RowText::layoutFor(qreal width) const
{
    width = std::max<qreal>(width, 1);
    if (qFuzzyCompare(width, m_laidWidth))
        return;
    m_laidWidth = width;

    const QString text = fullText();
    m_body.clearLayout();
    m_body.setText(text);
    m_body.setFont(font());
    m_body.setTextOption(wrapping(QTextOption::WrapAtWordBoundaryOrAnywhere));
    m_body.setFormats(formats(0, static_cast<int>(text.size())));

    qreal y = 0;
    int lines = 0;
    int cutFrom = -1;
    m_body.beginLayout();
    for (QTextLine line = m_body.createLine(); line.isValid(); line = m_body.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        if (++lines == maxLines) {
            if (line.textStart() + line.textLength() < text.size())
                cutFrom = line.textStart();
            else
                y += line.height();
            break;
        }
        y += line.height();
    }
    m_body.endLayout();

    m_tail.reset();
    if (cutFrom >= 0) {
        // The last line holds what fits of the rest, then the ellipsis.
        const QString rest = text.mid(cutFrom);
        QTextLayout probe(rest, font());
        probe.setTextOption(wrapping(QTextOption::NoWrap));
        probe.setFormats(formats(cutFrom, static_cast<int>(rest.size())));
        probe.beginLayout();
        QTextLine whole = probe.createLine();
        whole.setLineWidth(1e6);
        probe.endLayout();
        const qreal room = width - QFontMetricsF(font()).horizontalAdvance(kEllipsis);
        int cut = whole.xToCursor(room, QTextLine::CursorBetweenCharacters);
        while (cut > 0 && whole.cursorToX(cut) > room)
            --cut;
        QString kept = rest.left(cut);
        while (!kept.isEmpty() && kept.back().isSpace())
            kept.chop(1);

        m_tail = std::make_unique<QTextLayout>(kept + kEllipsis, font());
        m_tail->setTextOption(wrapping(QTextOption::NoWrap));
        m_tail->setFormats(formats(cutFrom, static_cast<int>(kept.size())));
        m_tail->beginLayout();
        QTextLine last = m_tail->createLine();
        last.setLineWidth(width);
        last.setPosition(QPointF(0, y));
        m_tail->endLayout();
        y += last.height();
    }
    m_lines = lines;
    m_laidHeight = y;
}

int RowText::heightForWidth(int width) const
{
    layoutFor(width - kRightMargin);
    return kTopMargin + qCeil(m_laidHeight);
}

QSize RowText::sizeHint() const
{
    const qreal natural = QFontMetricsF(font()).horizontalAdvance(fullText()) * 1.1; // room for the bold label
    const int width = std::min(qCeil(natural) + kRightMargin, 480);
    return QSize(width, heightForWidth(width));
}

QSize RowText::minimumSizeHint() const
{
    return QSize(kRightMargin + 48, kTopMargin + qCeil(QFontMetricsF(font()).height()));
}

int RowText::lineCount() const
{
    layoutFor(width() - kRightMargin);
    return m_lines;
}

bool RowText::isElided() const
{
    layoutFor(width() - kRightMargin);
    return m_tail != nullptr;
}

void RowText::paintEvent(QPaintEvent*)
{
    layoutFor(width() - kRightMargin);
    QPainter painter(this);
    painter.setPen(colors::blackColor);
    const QPointF origin(0, kTopMargin);
    const int drawn = m_tail ? m_lines - 1 : m_lines;
    for (int i = 0; i < drawn && i < m_body.lineCount(); ++i)
        m_body.lineAt(i).draw(&painter, origin);
    if (m_tail)
        m_tail->draw(&painter, origin);
}

void RowText::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        invalidate();
}
