#pragma once

#include <QAbstractButton>

// One entry of a settings menu: a rounded tile with an icon at the left and its title centred.
class SettingsTile : public QAbstractButton
{
    Q_OBJECT
public:
    SettingsTile(char16_t glyph, const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    char16_t m_glyph;
    bool m_hovered = false;
};
