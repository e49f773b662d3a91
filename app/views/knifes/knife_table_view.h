#pragma once

#include "views/knifes/knife_table_model.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

class ThumbnailCache;

// Paints the cells of the knife table: tick boxes, the code with its edit
// marker, the rounded thumbnail, the model (with the chips when narrow), the
// classification and the chips.
class KnifeTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    KnifeTableDelegate(ThumbnailCache* photos, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the chips of a knife lie inside `area` (wrapping rows, 4 pixels apart).
    static QList<QRect> chipRects(const QList<KnifeChip>& chips, const QRect& area);
    // The area of the chips inside a cell of the model (narrow) or catalogue column.
    static QRect chipArea(const QRect& cell, KnifeTableModel::Column column);

    static void paintTickBox(QPainter* painter, const QRect& box, Qt::CheckState state);
    static QFont chipFont();
    static QFont cellFont();

    static constexpr int photoSide = 80;
    static constexpr int photoRadius = 12;
    static constexpr int chipHeight = 26;
    static constexpr int chipSpacing = 4;
    static constexpr int cellPadding = 8;

private:
    void paintChips(QPainter* painter, const QList<KnifeChip>& chips, const QRect& area) const;

    ThumbnailCache* m_photos;
};

// The header: the select-all box over the tick boxes, two-line titles, and an
// arrow on the sorted column.
class KnifeTableHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit KnifeTableHeader(QWidget* parent = nullptr);

    void setSelectAllState(Qt::CheckState state);
    Qt::CheckState selectAllState() const { return m_selectAll; }
    void setSortedSection(int section, bool ascending);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sizeHint() const override;

private:
    Qt::CheckState m_selectAll = Qt::Unchecked;
    int m_sortedSection = -1;
    bool m_ascending = true;
};

// The list of one page. Tapping a code opens the knife, tapping its catalogue
// chip opens its publication, tapping elsewhere on a row ticks or unticks it.
class KnifeTableView : public QTableView
{
    Q_OBJECT
public:
    KnifeTableView(KnifeTableModel* model, ThumbnailCache* photos, QWidget* parent = nullptr);

    KnifeTableModel* knifeModel() const { return m_model; }
    KnifeTableHeader* header() const { return m_header; }
    // Column widths and row height of the current layout.
    void applyLayout();
    // The point to tap for an action on a row (for tests and tools).
    QPoint codePoint(int row) const;
    QPoint tickPoint(int row) const;
    QPoint catalogueChipPoint(int row) const;
    QPoint headerPoint(KnifeTableModel::Column column) const;

signals:
    void codeActivated(int row);
    void catalogueChipActivated(int row);
    void rowToggled(int row);
    void selectAllClicked();
    void sortClicked(int position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void activate(const QModelIndex& index, const QPoint& position);
    // True when the point lies on the catalogue chip of the row.
    bool onCatalogueChip(const QModelIndex& index, const QPoint& position) const;

    KnifeTableModel* m_model;
    KnifeTableHeader* m_header;
    QModelIndex m_pressed;
};
