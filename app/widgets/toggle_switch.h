#pragma once

#include <QAbstractButton>

// An on/off switch drawn as a track and a knob, with its text (if any) at the right.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr) : ToggleSwitch(QString(), parent) {}
    explicit ToggleSwitch(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
