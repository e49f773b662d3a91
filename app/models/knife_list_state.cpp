#include "models/knife_list_state.h"

#include "helpers/localization.h"
#include "helpers/public_links.h"
#include "models/classification.h"

#include <QHash>

#include <utility>
#include <vector>

QString classificationText(const Knife& knife)
{
    if (!knife.classification || !knife.classification->description)
        return QString();
    return i18n(*knife.classification->description);
}

const QList<int>& KnifeListState::pageSizes()
{
    static const QList<int> sizes{10, 50, 100, 200, 300, 400, 500, 1000, 2000};
    return sizes;
}

void KnifeListState::reload(QList<KnifePtr> knives)
{
    m_all = std::move(knives);
    m_sortAscending = true;
    m_sortColumn = SortColumn::Code;
    buildKeys();
    sortAll();

    // The same knives come back as new records: keep what was ticked, by id.
    if (!m_selectedList.isEmpty()) {
        QHash<QString, KnifePtr> byId;
        for (const KnifePtr& knife : std::as_const(m_all)) {
            if (knife->id)
                byId.insert(*knife->id, knife);
        }
        QList<KnifePtr> kept;
        for (const KnifePtr& old : std::as_const(m_selectedList)) {
            if (old->id) {
                if (KnifePtr fresh = byId.value(*old->id))
                    kept.append(fresh);
            }
        }
        m_selectedList = kept;
        m_selected.clear();
        for (const KnifePtr& knife : std::as_const(kept))
            m_selected.insert(knife.get());
    }
    applyFilter();
    updatePage(true);
}

void KnifeListState::setFilter(const KnifeFilter& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    applyFilter();
    updatePage(true);
}

void KnifeListState::applyFilter()
{
    const QStringList words = searchWords(m_filter.search);
    if (!words.isEmpty() && !m_searchTextsBuilt) {
        for (qsizetype i = 0; i < m_all.size(); ++i)
            m_allKeys[size_t(i)]->search = knifeSearchText(*m_all.at(i));
        m_searchTextsBuilt = true;
    }
    m_matches.clear();
    if (!m_filter.isActive()) {
        m_matches = m_all;
    } else {
        for (qsizetype i = 0; i < m_all.size(); ++i) {
            const Knife& knife = *m_all.at(i);
            if (!passesChoices(knife, m_filter))
                continue;
            const QString& text = m_allKeys[size_t(i)]->search;
            if (std::all_of(words.cbegin(), words.cend(), [&](const QString& word) { return text.contains(word); }))
                m_matches.append(m_all.at(i));
        }
    }
    // Bulk actions work on what is shown: a knife filtered out is no longer selected.
    if (!m_selectedList.isEmpty() && m_matches.size() != m_all.size()) {
        QSet<const Knife*> matching;
        matching.reserve(m_matches.size());
        for (const KnifePtr& knife : std::as_const(m_matches))
            matching.insert(knife.get());
        m_selectedList.removeIf([&](const KnifePtr& knife) { return !matching.contains(knife.get()); });
        m_selected.clear();
        for (const KnifePtr& knife : std::as_const(m_selectedList))
            m_selected.insert(knife.get());
    }
    m_totals = KnifeTotals::of(m_matches);
}

void KnifeListState::sort(SortColumn column, bool proposedAscending)
{
    if (column == m_sortColumn) {
        m_sortAscending = proposedAscending;
    } else {
        m_sortColumn = column;
        m_sortAscending = true;
    }
    sortAll();
    applyFilter();
    updatePage(true);
}

void KnifeListState::setPageSize(int size)
{
    if (size <= 0)
        return;
    m_pageSize = size;
    updatePage(true);
}

void KnifeListState::setPage(int page)
{
    m_currentPage = std::max(1, page);
    updatePage(false);
}

void KnifeListState::updatePage(bool resetPage)
{
    if (resetPage)
        m_currentPage = 1;
    const int total = totalCount();
    const int pages = (total + m_pageSize - 1) / m_pageSize;
    if (pages > 0 && m_currentPage > pages)
        m_currentPage = pages;
    const int from = m_pageSize * (m_currentPage - 1);
    const int to = std::min(m_pageSize * m_currentPage, total);
    m_page = from < to ? m_matches.mid(from, to - from) : QList<KnifePtr>();
    if (m_pageNumbers.size() != pages) {
        m_pageNumbers.clear();
        m_pageNumbers.reserve(pages);
        for (int page = 1; page <= pages; ++page)
            m_pageNumbers.append(page);
    }
}

QString KnifeListState::rangeText(const QString& showing, const QString& of, const QString& results) const
{
    return showing + QLatin1Char(' ') + QString::number(firstPosition()) + QChar(0x2013) +
           QString::number(lastPosition()) + QLatin1Char(' ') + of + QLatin1Char(' ') + QString::number(totalCount()) +
           QLatin1Char(' ') + results + QLatin1Char(' ');
}

// ---------------------------------------------------------------- selection

void KnifeListState::select(const KnifePtr& knife)
{
    if (!knife || m_selected.contains(knife.get()))
        return;
    m_selected.insert(knife.get());
    m_selectedList.append(knife);
}

void KnifeListState::deselect(const Knife* knife)
{
    if (m_selected.remove(knife))
        m_selectedList.removeIf([&](const KnifePtr& k) { return k.get() == knife; });
}

void KnifeListState::toggle(const KnifePtr& knife)
{
    if (!knife)
        return;
    if (isSelected(knife.get()))
        deselect(knife.get());
    else
        select(knife);
}

void KnifeListState::selectAllOnPage(bool select)
{
    m_selected.clear();
    if (select) {
        m_selectedList = m_page;
        for (const KnifePtr& knife : std::as_const(m_page))
            m_selected.insert(knife.get());
    } else {
        m_selectedList.clear();
    }
}

void KnifeListState::toggleSelectAllOnPage()
{
    selectAllOnPage(pageCheckState() != Qt::Checked);
}

int KnifeListState::selectedOnPage() const
{
    int ticked = 0;
    for (const KnifePtr& knife : std::as_const(m_page))
        ticked += m_selected.contains(knife.get()) ? 1 : 0;
    return ticked;
}

Qt::CheckState KnifeListState::pageCheckState() const
{
    const int ticked = selectedOnPage();
    if (ticked == 0)
        return Qt::Unchecked;
    return ticked == m_page.size() ? Qt::Checked : Qt::PartiallyChecked;
}

void KnifeListState::clearSelection()
{
    m_selectedList.clear();
    m_selected.clear();
}

// ---------------------------------------------------------------- sorting

void KnifeListState::buildKeys()
{
    m_keys.clear();
    m_keys.reserve(m_all.size());
    for (const KnifePtr& knife : std::as_const(m_all))
        m_keys.push_back(SortKeys{normalizeText(knife->knifeCode), normalizeText(knife->model),
                                  normalizeText(classificationText(*knife))});
    m_searchTextsBuilt = false;
    m_allKeys.clear();
    m_allKeys.reserve(m_keys.size());
    for (SortKeys& keys : m_keys)
        m_allKeys.push_back(&keys);
}

void KnifeListState::sortAll()
{
    std::vector<std::pair<const QString*, qsizetype>> order;
    order.reserve(m_all.size());
    for (qsizetype i = 0; i < m_all.size(); ++i) {
        const SortKeys& keys = *m_allKeys[size_t(i)];
        const QString* key = m_sortColumn == SortColumn::Model            ? &keys.model
                             : m_sortColumn == SortColumn::Classification ? &keys.classification
                                                                          : &keys.code;
        order.emplace_back(key, i);
    }
    // Character codes, no collation; keys are ASCII after normalisation.
    if (m_sortAscending)
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    else
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return *b.first < *a.first; });
    QList<KnifePtr> sorted;
    sorted.reserve(m_all.size());
    std::vector<SortKeys*> sortedKeys;
    sortedKeys.reserve(m_allKeys.size());
    for (const auto& entry : order) {
        sorted.append(m_all.at(entry.second));
        sortedKeys.push_back(m_allKeys[size_t(entry.second)]);
    }
    m_all = std::move(sorted);
    m_allKeys = std::move(sortedKeys);
}
