/*
 * Builds the fallback page for an unknown route: an app bar and a centred 16-pixel message inside
 * a ResponsiveView, both with fixed Portuguese text.
 */
#include "views/route_not_found_page.h"

#include "widgets/app_bar.h"
#include "widgets/responsive_view.h"

#include <QLabel>
#include <QVBoxLayout>

// The page takes no screen arguments, so the base gets null.
RouteNotFoundPage::RouteNotFoundPage(QWidget* parent) : Page(nullptr, parent)
{
    setObjectName(QStringLiteral("RouteNotFoundPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(QStringLiteral("Tela não encontrada!"), this));
    auto* message = new QLabel(QStringLiteral("Tela não encontrada"));
    message->setObjectName(QStringLiteral("routeNotFoundMessage"));
    message->setAlignment(Qt::AlignCenter);
    QFont font = message->font();
    font.setPixelSize(16);
    message->setFont(font);
    layout->addWidget(new ResponsiveView(message, this), 1);
}
