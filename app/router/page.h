#pragma once

#include "router/navigator.h"
#include "router/screen_arguments.h"

#include <QPointer>
#include <QWidget>

// A screen of the navigation history. It knows its route and its arguments,
// and whether it is still on the history ("still shown"), which every
// asynchronous step checks before it touches the screen or navigates.
class Page : public QWidget
{
    Q_OBJECT
public:
    explicit Page(ScreenArgumentsPtr arguments = nullptr, QWidget* parent = nullptr);

    ScreenArgumentsPtr screenArguments() const { return m_arguments; }
    QString routeName() const { return m_routeName; }
    Navigator* navigator() const { return m_navigator; }

    // On the history and not being torn down.
    bool isShown() const { return m_navigator && !m_removed; }
    static bool isShown(const QPointer<Page>& page) { return page && page->isShown(); }

    // The page that contains a widget (a screen "context").
    static Page* of(const QWidget* widget);

    // Redraws the texts after the language changed.
    virtual void retranslate() {}

signals:
    // Emitted once, after the page was first laid out on screen.
    void firstLayout();

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class Navigator;
    void attach(Navigator* navigator, const QString& routeName);
    void markRemoved() { m_removed = true; }

    ScreenArgumentsPtr m_arguments;
    QPointer<Navigator> m_navigator;
    QString m_routeName;
    bool m_removed = false;
    bool m_laidOut = false;
};
