#pragma once

#include "widgets/labeled_field.h"
#include "helpers/observable_bool.h"

#include <QPointer>

class QLineEdit;
class QToolButton;

struct InputCustomOptions
{
    QString text; // the initial value
    KeyboardType keyboardType = KeyboardType::Text;
    bool obscureText = false;
    bool suffixObscure = false; // shows the eye button
    // Called by the eye button; without it the field toggles obscureText itself.
    std::function<void()> obscureOnTap;
    std::function<void(const QString&)> onChanged;
    std::function<void(const QString&)> onFieldSubmitted; // Enter in the field
    FocusFlagController* focus = nullptr;                 // not owned; the field keeps its own when absent
    InputFormatters formatters;
    std::optional<QColor> errorColor; // the error text in this colour and bold; red otherwise
};

// The rounded white field of the sign-in screens: a label that floats up inside
// the box, colours that follow focus and error, an optional eye button that
// shows or hides the text.
class InputCustom : public LabeledField
{
    Q_OBJECT
public:
    explicit InputCustom(const QString& label, FieldValidator rule = {}, InputCustomOptions options = {},
                         QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    FocusFlagController* focusFlag() const { return m_focus; }
    QToolButton* obscureButton() const { return m_eye; } // null without suffixObscure

    bool obscureText() const { return m_obscure; }
    void setObscureText(bool obscure);

    QColor borderColor() const override;
    QColor labelColor() const override;
    QColor cursorColor() const;

protected:
    void paintBox(QPainter& painter) override;
    void refresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintCursor();

    QLineEdit* m_edit = nullptr;
    QToolButton* m_eye = nullptr;
    QPointer<FocusFlagController> m_focus;
    std::function<void()> m_obscureOnTap;
    std::optional<QColor> m_errorColor;
    bool m_obscure = false;
};
