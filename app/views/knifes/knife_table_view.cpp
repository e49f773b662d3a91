/*
 * Paints and drives the knife table. A delegate draws every cell by column kind, a header draws
 * titles, the select-all box and a sort arrow, and the view turns mouse and key input into
 * signals. Selecting, sorting and opening happen elsewhere: the view only emits selectAllClicked,
 * sortClicked, rowToggled, codeActivated and catalogueChipActivated for its owner to act on. Chip
 * geometry comes from the delegate's static chipArea and chipRects, which painting and hit testing
 * both call, so a click lands on the same rectangle that was drawn. Column widths and row height
 * are laid out again each time the model resets, as switching between wide and narrow does.
 */
#include "views/knifes/knife_table_view.h"

#include "utils/colors.h"
#include "views/knifes/knife_glyphs.h"
#include "widgets/thumbnail_cache.h"
#include "widgets/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>

namespace {
// Side of the tick box, both in the cells and in the header.
constexpr int kTickBoxSide = 18;
constexpr int kWideRowHeight = 96;   // the 80-pixel photo and its margins
constexpr int kNarrowRowHeight = 80; // the model, a 6-pixel gap and a row of chips
constexpr int kHeaderHeight = 56;
constexpr int kChipIconSide = 16;

using Column = KnifeTableModel::Column;

// Colour of the line along the bottom of each cell and header section.
const QColor kDivider(0xE0, 0xE0, 0xE0);

// Up to `maxLines` lines of `text` in `rect`, the last one cut with an ellipsis; answers the height used.
int drawWrapped(QPainter* painter, const QRect& rect, const QString& text, int maxLines, int flags = Qt::AlignLeft)
{
    const QFontMetrics metrics(painter->font());
    QTextLayout layout(text, painter->font());
    layout.beginLayout();
    QStringList lines;
    int consumed = 0;
    // Each pass lays out one line at the rect's width; the loop stops at maxLines or when the text
    // runs out.
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
        // The last allowed line takes the whole rest of the text, elided, so any overflow ends in
        // an ellipsis rather than vanishing.
        if (lines.size() == maxLines - 1) {
            lines << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, rect.width());
            consumed = int(text.size());
        } else {
            // Other lines drop the spaces at their wrap points.
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
            consumed = line.textStart() + line.textLength();
        }
    }
    layout.endLayout();
    Q_UNUSED(consumed);
    const int lineHeight = metrics.height();
    const int total = int(lines.size()) * lineHeight;
    // Centring uses the height of the lines actually drawn: two lines of 20 pixels in a 96-pixel
    // cell start 28 pixels down.
    int y = rect.top() + (flags & Qt::AlignVCenter ? (rect.height() - total) / 2 : 0);
    for (const QString& line : lines) {
        painter->drawText(QRect(rect.left(), y, rect.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
    return total;
}

// Draws one icon-font character centred in rect; save and restore keep the caller's font and pen.
void drawGlyph(QPainter* painter, const QRect& rect, char16_t glyph, const QColor& color, int size)
{
    painter->save();
    painter->setFont(theme::iconFont(size));
    painter->setPen(color);
    painter->drawText(rect, Qt::AlignCenter, QString(QChar(glyph)));
    painter->restore();
}
} // namespace

// ---------------------------------------------------------------- delegate

KnifeTableDelegate::KnifeTableDelegate(ThumbnailCache* photos, QObject* parent)
    : QStyledItemDelegate(parent), m_photos(photos)
{
}

QFont KnifeTableDelegate::cellFont()
{
    return theme::font(14);
}

// Used by both painting and chipRects, so measured chip widths match the drawn text.
QFont KnifeTableDelegate::chipFont()
{
    return theme::font(12, 500);
}

void KnifeTableDelegate::paintTickBox(QPainter* painter, const QRect& box, Qt::CheckState state)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel for the 2-pixel outline; the filled box grows back to the full box.
    const QRectF r = QRectF(box).adjusted(1, 1, -1, -1);
    if (state == Qt::Unchecked) {
        painter->setPen(QPen(colors::secondaryTextColor, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(r, 2, 2);
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colors::primaryColor);
        painter->drawRoundedRect(r.adjusted(-1, -1, 1, 1), 2, 2);
        // Checked draws a tick; any other non-unchecked state, such as partly checked, draws the
        // remove mark.
        drawGlyph(painter, box, state == Qt::Checked ? knifeglyph::check : knifeglyph::remove, Qt::white,
                  box.width() - 2);
    }
    painter->restore();
}

QRect KnifeTableDelegate::chipArea(const QRect& cell, Column column)
{
    // Chips keep clear of the cell's side padding.
    const QRect inner = cell.adjusted(cellPadding, 0, -cellPadding, 0);
    if (column == Column::Model) {
        // Narrow: the model's line, a gap of 6, then the chips; the block is centred in the row.
        const int lineHeight = QFontMetrics(cellFont()).height();
        // The model line, the 6-pixel gap and the chip row form one block centred in the row; the
        // chip area begins one line height plus 6 below the block's top.
        const int block = lineHeight + 6 + chipHeight;
        const int top = cell.top() + (cell.height() - block) / 2;
        return QRect(inner.left(), top + lineHeight + 6, inner.width(), chipHeight);
    }
    // In the Catalog column, chips get the padded cell, and chipRects centres them in it.
    return inner.adjusted(0, cellPadding, 0, -cellPadding);
}

QList<QRect> KnifeTableDelegate::chipRects(const QList<KnifeChip>& chips, const QRect& area)
{
    const QFontMetrics metrics(chipFont());
    QList<QRect> rects;
    int rowCount = 1;
    int x = area.left();
    int y = 0;
    for (const KnifeChip& chip : chips) {
        // Padding of 10 on each side plus the text, and 20 more with an icon: a 60-pixel label
        // with an icon makes a 100-pixel chip.
        const int width = 10 + (chip.icon ? kChipIconSide + 4 : 0) + metrics.horizontalAdvance(chip.label) + 10;
        // A chip that does not fit goes to the next line unless it is already first on its line,
        // so an over-wide chip is still placed.
        if (x > area.left() && x + width > area.right() + 1) {
            x = area.left();
            // The line count feeds the block height used for centring below.
            y += chipHeight + chipSpacing;
            ++rowCount;
        }
        rects << QRect(x, y, width, chipHeight);
        x += width + chipSpacing;
    }
    // Centre the wrapped block vertically in the area.
    const int block = rowCount * chipHeight + (rowCount - 1) * chipSpacing;
    // A block taller than the area starts at the area's top rather than above it.
    const int top = area.top() + std::max(0, (area.height() - block) / 2);
    for (QRect& r : rects)
        r.translate(0, top);
    return rects;
}

void KnifeTableDelegate::paintChips(QPainter* painter, const QList<KnifeChip>& chips, const QRect& area) const
{
    const QList<QRect> rects = chipRects(chips, area);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Chips outside the area are cut off; the area is enlarged by 2 pixels above and below so
    // outlines survive.
    painter->setClipRect(area.adjusted(0, -2, 0, 2));
    for (int i = 0; i < chips.size(); ++i) {
        const KnifeChip& chip = chips.at(i);
        const QRect r = rects.at(i);
        // A fine outline keeps a pale chip apart from a grey row.
        painter->setPen(QPen(chip.background.darker(118), 1));
        painter->setBrush(chip.background);
        painter->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        int x = r.left() + 10;
        if (chip.icon) {
            drawGlyph(painter, QRect(x, r.top() + (r.height() - kChipIconSide) / 2, kChipIconSide, kChipIconSide),
                      chip.icon, colors::labelColor, kChipIconSide);
            x += kChipIconSide + 4;
        }
        painter->setFont(chipFont());
        painter->setPen(colors::inkColor);
        // The text stops 9 pixels short of the chip's right edge.
        painter->drawText(QRect(x, r.top(), r.right() - x - 9, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          chip.label);
    }
    painter->restore();
}

void KnifeTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only cells of a KnifeTableModel with a knife in their row are drawn; anything else is left
    // unpainted.
    const auto* model = qobject_cast<const KnifeTableModel*>(index.model());
    if (!model)
        return;
    const KnifePtr knife = model->knifeAt(index.row());
    if (!knife)
        return;
    const Column column = model->columnKind(index.column());
    const QRect cell = option.rect;

    painter->save();
    // White goes down first, then the model's background brush on top, since that brush is
    // translucent.
    painter->fillRect(cell, Qt::white);
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.canConvert<QBrush>())
        painter->fillRect(cell, background.value<QBrush>());
    painter->setPen(kDivider);
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());

    painter->setFont(cellFont());
    painter->setPen(colors::blackColor);
    const QRect inner = cell.adjusted(cellPadding, 0, -cellPadding, 0);

    switch (column) {
    case Column::Select: {
        // A box of side 18 centred in the cell and nudged one pixel right and down, placed the
        // same way as in the header.
        const QRect box(cell.center().x() - kTickBoxSide / 2 + 1, cell.center().y() - kTickBoxSide / 2 + 1,
                        kTickBoxSide, kTickBoxSide);
        paintTickBox(painter, box, model->isSelected(index.row()) ? Qt::Checked : Qt::Unchecked);
        break;
    }
    case Column::Code: {
        // The code, then the edit marker that says a tap opens the knife.
        const int icon = 18;
        const QFontMetrics metrics(painter->font());
        const QString code = index.data().toString();
        // Room for the code leaves 18 pixels for the icon and 6 for the gap.
        const int room = std::max(0, inner.width() - icon - 6);
        const QString shown = metrics.elidedText(code, Qt::ElideRight, room);
        const int textWidth = metrics.horizontalAdvance(shown);
        painter->drawText(QRect(inner.left(), inner.top(), room, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          shown);
        // The marker follows the drawn text, and sits at the left edge with no gap when the code
        // is empty.
        const int iconX = inner.left() + textWidth + (shown.isEmpty() ? 0 : 6);
        drawGlyph(painter, QRect(iconX, cell.center().y() - icon / 2, icon, icon), knifeglyph::edit, colors::noteColor,
                  icon);
        break;
    }
    case Column::Photo: {
        // The photo square is centred vertically in the row.
        const QRect square(inner.left(), cell.top() + (cell.height() - photoSide) / 2, photoSide, photoSide);
        const QString url = index.data(KnifeTableModel::PhotoUrlRole).toString();
        QPixmap pixmap;
        // Without a URL or a cache the pixmap stays null, and the placeholder is drawn instead.
        if (!url.isEmpty() && m_photos)
            pixmap = m_photos->photo(url);
        if (!pixmap.isNull()) {
            painter->drawPixmap(square, pixmap);
        } else {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(colors::placeholderColor); // still apart from a grey row
            painter->drawRoundedRect(QRectF(square), photoRadius, photoRadius);
            // No photo: the picture icon; a photo still on its way: the plain grey square.
            if (url.isEmpty() || (m_photos && m_photos->hasFailed(url)))
                drawGlyph(painter, square, knifeglyph::image, colors::greyColor, 32);
        }
        break;
    }
    case Column::Model: {
        const QString text = index.data().toString();
        // Wide rows give the model up to three wrapped lines. Narrow rows have no Catalog column,
        // so the model gets one elided line above the chips.
        if (model->isWide()) {
            drawWrapped(painter, inner, text, 3, Qt::AlignVCenter);
        } else {
            const QRect chips = chipArea(cell, Column::Model);
            const int lineHeight = QFontMetrics(painter->font()).height();
            // The line ends 6 pixels above the chip area, matching the gap chipArea leaves.
            const QRect line(inner.left(), chips.top() - 6 - lineHeight, inner.width(), lineHeight);
            painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(painter->font()).elidedText(text, Qt::ElideRight, line.width()));
            paintChips(painter, catalogStatusChips(*knife), chips);
        }
        break;
    }
    case Column::Classification:
        // Classification also wraps to at most three lines, centred in the row.
        drawWrapped(painter, inner, index.data().toString(), 3, Qt::AlignVCenter);
        break;
    case Column::Catalog:
        paintChips(painter, catalogStatusChips(*knife), chipArea(cell, Column::Catalog));
        break;
    }
    // The focus frame is drawn only on the tick box cell.
    if (option.state & QStyle::State_HasFocus && column == Column::Select) {
        painter->setPen(QPen(colors::primaryColor, 1, Qt::DotLine));
        painter->drawRect(cell.adjusted(1, 1, -2, -2));
    }
    painter->restore();
}

QSize KnifeTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option);
    const auto* model = qobject_cast<const KnifeTableModel*>(index.model());
    // Row height follows the wide or narrow layout; column widths come from applyLayout.
    return QSize(100, model && model->isWide() ? kWideRowHeight : kNarrowRowHeight);
}

// ---------------------------------------------------------------- header

KnifeTableHeader::KnifeTableHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("knifeTableHeader"));
    // Section clicks drive select-all and sorting; Qt's own sort indicator is off because
    // paintSection draws the arrow.
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumHeight(kHeaderHeight);
}

QSize KnifeTableHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(kHeaderHeight);
    return size;
}

void KnifeTableHeader::setSelectAllState(Qt::CheckState state)
{
    // No repaint when the state is unchanged.
    if (state == m_selectAll)
        return;
    m_selectAll = state;
    viewport()->update();
}

void KnifeTableHeader::setSortedSection(int section, bool ascending)
{
    // Only records which section sorts and which way; paintSection draws the arrow only if that
    // column is sortable.
    m_sortedSection = section;
    m_ascending = ascending;
    viewport()->update();
}

void KnifeTableHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, Qt::white);
    painter->setPen(kDivider);
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    // The kind comes from ColumnRole, so the tick box and the sortable columns are found whatever
    // the layout.
    const auto column = Column(model()->headerData(logicalIndex, Qt::Horizontal, KnifeTableModel::ColumnRole).toInt());
    if (column == Column::Select) {
        const QRect box(rect.center().x() - kTickBoxSide / 2 + 1, rect.center().y() - kTickBoxSide / 2 + 1,
                        kTickBoxSide, kTickBoxSide);
        KnifeTableDelegate::paintTickBox(painter, box, m_selectAll);
        painter->restore();
        return;
    }
    const bool sorted = logicalIndex == m_sortedSection && KnifeTableModel::isSortable(column);
    // An 18-pixel arrow plus a 4-pixel gap is kept free at the right of the title area.
    const int arrow = sorted ? 18 + 4 : 0;
    const QRect inner = rect.adjusted(KnifeTableDelegate::cellPadding, 4, -KnifeTableDelegate::cellPadding - arrow, -4);
    painter->setFont(theme::font(14, 600));
    painter->setPen(colors::inkColor);
    const QString title = model()->headerData(logicalIndex, Qt::Horizontal).toString();
    drawWrapped(painter, inner, title, 2, Qt::AlignVCenter);
    if (sorted) {
        // Arrow after the title (right after it when the title is short).
        const int titleWidth = std::min(inner.width(), QFontMetrics(painter->font()).horizontalAdvance(title));
        const QRect arrowRect(inner.left() + titleWidth + 4, rect.center().y() - 9, 18, 18);
        drawGlyph(painter, arrowRect, m_ascending ? knifeglyph::arrowUpward : knifeglyph::arrowDownward,
                  colors::inkColor, 18);
    }
    painter->restore();
}

// ---------------------------------------------------------------- view

KnifeTableView::KnifeTableView(KnifeTableModel* model, ThumbnailCache* photos, QWidget* parent)
    : QTableView(parent), m_model(model), m_header(new KnifeTableHeader(this))
{
    setObjectName(QStringLiteral("knifeTable"));
    setHorizontalHeader(m_header);
    setModel(model);
    setItemDelegate(new KnifeTableDelegate(photos, this));
    // Selection lives in the model's selection test, not in Qt's, so item selection and editing
    // are turned off.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    // Lets mouseMoveEvent run without a button held, so the cursor can change on hover.
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // One height for every row: the view then never measures rows, whatever the page size.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    setPalette(p);

    // A click on the tick box header asks for select-all. A click on a sortable title sends its
    // position among the data columns, which is the section number less one.
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int section) {
        const Column column = m_model->columnKind(section);
        if (column == Column::Select)
            emit selectAllClicked();
        else if (KnifeTableModel::isSortable(column))
            emit sortClicked(section - 1);
    });
    // setWide resets the model, so widths and row height are laid out again after every reset.
    connect(model, &QAbstractItemModel::modelReset, this, &KnifeTableView::applyLayout);
    if (photos)
        connect(photos, &ThumbnailCache::photoReady, viewport(), qOverload<>(&QWidget::update));
    applyLayout();
}

void KnifeTableView::applyLayout()
{
    const bool wide = m_model->isWide();
    // Rows take the same height that the delegate's sizeHint reports.
    verticalHeader()->setDefaultSectionSize(wide ? kWideRowHeight : kNarrowRowHeight);
    for (int section = 0; section < m_model->columnCount(); ++section) {
        switch (m_model->columnKind(section)) {
        case Column::Select:
            m_header->setSectionResizeMode(section, QHeaderView::Fixed);
            m_header->resizeSection(section, 52);
            break;
        case Column::Code:
            m_header->setSectionResizeMode(section, QHeaderView::Fixed);
            m_header->resizeSection(section, wide ? 170 : 130);
            break;
        case Column::Photo:
            m_header->setSectionResizeMode(section, QHeaderView::Fixed);
            // Fits the photo, its padding on both sides, and 8 pixels more.
            m_header->resizeSection(section, KnifeTableDelegate::photoSide + 2 * KnifeTableDelegate::cellPadding + 8);
            break;
        case Column::Model:
            // Model takes whatever width the fixed columns leave.
            m_header->setSectionResizeMode(section, QHeaderView::Stretch);
            break;
        case Column::Classification:
            m_header->setSectionResizeMode(section, QHeaderView::Fixed);
            m_header->resizeSection(section, wide ? 180 : 150);
            break;
        case Column::Catalog:
            m_header->setSectionResizeMode(section, QHeaderView::Fixed);
            m_header->resizeSection(section, 210);
            break;
        }
    }
}

QPoint KnifeTableView::codePoint(int row) const
{
    // Points are in viewport coordinates, at the centre of the cell.
    return visualRect(m_model->index(row, m_model->sectionOf(Column::Code))).center();
}

QPoint KnifeTableView::tickPoint(int row) const
{
    // Section 0 is the tick box in both layouts.
    return visualRect(m_model->index(row, 0)).center();
}

QPoint KnifeTableView::catalogueChipPoint(int row) const
{
    const Column column = m_model->isWide() ? Column::Catalog : Column::Model;
    // In the narrow layout the catalogue chip sits in the Model column.
    const QRect cell = visualRect(m_model->index(row, m_model->sectionOf(column)));
    const KnifePtr knife = m_model->knifeAt(row);
    if (!knife)
        return {};
    // first() always exists, since catalogStatusChips always starts with the catalogue chip.
    return KnifeTableDelegate::chipRects(catalogStatusChips(*knife), KnifeTableDelegate::chipArea(cell, column))
        .first()
        .center();
}

QPoint KnifeTableView::headerPoint(Column column) const
{
    const int section = m_model->sectionOf(column);
    // Centre of the column's section, in the header's own coordinates.
    return QPoint(m_header->sectionViewportPosition(section) + m_header->sectionSize(section) / 2,
                  m_header->height() / 2);
}

void KnifeTableView::mousePressEvent(QMouseEvent* event)
{
    // The pressed cell is kept so that a release counts as a click only on that same cell.
    m_pressed = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
}

void KnifeTableView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a left button released over the cell it was pressed on counts; dragging off the cell
    // cancels the click.
    const bool click = event->button() == Qt::LeftButton && index.isValid() && index == m_pressed;
    m_pressed = QModelIndex();
    // The base handler runs first, so any signal comes after Qt's own release handling.
    QTableView::mouseReleaseEvent(event);
    if (click)
        activate(index, event->position().toPoint());
}

void KnifeTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second quick tap is another tap, not an edit.
    mousePressEvent(event);
}

bool KnifeTableView::onCatalogueChip(const QModelIndex& index, const QPoint& position) const
{
    const Column column = m_model->columnKind(index.column());
    // Only the Catalog column, or the Model column in the narrow layout, holds chips.
    if (column != Column::Catalog && !(column == Column::Model && !m_model->isWide()))
        return false;
    const KnifePtr knife = m_model->knifeAt(index.row());
    if (!knife)
        return false;
    const QList<QRect> chips = KnifeTableDelegate::chipRects(catalogStatusChips(*knife),
                                                             KnifeTableDelegate::chipArea(visualRect(index), column));
    // Only the first chip, the catalogue one, counts; status chips do nothing.
    return !chips.isEmpty() && chips.first().contains(position);
}

void KnifeTableView::activate(const QModelIndex& index, const QPoint& position)
{
    const int row = index.row();
    // The code cell opens the knife, the catalogue chip sends its own signal, and a click anywhere
    // else toggles the row.
    if (m_model->columnKind(index.column()) == Column::Code)
        emit codeActivated(row);
    else if (onCatalogueChip(index, position))
        emit catalogueChipActivated(row);
    else
        emit rowToggled(row);
}

void KnifeTableView::mouseMoveEvent(QMouseEvent* event)
{
    // The hand over what opens something: the code and the catalogue chip.
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    const bool opens =
        index.isValid() && (m_model->columnKind(index.column()) == Column::Code || onCatalogueChip(index, position));
    viewport()->setCursor(opens ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QTableView::mouseMoveEvent(event);
}

void KnifeTableView::keyPressEvent(QKeyEvent* event)
{
    // The select-all box from the keyboard.
    if (event->matches(QKeySequence::SelectAll)) {
        emit selectAllClicked();
        return;
    }
    // Space and Return act on the current row, like a tap on the tick box and on the code. Other
    // keys go on to the table for moving about.
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        if (event->key() == Qt::Key_Space) {
            emit rowToggled(current.row());
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            emit codeActivated(current.row());
            return;
        }
    }
    QTableView::keyPressEvent(event);
}
