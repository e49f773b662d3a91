#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// A small toast over a screen for one second; a new one replaces the one shown.
// Bind it to a screen once, then show texts.
class OverlayToast
{
public:
    void init(QWidget* context);
    void show(const QString& text, int durationMs = 1000);
    static QString currentText(const QWidget* context);

private:
    QPointer<QWidget> m_host;
};
