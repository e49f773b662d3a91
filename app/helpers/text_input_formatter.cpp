/*
 * Finds the single span where two texts differ by matching a common prefix, then a common suffix
 * that may not overlap it.
 */
#include "helpers/text_input_formatter.h"

#include <algorithm>

TextInputFormatter::~TextInputFormatter() = default;

TextInputFormatter::Change TextInputFormatter::changeBetween(const QString& before, const QString& after)
{
    const int shorter = static_cast<int>(std::min(before.size(), after.size()));
    int prefix = 0;
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    int suffix = 0;
    // Example: "abc" to "abXc" gives a prefix of 2 and a suffix of 1, so start 2, removed 0,
    // inserted 1.
    while (suffix < shorter - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    return {prefix, static_cast<int>(before.size()) - prefix - suffix,
            static_cast<int>(after.size()) - prefix - suffix};
}
