#pragma once

#include "helpers/text_input_formatter.h"

#include <QString>

// A money field: the prefix ("R$ " or "$ ") and the amount in the Brazilian way,
// "R$ 1.234,56". Only digits count; they are read as hundredths, so typing enters
// from the right ("0,01", "0,12", "1,23"). An amount whose whole part would pass
// 12 digits is refused.
class MoneyInputFormatter : public TextInputFormatter
{
public:
    static constexpr int maxWholeDigits = 12;

    explicit MoneyInputFormatter(QString prefix);

    QString prefix() const { return m_prefix; }

    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;

    // The amount rounded to cents, half away from zero: format(33.333, "$ ") == "$ 33,33".
    static QString format(double value, const QString& prefix);
    // The amount a formatted text shows; 0 when it shows none.
    static double parse(const QString& text);

private:
    static QString formatCents(qint64 cents, const QString& prefix);

    QString m_prefix;
};
