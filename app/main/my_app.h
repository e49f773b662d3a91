#pragma once

#include "router/navigator.h"

#include <QWidget>

class QStackedWidget;

// The application root: title, theme, languages, the route table with its
// first route "/", and the overlay that every screen's progress and toasts use.
class MyApp : public QWidget
{
    Q_OBJECT
public:
    explicit MyApp(QWidget* parent = nullptr, Navigator::RouteFactory factory = {});

    static QString title() { return QStringLiteral("Vorak Brovantil"); }
    Navigator* navigator() const { return m_navigator; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStackedWidget* m_stack;
    Navigator* m_navigator;
};
