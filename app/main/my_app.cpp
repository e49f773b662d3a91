/*
 * Builds the root widget. It applies the theme, keeps the default QLocale in step with
 * Localization, and puts a Navigator over a stacked widget. It then installs the overlay host and
 * the progress overlay and opens route "/". The window title is set on each show, on whatever
 * top-level window the widget then sits in.
 */
#include "main/my_app.h"

#include "helpers/localization.h"
#include "router/route_generator.h"
#include "widgets/overlay_layer.h"
#include "widgets/progress_overlay.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

MyApp::MyApp(QWidget* parent, Navigator::RouteFactory factory) : QWidget(parent)
{
    setObjectName(QStringLiteral("MyApp"));
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        theme::apply(*app);
    QLocale::setDefault(Localization::instance().locale());
    connect(&Localization::instance(), &Localization::localeChanged, this,
            [] { QLocale::setDefault(Localization::instance().locale()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    // An empty factory falls back to RouteGenerator::generatorRoute.
    m_navigator = new Navigator(m_stack, factory ? std::move(factory) : &RouteGenerator::generatorRoute, this);

    OverlayLayer::markAsHost(this);
    ProgressOverlay::install(this);
    // Opened last, after the overlay host and progress overlay are installed, so the first screen
    // finds them in place.
    m_navigator->open(QStringLiteral("/"));
}

void MyApp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    window()->setWindowTitle(title());
}
