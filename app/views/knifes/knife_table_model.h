#pragma once

#include "models/knife.h"
#include "models/knife_list_state.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// One chip under or beside a knife: its catalogue state or a notable status.
struct KnifeChip
{
    enum class Kind { Catalogue, Sold, Reserved };
    Kind kind;
    QString label;
    QColor background;
    char16_t icon = 0; // 0: no icon
};

// The catalogue chip ("Publicado" / "Oculto"), then "Vendido" or "Reservado" for those statuses.
QList<KnifeChip> catalogStatusChips(const Knife& knife);

// The knives of one page of the list. Rows are never widgets: the view paints
// them through its delegate, so a page of 2000 knives costs 2000 pointers.
class KnifeTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class Column { Select, Code, Photo, Model, Classification, Catalog };
    enum Role { ColumnRole = Qt::UserRole + 1, PhotoUrlRole, SelectedRole };

    explicit KnifeTableModel(QObject* parent = nullptr);

    // Five data columns when wide, three when narrow; the tick box column comes first in both.
    void setWide(bool wide);
    bool isWide() const { return m_wide; }
    Column columnKind(int section) const { return m_columns.value(section, Column::Select); }
    int sectionOf(Column column) const { return int(m_columns.indexOf(column)); }
    // Position among the data columns (the tick box not counted), as the header reports it.
    int positionOf(Column column) const { return sectionOf(column) - 1; }
    Column columnAtPosition(int position) const { return columnKind(position + 1); }
    static bool isSortable(Column column);
    static QString headerKey(Column column);

    void setPage(const QList<KnifePtr>& page);
    KnifePtr knifeAt(int row) const { return m_page.value(row); }
    const QList<KnifePtr>& page() const { return m_page; }

    // Membership of the selection, asked for every painted row.
    void setSelectionTest(std::function<bool(const Knife*)> isSelected) { m_isSelected = std::move(isSelected); }
    bool isSelected(int row) const;
    // Repaints after the selection changed (no reset: the rows stay).
    void selectionChanged();
    // Repaints after the language changed.
    void textsChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool m_wide = true;
    QList<Column> m_columns;
    QList<KnifePtr> m_page;
    std::function<bool(const Knife*)> m_isSelected;
};
