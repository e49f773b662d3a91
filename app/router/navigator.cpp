#include "router/navigator.h"

#include "router/page.h"
#include "helpers/completion.h"

#include <QStackedWidget>

struct Navigator::Entry
{
    QString name;
    QPointer<Page> page;
    std::shared_ptr<Completion> completion = std::make_shared<Completion>();
};

Navigator::Navigator(QStackedWidget* host, RouteFactory factory, QObject* parent)
    : QObject(parent), m_host(host), m_factory(std::move(factory))
{
}

Navigator::~Navigator()
{
    for (auto& entry : m_entries) {
        if (entry->page)
            entry->page->markRemoved();
    }
}

Navigator::Entry& Navigator::pushEntry(const QString& name, std::any arguments)
{
    auto entry = std::make_unique<Entry>();
    entry->name = name;
    Page* page = m_factory(RouteSettings{name, std::move(arguments)});
    entry->page = page;
    page->attach(this, name);
    // On the history before it is shown, so what the page checks when it
    // first shows (its back button) sees itself there.
    m_entries.push_back(std::move(entry));
    m_host->addWidget(page);
    m_host->setCurrentWidget(page);
    page->setFocus();
    emit historyChanged();
    return *m_entries.back();
}

void Navigator::removeEntry(Entry& entry, std::any result)
{
    if (entry.page) {
        entry.page->markRemoved();
        m_host->removeWidget(entry.page);
        entry.page->hide();
        entry.page->deleteLater();
    }
    entry.completion->complete(std::move(result));
}

QCoro::Task<std::any> Navigator::push(QString name, std::any arguments)
{
    auto completion = pushEntry(name, std::move(arguments)).completion;
    co_return co_await completion->wait();
}

void Navigator::open(const QString& name, std::any arguments)
{
    pushEntry(name, std::move(arguments));
}

void Navigator::replaceAll(const QString& name, std::any arguments)
{
    auto old = std::move(m_entries);
    m_entries.clear();
    // The new page first, so the host never shows an empty history.
    pushEntry(name, std::move(arguments));
    for (auto& entry : old)
        removeEntry(*entry, {});
    emit historyChanged();
}

void Navigator::pop(std::any result)
{
    if (!canPop())
        return;
    auto entry = std::move(m_entries.back());
    m_entries.pop_back();
    if (Page* below = top()) {
        m_host->setCurrentWidget(below);
        below->setFocus();
    }
    removeEntry(*entry, std::move(result));
    emit historyChanged();
}

Page* Navigator::top() const
{
    return m_entries.empty() ? nullptr : m_entries.back()->page.data();
}

QStringList Navigator::history() const
{
    QStringList names;
    for (const auto& entry : m_entries)
        names << entry->name;
    return names;
}

Navigator* Navigator::of(const QWidget* context)
{
    Page* page = Page::of(context);
    return page ? page->navigator() : nullptr;
}
