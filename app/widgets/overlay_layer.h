#pragma once

#include <QWidget>

// A layer that covers its host widget (following its size) and stays on top:
// the base of the snack bar, toasts, the progress overlay and modal sheets.
class OverlayLayer : public QWidget
{
    Q_OBJECT
public:
    explicit OverlayLayer(QWidget* host);

    // The widget that hosts overlays for a screen context: the application root
    // (or the nearest widget marked as host), else the context's window.
    static QWidget* hostFor(const QWidget* context);
    static void markAsHost(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void followHost();
};
