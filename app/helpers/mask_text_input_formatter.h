#pragma once

#include "helpers/text_input_formatter.h"

#include <QString>

// Lays typed digits into a pattern such as "###.###.###-##": "#" takes one digit,
// every other character is punctuation the formatter inserts itself once the
// next digit arrives. Letters, foreign symbols and digits beyond the pattern are
// refused; the field's text keeps the punctuation.
class MaskTextInputFormatter : public TextInputFormatter
{
public:
    explicit MaskTextInputFormatter(QString mask);

    QString mask() const { return m_mask; }
    // How many digits the pattern takes.
    int capacity() const { return m_capacity; }

    // The digits of `text` laid into this pattern (extra digits are dropped): for stored values.
    QString applyMask(const QString& text) const;
    static QString applyMask(const QString& mask, const QString& text);
    // The ASCII digits of a text, in order.
    static QString digitsOf(const QString& text);

    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;

private:
    QString m_mask;
    QString m_punctuation;
    int m_capacity = 0;
};
