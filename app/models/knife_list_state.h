#pragma once

#include "models/knife.h"
#include "models/knife_filter.h"

#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

using KnifePtr = std::shared_ptr<Knife>;

// The text of the classification column: the classification's description as a translation key.
QString classificationText(const Knife& knife);

// What the knife list holds, without a widget: every knife in the current sort
// order, those that pass the filter, the page cut out of them, and the selection. The screen forwards clicks
// here and draws what it reads back. Records are shared with the screens the
// list opens, so they are held by pointer; the selection is by record, and a
// reload carries it over to the fresh records by id.
class KnifeListState
{
public:
    enum class SortColumn { Code, Model, Classification };

    static const QList<int>& pageSizes();

    // A freshly loaded list: code ascending, back to page 1, the selection and the filter kept.
    void reload(QList<KnifePtr> knives);
    // Narrows the list; back to page 1, knives that no longer match leave the selection.
    void setFilter(const KnifeFilter& filter);
    const KnifeFilter& filter() const { return m_filter; }
    // A tap on a sortable header with the direction it proposes: the sorted
    // column takes that direction, another column starts ascending. Back to page 1.
    void sort(SortColumn column, bool proposedAscending);
    // Another page size returns to page 1.
    void setPageSize(int size);
    // Another page keeps the page size; out of range goes to the nearest page.
    void setPage(int page);
    // Cuts the current page out of the sorted list again; `resetPage` returns to page 1.
    void updatePage(bool resetPage);

    // Every loaded knife, sorted; and those of them that match the filter.
    const QList<KnifePtr>& allKnives() const { return m_all; }
    const QList<KnifePtr>& matchingKnives() const { return m_matches; }
    // The figures of the matching knives.
    const KnifeTotals& totals() const { return m_totals; }
    const QList<KnifePtr>& pageItems() const { return m_page; }
    int pageSize() const { return m_pageSize; }
    int currentPage() const { return m_currentPage; }
    // The matching knives: what paging and the range text count.
    int totalCount() const { return int(m_matches.size()); }
    int pageCount() const { return int(m_pageNumbers.size()); }
    const QList<int>& pageNumbers() const { return m_pageNumbers; }
    SortColumn sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }

    // The range of the current page, counted from 1 over the matching knives.
    int firstPosition() const { return m_pageSize * m_currentPage - m_pageSize + 1; }
    int lastPosition() const { return std::min(m_pageSize * m_currentPage, totalCount()); }
    // "<showing> 11–20 <of> 1001 <results> ", with the three words given in the current language.
    QString rangeText(const QString& showing, const QString& of, const QString& results) const;

    // The selection, in the order of ticking.
    const QList<KnifePtr>& selectedKnives() const { return m_selectedList; }
    bool isSelected(const Knife* knife) const { return m_selected.contains(knife); }
    void select(const KnifePtr& knife);
    void deselect(const Knife* knife);
    void toggle(const KnifePtr& knife);
    // Ticked, the selection becomes the page; unticked, it empties.
    void selectAllOnPage(bool select);
    // The select-all box's answer to a tap: a partly ticked page is selected, otherwise it flips.
    void toggleSelectAllOnPage();
    Qt::CheckState pageCheckState() const;
    void clearSelection();

private:
    // Sort keys, made once per load: the normalised code, model and classification
    // text; the search text on the first search.
    struct SortKeys
    {
        QString code;
        QString model;
        QString classification;
        QString search;
    };

    void buildKeys();
    void sortAll();
    // Picks the matching knives out of the sorted list and recounts the totals.
    void applyFilter();
    int selectedOnPage() const;

    QList<KnifePtr> m_all;
    QList<KnifePtr> m_matches;
    QList<KnifePtr> m_page;
    QList<KnifePtr> m_selectedList;
    QSet<const Knife*> m_selected;
    std::vector<SortKeys> m_keys;     // made once per load
    std::vector<SortKeys*> m_allKeys; // the keys of m_all, position by position
    bool m_searchTextsBuilt = false;
    KnifeFilter m_filter;
    KnifeTotals m_totals;
    QList<int> m_pageNumbers;
    int m_pageSize = 500;
    int m_currentPage = 1;
    SortColumn m_sortColumn = SortColumn::Code;
    bool m_sortAscending = true;
};
