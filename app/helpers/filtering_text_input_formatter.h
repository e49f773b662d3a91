#pragma once

#include "helpers/text_input_formatter.h"

#include <QRegularExpression>

// Lets through only the typed characters that match `allowed` (one character
// at a time); every other character of an edit is dropped.
class FilteringTextInputFormatter : public TextInputFormatter
{
public:
    explicit FilteringTextInputFormatter(const QString& allowed);

    QString filter(const QString& text) const;

    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;

private:
    QRegularExpression m_allowed;
};
