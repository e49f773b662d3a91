#pragma once

#include "models/contact_fields.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The contact editors' form without its widgets: the text of every input,
// the document type in force, the rules of each field and the mapping from
// and to a client or supplier record. Both editors share it; the twins differ
// only in labels and where they go after saving.
class ContactForm
{
public:
    enum class Field {
        FirstName,
        LastName,
        DocumentNumber,
        StateRegistration,
        Email,
        Website,
        Facebook,
        Instagram,
        Phone,
        Mobile,
        PostalCode,
        Street,
        Number,
        Neighborhood,
        Complement,
        City,
        State,
        Country,
        Notes,
    };
    enum class InputKind { Text, Digits, Email, Phone, MultiLine };
    enum class Twin { Client, Supplier };

    // What an input of the form looks like: its label key, hint key, mask
    // ("#" a digit, anything else inserted) and the kind of keyboard input.
    struct FieldLayout
    {
        Field field;
        QString labelKey;
        QString hintKey;
        QString mask;
        InputKind kind;
    };

    static const QString cpf;  // "CPF"
    static const QString cnpj; // "CNPJ"
    static const QString cpfMask;
    static const QString cnpjMask;

    // Every field in the order of the form. The document number's label and
    // mask follow the type in force (see documentLayout).
    static QList<FieldLayout> fields(Twin twin);
    // The record's name of the field ("firstName", "postalCode"…).
    static QString fieldName(Field field);
    FieldLayout documentLayout() const;

    QString text(Field field) const { return m_texts.value(field); }
    void setText(Field field, const QString& text) { m_texts.insert(field, text); }

    // "CPF" at first; a record may bring any other text, even none.
    QString documentType() const { return m_documentType; }
    // CPF mask and check exactly when the type is "CPF"; CNPJ otherwise.
    bool cpfInForce() const { return m_documentType == cpf; }
    // Choosing a type clears the number: a CPF does not fit a CNPJ mask.
    void chooseDocumentType(const QString& type);

    // Fills the inputs from a stored record (missing values give empty inputs).
    void fill(const ContactFields& record);
    // Writes every input and the document type into the record; id, owner and
    // picture are the editor's to set.
    void writeTo(ContactFields& record) const;

    // The field's message, or nothing when its text passes.
    std::optional<QString> validate(Field field) const;
    // Every failing field with its message; empty when the form may be sent.
    QHash<Field, QString> validateAll() const;

    // Check-digit rules of the federal revenue (modulo 11, two digits); a
    // number of one repeated digit is invalid. Digits only.
    static bool isValidCpf(const QString& digits);
    static bool isValidCnpj(const QString& digits);
    // "[m1, m2]": the failures of a non-empty document input, or nothing.
    static std::optional<QString> checkDocument(const QString& input, bool cpfType);

private:
    QHash<Field, QString> m_texts;
    QString m_documentType = cpf;
};
