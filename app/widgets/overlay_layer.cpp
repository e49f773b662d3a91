#include "widgets/overlay_layer.h"

#include <QEvent>

namespace {
constexpr char kHostProperty[] = "vorakOverlayHost";
}

OverlayLayer::OverlayLayer(QWidget* host) : QWidget(host)
{
    host->installEventFilter(this);
    followHost();
}

QWidget* OverlayLayer::hostFor(const QWidget* context)
{
    for (auto* w = const_cast<QWidget*>(context); w; w = w->parentWidget()) {
        if (w->property(kHostProperty).toBool())
            return w;
    }
    return context ? context->window() : nullptr;
}

void OverlayLayer::markAsHost(QWidget* widget)
{
    widget->setProperty(kHostProperty, true);
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        followHost();
    return QWidget::eventFilter(watched, event);
}

void OverlayLayer::followHost()
{
    if (QWidget* host = parentWidget()) {
        setGeometry(host->rect());
        raise();
    }
}
