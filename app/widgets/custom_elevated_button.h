#pragma once

#include "utils/colors.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

// The flat save button of the record editors. Without onPressed it is disabled
// and drawn grey with black text.
class CustomElevatedButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CustomElevatedButton(const QString& label, std::function<void()> onPressed = {},
                                  QColor backgroundColor = colors::primaryColor,
                                  QColor foregroundColor = colors::blankColor, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    void setOnPressed(std::function<void()> onPressed);

    // The colours drawn in the current state.
    QColor backgroundColor() const;
    QColor foregroundColor() const;
    // How much the label is shrunk to fit the width (1 when it fits).
    qreal labelScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QFont labelFont() const;
    QRectF contentRect() const;

    QString m_label;
    std::function<void()> m_onPressed;
    QColor m_background;
    QColor m_foreground;
    bool m_keyboardFocus = false;
};
