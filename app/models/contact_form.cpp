#include "models/contact_form.h"

#include "helpers/localization.h"
#include "helpers/string_validators.h"

const QString ContactForm::cpf = QStringLiteral("CPF");
const QString ContactForm::cnpj = QStringLiteral("CNPJ");
const QString ContactForm::cpfMask = QStringLiteral("###.###.###-##");
const QString ContactForm::cnpjMask = QStringLiteral("##.###.###/####-##");

namespace {

using Field = ContactForm::Field;

// Where each input lives in a record.
std::optional<QString> ContactFields::*member(Field field)
{
    switch (field) {
    case Field::FirstName:
        return &ContactFields::firstName;
    case Field::LastName:
        return &ContactFields::lastName;
    case Field::DocumentNumber:
        return &ContactFields::documentNumber;
    case Field::StateRegistration:
        return &ContactFields::stateRegistration;
    case Field::Email:
        return &ContactFields::email;
    case Field::Website:
        return &ContactFields::website;
    case Field::Facebook:
        return &ContactFields::facebook;
    case Field::Instagram:
        return &ContactFields::instagram;
    case Field::Phone:
        return &ContactFields::phone;
    case Field::Mobile:
        return &ContactFields::mobile;
    case Field::PostalCode:
        return &ContactFields::postalCode;
    case Field::Street:
        return &ContactFields::street;
    case Field::Number:
        return &ContactFields::number;
    case Field::Neighborhood:
        return &ContactFields::neighborhood;
    case Field::Complement:
        return &ContactFields::complement;
    case Field::City:
        return &ContactFields::city;
    case Field::State:
        return &ContactFields::state;
    case Field::Country:
        return &ContactFields::country;
    case Field::Notes:
        return &ContactFields::notes;
    }
    return nullptr;
}

struct Rule
{
    int minLength; // shorter fails; 0: no length rule
    bool required; // an empty text fails too
    bool email;    // a non-empty text must be an address
    const char* messageKey;
};

std::optional<Rule> ruleOf(Field field)
{
    switch (field) {
    case Field::FirstName:
        return Rule{3, true, false, "requiredFirstName"};
    case Field::LastName:
        return Rule{3, true, false, "requiredLastName"};
    case Field::StateRegistration:
        return Rule{8, false, false, "requiredRGIE"};
    case Field::Email:
        return Rule{0, false, true, "requiredEmail"};
    case Field::Website:
        return Rule{6, false, false, "requiredSite"};
    case Field::Facebook:
        return Rule{3, false, false, "requiredFacebook"};
    case Field::Instagram:
        return Rule{3, false, false, "requiredInstagram"};
    case Field::Phone:
        return Rule{3, false, false, "requiredPhone"};
    case Field::Mobile:
        return Rule{3, false, false, "requiredCellPhone"};
    case Field::PostalCode:
        return Rule{3, false, false, "requiredZipCode"};
    case Field::Street:
        return Rule{3, false, false, "requiredStreet"};
    case Field::Neighborhood:
        return Rule{3, false, false, "requiredDistrict"};
    case Field::Complement:
        return Rule{3, false, false, "requiredAddressLine2"};
    case Field::City:
        return Rule{3, false, false, "requiredCity"};
    case Field::Country:
        return Rule{3, false, false, "requiredCountry"};
    case Field::Notes:
        return Rule{3, false, false, "requiredNote"};
    case Field::DocumentNumber: // its own check
    case Field::Number:
    case Field::State:
        break;
    }
    return std::nullopt;
}

QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

bool allSame(const QString& digits)
{
    return digits.count(digits.front()) == digits.size();
}

// The modulo-11 check digit over `digits` with the weights given.
int checkDigit(const QString& digits, const QList<int>& weights)
{
    int sum = 0;
    for (qsizetype i = 0; i < weights.size(); ++i)
        sum += digits.at(i).digitValue() * weights.at(i);
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

} // namespace

QList<ContactForm::FieldLayout> ContactForm::fields(Twin twin)
{
    const QString none;
    const auto layout = [&](Field f, const char* label, const QString& mask = QString(),
                            InputKind kind = InputKind::Text, const char* hint = nullptr) {
        const QString labelKey = QString::fromLatin1(label);
        return FieldLayout{f, labelKey, hint ? QString::fromLatin1(hint) : labelKey, mask, kind};
    };
    return {
        layout(Field::FirstName, "firstName"),
        layout(Field::LastName, "lastName"),
        layout(Field::DocumentNumber, "document", cpfMask, InputKind::Digits),
        layout(Field::StateRegistration, twin == Twin::Client ? "RG/IE" : "rgie", QStringLiteral("##########"),
               InputKind::Digits),
        layout(Field::Email, "email", none, InputKind::Email),
        layout(Field::Website, "site"),
        layout(Field::Facebook, "facebook"),
        layout(Field::Instagram, "instagram"),
        layout(Field::Phone, "phone", QStringLiteral("(##) ####-####"), InputKind::Phone),
        layout(Field::Mobile, "cellphone", QStringLiteral("(##) #####-####"), InputKind::Phone),
        layout(Field::PostalCode, "zipCode", QStringLiteral("#####-###"), InputKind::Digits),
        layout(Field::Street, "street"),
        layout(Field::Number, "number", none, InputKind::Digits),
        layout(Field::Neighborhood, "district"),
        layout(Field::Complement, "addressLine2", none, InputKind::Text, "optional"),
        layout(Field::City, "city"),
        layout(Field::State, "state"),
        layout(Field::Country, "country"),
        layout(Field::Notes, "notes", none, InputKind::MultiLine),
    };
}

QString ContactForm::fieldName(Field field)
{
    static const char* const names[] = {
        "firstName",  "lastName", "documentNumber", "stateRegistration", "email",  "website", "facebook",
        "instagram",  "phone",    "mobile",         "postalCode",        "street", "number",  "neighborhood",
        "complement", "city",     "state",          "country",           "notes",
    };
    return QString::fromLatin1(names[static_cast<int>(field)]);
}

ContactForm::FieldLayout ContactForm::documentLayout() const
{
    const bool cpfType = cpfInForce();
    const QString label = cpfType ? QStringLiteral("document") : QStringLiteral("legalDocument");
    return FieldLayout{Field::DocumentNumber, label, label, cpfType ? cpfMask : cnpjMask, InputKind::Digits};
}

void ContactForm::chooseDocumentType(const QString& type)
{
    m_documentType = type;
    m_texts.insert(Field::DocumentNumber, QString());
}

void ContactForm::fill(const ContactFields& record)
{
    for (const FieldLayout& layout : fields(Twin::Client))
        m_texts.insert(layout.field, (record.*member(layout.field)).value_or(QString()));
    m_documentType = record.documentType.value_or(cpf);
}

void ContactForm::writeTo(ContactFields& record) const
{
    record.documentType = m_documentType;
    for (const FieldLayout& layout : fields(Twin::Client))
        record.*member(layout.field) = text(layout.field);
}

std::optional<QString> ContactForm::validate(Field field) const
{
    const QString value = text(field);
    if (field == Field::DocumentNumber)
        return value.isEmpty() ? std::nullopt : checkDocument(value, cpfInForce());
    const std::optional<Rule> rule = ruleOf(field);
    if (!rule)
        return std::nullopt;
    if (value.isEmpty() && !rule->required)
        return std::nullopt;
    const bool fails = value.size() < rule->minLength || (rule->required && value.isEmpty()) ||
                       (rule->email && !StringValidators::isEmail(value));
    if (!fails)
        return std::nullopt;
    return i18n(QString::fromLatin1(rule->messageKey));
}

QHash<ContactForm::Field, QString> ContactForm::validateAll() const
{
    QHash<Field, QString> failures;
    for (const FieldLayout& layout : fields(Twin::Client)) {
        if (const std::optional<QString> message = validate(layout.field))
            failures.insert(layout.field, *message);
    }
    return failures;
}

bool ContactForm::isValidCpf(const QString& digits)
{
    if (digits.size() != 11 || digitsOf(digits) != digits || allSame(digits))
        return false;
    return checkDigit(digits, {10, 9, 8, 7, 6, 5, 4, 3, 2}) == digits.at(9).digitValue() &&
           checkDigit(digits, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}) == digits.at(10).digitValue();
}

bool ContactForm::isValidCnpj(const QString& digits)
{
    if (digits.size() != 14 || digitsOf(digits) != digits || allSame(digits))
        return false;
    return checkDigit(digits, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == digits.at(12).digitValue() &&
           checkDigit(digits, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == digits.at(13).digitValue();
}

std::optional<QString> ContactForm::checkDocument(const QString& input, bool cpfType)
{
    const QString digits = digitsOf(input);
    const qsizetype wanted = cpfType ? 11 : 14;
    QStringList failures;
    if (digits.size() < wanted)
        failures << QStringLiteral("Campo Inválido");
    if (digits.size() > wanted)
        failures << QStringLiteral("Campo Inválido");
    if (!(cpfType ? isValidCpf(digits) : isValidCnpj(digits)))
        failures << i18n(cpfType ? QStringLiteral("invalidDoc") : QStringLiteral("invalidDocJuridical"));
    if (digits.isEmpty())
        failures << i18n(QStringLiteral("required"));
    if (failures.isEmpty())
        return std::nullopt;
    return QLatin1Char('[') + failures.join(QStringLiteral(", ")) + QLatin1Char(']');
}
