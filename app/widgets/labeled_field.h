#pragma once

#include "helpers/text_input_formatter.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QVariantAnimation;

// What the text is about, for input methods (virtual keyboards); it restricts nothing.
enum class KeyboardType { Text, Number, Phone, Email, Url, Multiline, Password, Datetime };

// A field's rule: an error text, or nothing when the value passes.
using FieldValidator = std::function<std::optional<QString>(const QString& value)>;
using InputFormatters = QList<std::shared_ptr<const TextInputFormatter>>;

// What the two text fields of the application share: a painted box around the
// editor with a label that floats up when the field has focus or text, an error
// text under the box that only a validation sets or clears, and the input
// formatters that rewrite every user edit.
class LabeledField : public QWidget
{
    Q_OBJECT
public:
    ~LabeledField() override;

    QString text() const;
    // Sets the text as a program does: the formatters do not run, onChanged is not called.
    void setText(const QString& text);

    QString label() const { return m_label; }
    void setLabel(const QString& label);

    void setValidator(FieldValidator validator) { m_validator = std::move(validator); }
    void setInputFormatters(InputFormatters formatters) { m_formatters = std::move(formatters); }
    // Called after each user edit that changed the text.
    void setOnChanged(std::function<void(const QString&)> onChanged) { m_onChanged = std::move(onChanged); }

    // Checks the text with the rule, then shows or clears the error. True when it passes.
    bool validate();
    bool hasError() const { return m_error.has_value(); }
    QString errorText() const { return m_error.value_or(QString()); }

    bool hasEditorFocus() const { return m_focused; }
    bool isLabelFloating() const;
    virtual QColor borderColor() const = 0;
    // The label's colour in the current state.
    virtual QColor labelColor() const = 0;

    QWidget* editor() const { return m_editor; }
    QLabel* errorLabel() const { return m_errorLabel; }

signals:
    void textChanged(const QString& text);
    void focusChanged(bool focused);

protected:
    explicit LabeledField(QWidget* parent = nullptr);

    void attachEditor(QLineEdit* edit);
    void attachEditor(QPlainTextEdit* edit);
    void applyKeyboardType(KeyboardType type);

    QWidget* box() const { return m_box; }
    // 0 while the label rests inside the box, 1 once it has floated up (animated in between).
    qreal labelProgress() const { return m_labelProgress; }

    virtual void paintBox(QPainter& painter) = 0;
    // Restyles after a change of focus, error or text; subclasses call the base.
    virtual void refresh();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextEditingValue currentValue() const;
    TextEditingValue format(const TextEditingValue& proposed);
    void syncValue();
    void syncCursor();
    void plainTextChanged();
    void stateChanged();

    QWidget* m_box = nullptr;
    QLabel* m_errorLabel = nullptr;
    QWidget* m_editor = nullptr;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_plain = nullptr;
    QVariantAnimation* m_labelAnimation = nullptr;

    QString m_label;
    FieldValidator m_validator;
    InputFormatters m_formatters;
    std::function<void(const QString&)> m_onChanged;
    std::optional<QString> m_error;

    TextEditingValue m_value;                  // what the field showed after the last change
    std::optional<TextEditingValue> m_pending; // a formatted value on its way into the line edit
    bool m_programmatic = false;
    bool m_rewriting = false;
    bool m_focused = false;
    qreal m_labelProgress = 0;
};
