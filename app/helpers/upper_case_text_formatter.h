#pragma once

#include "helpers/text_input_formatter.h"

// Shows everything typed in upper case; the cursor stays where the edit put it.
class UpperCaseTextFormatter : public TextInputFormatter
{
public:
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;
};
