#include "widgets/formatter_validator.h"

FormatterValidator::FormatterValidator(Filter filter, QObject* parent) : QValidator(parent), m_filter(std::move(filter))
{
}

QValidator::State FormatterValidator::validate(QString& input, int& pos) const
{
    if (m_filter) {
        const TextEditingValue shown = m_filter({input, pos});
        input = shown.text;
        pos = shown.cursor;
    }
    // A refused edit comes back as the former text, which the line edit then restores.
    return Acceptable;
}
