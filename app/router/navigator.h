#pragma once

#include "router/route_settings.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <any>
#include <functional>
#include <memory>
#include <vector>

class Page;
class QStackedWidget;

// The navigation history: a stack of pages shown one at a time in a host widget.
class Navigator : public QObject
{
    Q_OBJECT
public:
    using RouteFactory = std::function<Page*(const RouteSettings&)>;

    Navigator(QStackedWidget* host, RouteFactory factory, QObject* parent = nullptr);
    ~Navigator() override;

    // Opens a route on top of the history; completes with the value the page closes with
    // (empty when it closed without one or was removed by a history replacement).
    QCoro::Task<std::any> push(QString name, std::any arguments = {});
    // Opens a route without waiting for it to close.
    void open(const QString& name, std::any arguments = {});
    // Makes the route the only entry of the history.
    void replaceAll(const QString& name, std::any arguments = {});
    // Closes the current page, handing a value to the page below. The first page stays.
    void pop(std::any result = {});
    bool canPop() const { return m_entries.size() > 1; }

    Page* top() const;
    QStringList history() const;

    // The navigator of the page that contains a widget.
    static Navigator* of(const QWidget* context);

signals:
    void historyChanged();

private:
    struct Entry;
    Entry& pushEntry(const QString& name, std::any arguments);
    void removeEntry(Entry& entry, std::any result);

    QPointer<QStackedWidget> m_host;
    RouteFactory m_factory;
    std::vector<std::unique_ptr<Entry>> m_entries;
};
