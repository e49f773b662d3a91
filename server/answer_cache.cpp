/*
 * Pairs a hash of answers with a list of keys in order of use. Each entry keeps its list position,
 * so a hit moves its key to the front and eviction takes from the back, without searching.
 */
#include "answer_cache.h"

std::optional<QByteArray> AnswerCache::find(const QString& key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return std::nullopt;
    m_uses.splice(m_uses.begin(), m_uses, it->use);
    return it->answer;
}

void AnswerCache::insert(const QString& key, const QByteArray& answer)
{
    // A replaced key leaves first, so its old bytes are not counted twice.
    remove(key);
    if (answer.size() > m_budget)
        return;
    while (!m_uses.empty() && m_bytes + answer.size() > m_budget) {
        const QString oldest = m_uses.back();
        remove(oldest);
    }
    m_uses.push_front(key);
    m_entries.insert(key, Entry{answer, m_uses.begin()});
    m_bytes += answer.size();
}

void AnswerCache::remove(const QString& key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    m_bytes -= it->answer.size();
    m_uses.erase(it->use);
    m_entries.erase(it);
}
