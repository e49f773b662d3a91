#pragma once

#include <QString>

// What an editable field holds: its text and the cursor position in it.
struct TextEditingValue
{
    QString text;
    int cursor = 0;

    friend bool operator==(const TextEditingValue&, const TextEditingValue&) = default;
};

// Rewrites each user edit of a field: it sees the value before the edit and the
// value the edit proposes, and returns what the field shows. Returning the old
// value refuses the edit.
class TextInputFormatter
{
public:
    virtual ~TextInputFormatter();
    virtual TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                              const TextEditingValue& newValue) const = 0;

protected:
    // The span an edit replaced: `removed` characters of the old text at `start`
    // gave way to `inserted` characters of the new text.
    struct Change
    {
        int start = 0;
        int removed = 0;
        int inserted = 0;
    };
    static Change changeBetween(const QString& before, const QString& after);
};
