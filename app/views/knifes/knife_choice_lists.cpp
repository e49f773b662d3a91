/*
 * Fills the knife editor's three combo boxes from a KnifeForm, each time clearing and rebuilding
 * the whole list under a QSignalBlocker, so the refill emits no index-change signals to whatever
 * listens on the box. Supplier and classification rows are picked by matching shared pointers
 * against the form's selection, and with no match the index stays -1 and the placeholder text
 * shows. The supplier list always ends with an extra add-supplier row, and status rows carry their
 * code as item data.
 */
#include "views/knifes/knife_choice_lists.h"

#include "helpers/localization.h"
#include "models/classification.h"
#include "models/knife_form.h"
#include "models/supplier.h"
#include "utils/colors.h"
#include "views/knifes/knife_glyphs.h"
#include "widgets/theme.h"

#include <QComboBox>

#include <algorithm>

namespace {

QString supplierName(const Supplier& supplier)
{
    // A missing first or last name counts as empty, so a supplier with only a first name shows
    // that name followed by a space.
    return supplier.firstName.value_or(QString()) + QLatin1Char(' ') + supplier.lastName.value_or(QString());
}

} // namespace

void showSupplierChoices(QComboBox* combo, const KnifeForm& form)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    int selected = -1;
    const auto suppliers = form.suppliers();
    for (int i = 0; i < suppliers.size(); ++i) {
        const auto& supplier = suppliers.at(i);
        combo->addItem(supplier ? supplierName(*supplier) : QString());
        // The match is by pointer identity, not by content, so the selected supplier must be the
        // same shared object held in the list; a null entry adds a blank row and never matches.
        if (supplier && supplier == form.selectedSupplier())
            selected = i;
    }
    // Appended after every supplier, so this row's index always equals suppliers.size(); with
    // three suppliers it sits at index 3.
    combo->addItem(theme::materialIcon(knifeglyph::add, colors::primaryColor, 18), i18n(QStringLiteral("supplierAdd")));
    combo->setPlaceholderText(i18n(QStringLiteral("supplierSelect")));
    // With no match, -1 leaves no current item and the placeholder shows instead of the first
    // supplier.
    combo->setCurrentIndex(selected);
}

void showStatusChoices(QComboBox* combo, const KnifeForm& form)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    const QStringList codes = form.statusCodes();
    for (const QString& code : codes)
        combo->addItem(i18n(code), code);
    // indexOf answers -1 for a status missing from the codes, and max turns that into 0, so an
    // empty or unknown status shows the first code.
    combo->setCurrentIndex(std::max(0, int(codes.indexOf(form.status()))));
}

void showClassificationChoices(QComboBox* combo, const KnifeForm& form)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    int selected = -1;
    const auto classifications = form.classifications();
    for (int i = 0; i < classifications.size(); ++i) {
        const auto& classification = classifications.at(i);
        combo->addItem(classification ? classification->acronym.value_or(QString()) + QStringLiteral(" - ") +
                                            classification->name.value_or(QString())
                                      : QString());
        if (classification && classification == form.selectedClassification())
            selected = i;
    }
    combo->setPlaceholderText(i18n(QStringLiteral("selectAClassification")));
    combo->setCurrentIndex(selected);
}
