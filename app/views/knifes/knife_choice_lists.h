#pragma once

class KnifeForm;
class QComboBox;

// The knife editor's drop-downs, drawn from its form without signals: the
// suppliers then the add-supplier entry, the status choices, the classifications.
void showSupplierChoices(QComboBox* combo, const KnifeForm& form);
void showStatusChoices(QComboBox* combo, const KnifeForm& form);
void showClassificationChoices(QComboBox* combo, const KnifeForm& form);
