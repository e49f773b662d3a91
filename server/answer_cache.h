#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <list>
#include <optional>

// Ready answers by key, within a total byte budget: when a new answer does
// not fit, the answers used least recently go first. An answer larger than
// the whole budget is not kept.
class AnswerCache
{
public:
    explicit AnswerCache(qint64 budgetBytes) : m_budget(budgetBytes) {}

    std::optional<QByteArray> find(const QString& key);
    void insert(const QString& key, const QByteArray& answer);
    void remove(const QString& key);

    bool contains(const QString& key) const { return m_entries.contains(key); }
    qsizetype count() const { return m_entries.size(); }
    qint64 bytes() const { return m_bytes; }
    qint64 budget() const { return m_budget; }

private:
    struct Entry
    {
        QByteArray answer;
        std::list<QString>::iterator use;
    };

    qint64 m_budget;
    qint64 m_bytes = 0;
    std::list<QString> m_uses; // most recently used first
    QHash<QString, Entry> m_entries;
};
