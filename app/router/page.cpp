#include "router/page.h"

#include "helpers/localization.h"

#include <QTimer>

Page::Page(ScreenArgumentsPtr arguments, QWidget* parent) : QWidget(parent), m_arguments(std::move(arguments))
{
    setAutoFillBackground(true);
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { retranslate(); });
}

Page* Page::of(const QWidget* widget)
{
    for (auto* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
        if (auto* page = qobject_cast<Page*>(w))
            return page;
    }
    return nullptr;
}

void Page::attach(Navigator* navigator, const QString& routeName)
{
    m_navigator = navigator;
    m_routeName = routeName;
}

void Page::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_laidOut)
        return;
    m_laidOut = true;
    // After this event the layout has run; announce it from the event loop.
    QTimer::singleShot(0, this, [this] { emit firstLayout(); });
}
