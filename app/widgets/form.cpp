/*
 * Collects fields and extra checks for one form and runs all of them on validate(). Fields are
 * held by QPointer, so a field deleted after being added is skipped rather than called.
 */
#include "widgets/form.h"

#include "widgets/labeled_field.h"

Form::Form(QObject* parent) : QObject(parent) {}

void Form::addField(LabeledField* field)
{
    if (field && !m_fields.contains(field))
        m_fields.append(field);
}

void Form::addFieldsUnder(QWidget* root)
{
    if (!root)
        return;
    const auto fields = root->findChildren<LabeledField*>();
    for (LabeledField* field : fields)
        addField(field);
}

void Form::addCheck(std::function<bool()> check)
{
    if (check)
        m_checks.append(std::move(check));
}

bool Form::validate()
{
    bool valid = true;
    // No short cut: each field must show its own error.
    for (const auto& field : std::as_const(m_fields)) {
        if (field)
            valid = field->validate() && valid;
    }
    // Checks run after every field. Like the fields, each check still runs once the form has
    // already failed.
    for (const auto& check : std::as_const(m_checks))
        valid = check() && valid;
    return valid;
}
