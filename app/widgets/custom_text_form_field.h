#pragma once

#include "widgets/labeled_field.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

struct CustomTextFormFieldOptions
{
    QString text; // the initial value
    QString hintText;
    QString labelText;
    KeyboardType keyboardType = KeyboardType::Text;
    bool readOnly = false;
    bool multiline = false; // grows with its text instead of keeping one line
    QString prefixText;     // shown before the text once the label has floated (single-line only)
    FieldValidator validator;
    InputFormatters inputFormatters;
    std::function<void()> onTap;
    std::function<void(const QString&)> onChanged;
};

// The outlined field of the record editors: the label sits on the outline once
// it floats, the error text stands under the box.
class CustomTextFormField : public LabeledField
{
    Q_OBJECT
public:
    explicit CustomTextFormField(CustomTextFormFieldOptions options = {}, QWidget* parent = nullptr);

    bool isMultiline() const { return m_plain != nullptr; }
    QLineEdit* lineEdit() const { return m_line; }            // null when multiline
    QPlainTextEdit* plainTextEdit() const { return m_plain; } // null when single-line

    QString hintText() const { return m_hint; }
    void setHintText(const QString& hint);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

    QColor borderColor() const override;
    QColor labelColor() const override;
    qreal borderWidth() const;
    qreal borderRadius() const;

protected:
    void paintBox(QPainter& painter) override;
    void refresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitPlainHeight();
    QRectF outline() const;

    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_plain = nullptr;
    QLabel* m_prefix = nullptr;
    QString m_hint;
    bool m_readOnly = false;
    std::function<void()> m_onTap;
};
