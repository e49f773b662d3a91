#pragma once

#include <QString>

// Money texts of the screens and documents.
class FormatRead
{
public:
    // A number written with a point as decimal separator ("1234.5") as money of
    // the locale with its symbol and two decimals: "pt_BR" gives "R$ 1.234,50",
    // "en_US" gives "$1,234.50". Throws std::invalid_argument on text that is not
    // a finite number.
    static QString formatRead(const QString& text, const QString& locale);
    // The number in the text divided by 100 (amounts stored in cents); 0 when
    // the text is not a number.
    static double formatReadDouble(const QString& text);
};
