/*
 * Feeds one page of knives to a table view. Each row is a shared pointer in the page, and the
 * visible columns come from a list that setWide swaps between six and four kinds, both starting
 * with the tick box. Cells answer display text, check state, row background and custom roles for
 * column kind, first photo and selection. Selection is not stored here but asked of a test
 * function set from outside, so selectionChanged only signals a repaint. catalogStatusChips
 * supplies the chips used both for the Catalog text and by the delegate. setPage and setWide reset
 * the model, while textsChanged and selectionChanged emit change signals without a reset.
 */
#include "views/knifes/knife_table_model.h"

#include "helpers/localization.h"
#include "models/classification.h"
#include "utils/colors.h"
#include "views/knifes/knife_glyphs.h"

#include <QBrush>

namespace {
// A copy of the colour at the given opacity, used for row backgrounds.
QColor over(const QColor& color, qreal opacity)
{
    QColor c = color;
    c.setAlphaF(opacity);
    return c;
}
} // namespace

// The catalogue chip always comes first, so the list is never empty; at most one status chip
// follows.
QList<KnifeChip> catalogStatusChips(const Knife& knife)
{
    QList<KnifeChip> chips;
    if (knife.isPublic)
        chips.append({KnifeChip::Kind::Catalogue, QStringLiteral("Publicado"), colors::publishedChipColor,
                      knifeglyph::publicGlobe});
    else
        chips.append(
            {KnifeChip::Kind::Catalogue, QStringLiteral("Oculto"), colors::dividerColor, knifeglyph::visibilityOff});
    // A missing status reads as empty and matches neither case, so such a knife gets the catalogue
    // chip alone.
    const QString status = knife.status.value_or(QString());
    if (status == QLatin1String("sold"))
        chips.append({KnifeChip::Kind::Sold, QStringLiteral("Vendido"), colors::soldChipColor});
    else if (status == QLatin1String("reserved"))
        chips.append({KnifeChip::Kind::Reserved, QStringLiteral("Reservado"), colors::reservedChipColor});
    return chips;
}

KnifeTableModel::KnifeTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    // While m_columns is still empty, setWide passes its early return whatever m_wide holds, so
    // this first call always builds the columns.
    m_wide = false;
    setWide(true);
}

void KnifeTableModel::setWide(bool wide)
{
    // Skips only when the layout is unchanged and already built.
    if (wide == m_wide && !m_columns.isEmpty())
        return;
    // A reset, because the column count and the kind at each section change.
    beginResetModel();
    m_wide = wide;
    if (wide)
        m_columns = {Column::Select, Column::Code,           Column::Photo,
                     Column::Model,  Column::Classification, Column::Catalog};
    else
        m_columns = {Column::Select, Column::Code, Column::Model, Column::Classification};
    endResetModel();
}

bool KnifeTableModel::isSortable(Column column)
{
    // Only these three columns sort; the header and the view check this before drawing an arrow or
    // sending a sort.
    return column == Column::Code || column == Column::Model || column == Column::Classification;
}

QString KnifeTableModel::headerKey(Column column)
{
    switch (column) {
    case Column::Code:
        return QStringLiteral("knifeCode");
    case Column::Photo:
        return QStringLiteral("photo");
    case Column::Model:
        return QStringLiteral("model");
    case Column::Classification:
        return QStringLiteral("classification");
    case Column::Catalog:
        return QStringLiteral("catalog");
    // The tick box column has no title, so it gets an empty key.
    case Column::Select:
        break;
    }
    return QString();
}

void KnifeTableModel::setPage(const QList<KnifePtr>& page)
{
    beginResetModel();
    m_page = page;
    endResetModel();
}

bool KnifeTableModel::isSelected(int row) const
{
    const KnifePtr& knife = m_page.at(row);
    // Without a selection test, no row counts as selected.
    return m_isSelected && m_isSelected(knife.get());
}

void KnifeTableModel::selectionChanged()
{
    // Covers every cell of the page, but only in the three roles that depend on selection. An
    // empty page has no range to report.
    if (!m_page.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_page.size()) - 1, columnCount() - 1),
                         {Qt::CheckStateRole, Qt::BackgroundRole, SelectedRole});
    // Section 0 is the tick box column in both layouts; the header draws the select-all box there.
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void KnifeTableModel::textsChanged()
{
    // Every title and every cell in all roles, since any text may change with the language.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (!m_page.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_page.size()) - 1, columnCount() - 1));
}

int KnifeTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_page.size());
}

int KnifeTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant KnifeTableModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end of the page answer nothing.
    if (!index.isValid() || index.row() >= m_page.size())
        return {};
    const Knife& knife = *m_page.at(index.row());
    // columnKind falls back to Select for a section outside the column list.
    const Column column = columnKind(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (column) {
        case Column::Code:
            return knife.knifeCode.value_or(QString());
        case Column::Model:
            return knife.model.value_or(QString());
        case Column::Classification:
            return classificationText(knife);
        // The chip labels as text; for example, "Oculto, Vendido" for a hidden sold knife.
        case Column::Catalog: {
            QStringList labels;
            for (const KnifeChip& chip : catalogStatusChips(knife))
                labels << chip.label;
            return labels.join(QStringLiteral(", "));
        }
        default:
            return {};
        }
    case Qt::CheckStateRole:
        if (column == Column::Select)
            return isSelected(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        // Selected rows in the primary colour at 8%; otherwise the first, third, ... row of the page in grey at 30%.
        if (isSelected(index.row()))
            return QBrush(over(colors::primaryColor, 0.08));
        if (index.row() % 2 == 0)
            return QBrush(over(colors::greyColor, 0.30));
        return {};
    // The column kind as an int, so the delegate and the header can draw by kind rather than by
    // section number.
    case ColumnRole:
        return int(column);
    case PhotoUrlRole:
        // The first photo, or nothing when the knife has no photo list or an empty one.
        if (knife.photos && !knife.photos->isEmpty())
            return knife.photos->first();
        return {};
    case SelectedRole:
        return isSelected(index.row());
    default:
        return {};
    }
}

QVariant KnifeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const Column column = columnKind(section);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return column == Column::Select ? QVariant() : QVariant(i18n(headerKey(column)));
    if (role == ColumnRole)
        return int(column);
    return {};
}

Qt::ItemFlags KnifeTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells are enabled but never selectable or editable; only the tick box column is checkable.
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (columnKind(index.column()) == Column::Select)
        f |= Qt::ItemIsUserCheckable;
    return f;
}
