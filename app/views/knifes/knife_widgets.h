#pragma once

#include <QImage>
#include <QWidget>

#include "views/knifes/knife_glyphs.h"
#include "widgets/confirm_sheet.h"
#include "widgets/photo_view.h"
#include "widgets/toggle_switch.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;

// Small controls of the knife editor and the knife detail screen. The shared
// pieces they use (confirmation sheet, photo tile and viewer) live in widgets/.

// The drop-down of the knife screens: outlined, a list that drops below it,
// deaf to the mouse wheel.
QComboBox* createChoiceCombo(QWidget* parent);

// A labelled drop-down with its own check and error text under it.
class ChoiceField : public QWidget
{
    Q_OBJECT
public:
    using Check = std::function<std::optional<QString>()>;

    ChoiceField(const QString& label, const QString& objectName, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_combo; }
    QLabel* errorLabel() const { return m_error; }
    void setLabel(const QString& label);
    void setCheck(Check check) { m_check = std::move(check); }
    // Runs the check and shows or clears its message; true when it passes.
    bool validate();
    bool hasError() const;
    // The open list is at most this many pixels high.
    static constexpr int maxPopupHeight = 400;

private:
    QLabel* m_label;
    QComboBox* m_combo;
    QLabel* m_error;
    Check m_check;
};

// A circle holding a picture, or a person outline on grey when there is none.
class Avatar : public QWidget
{
    Q_OBJECT
public:
    explicit Avatar(int radius, QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    bool hasPicture() const { return !m_picture.isNull(); }
    QSize sizeHint() const override { return {2 * m_radius, 2 * m_radius}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    int m_radius;
};
