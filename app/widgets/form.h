#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class LabeledField;
class QWidget;

// The fields of one form, validated together: every field shows its own error,
// and validate() is true only when all of them pass.
class Form : public QObject
{
    Q_OBJECT
public:
    explicit Form(QObject* parent = nullptr);

    void addField(LabeledField* field);
    // Every field inside `root`, in the order they were created.
    void addFieldsUnder(QWidget* root);
    // Any other control that validates itself (a drop-down, a picture): true when it passes.
    void addCheck(std::function<bool()> check);

    bool validate();

private:
    QList<QPointer<LabeledField>> m_fields;
    QList<std::function<bool()>> m_checks;
};
