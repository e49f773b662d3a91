#include "helpers/filtering_text_input_formatter.h"

FilteringTextInputFormatter::FilteringTextInputFormatter(const QString& allowed)
    : m_allowed(QRegularExpression::anchoredPattern(allowed))
{
}

QString FilteringTextInputFormatter::filter(const QString& text) const
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (m_allowed.match(QString(c)).hasMatch())
            kept += c;
    }
    return kept;
}

TextEditingValue FilteringTextInputFormatter::formatEditUpdate(const TextEditingValue&,
                                                               const TextEditingValue& newValue) const
{
    // The cursor keeps its place among the characters that stay.
    const int cursor = int(filter(newValue.text.left(newValue.cursor)).size());
    return {filter(newValue.text), cursor};
}
