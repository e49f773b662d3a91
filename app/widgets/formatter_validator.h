#pragma once

#include "helpers/text_input_formatter.h"

#include <QValidator>

#include <functional>
#include <optional>

// Runs a line edit's input formatters before the edit lands, so the field and
// its textChanged/textEdited signals only ever carry the formatted text.
class FormatterValidator : public QValidator
{
    Q_OBJECT
public:
    // Returns what the field shows for a proposed value.
    using Filter = std::function<TextEditingValue(const TextEditingValue& proposed)>;

    explicit FormatterValidator(Filter filter, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;

private:
    Filter m_filter;
};
