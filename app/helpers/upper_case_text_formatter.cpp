#include "helpers/upper_case_text_formatter.h"

#include <algorithm>

TextEditingValue UpperCaseTextFormatter::formatEditUpdate(const TextEditingValue&,
                                                          const TextEditingValue& newValue) const
{
    TextEditingValue result{newValue.text.toUpper(), newValue.cursor};
    // A few letters grow when upper-cased ("ß" -> "SS"); the cursor must stay inside the text.
    result.cursor = std::clamp(result.cursor, 0, static_cast<int>(result.text.size()));
    return result;
}
