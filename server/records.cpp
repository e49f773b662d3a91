#include "records.h"

namespace Records {

const QList<Field>& knifeFields()
{
    static const QList<Field> fields{
        {"model", "model", Kind::Text},
        {"knifeCode", "knife_code", Kind::Text},
        {"steelType", "steel_type", Kind::Text},
        {"constructionType", "construction_type", Kind::Text},
        {"totalLength", "total_length", Kind::Text},
        {"bladeLength", "blade_length", Kind::Text},
        {"bladeWidth", "blade_width", Kind::Text},
        {"spineThickness", "spine_thickness", Kind::Text},
        {"handleMaterial", "handle_material", Kind::Text},
        {"sheath", "sheath", Kind::Text},
        {"knifeMakerName", "knife_maker_name", Kind::Text},
        {"purchaseDate", "purchase_date", Kind::Text},
        {"notes", "notes", Kind::Text},
        {"purchaseValueBRL", "purchase_value_brl", Kind::Number},
        {"usdExchangeRate", "usd_exchange_rate", Kind::Number},
        {"purchaseValueUSD", "purchase_value_usd", Kind::Number},
        {"status", "status", Kind::Text},
        {"sellingPrice", "selling_price", Kind::Number},
        {"isPublic", "is_public", Kind::Flag},
        {"publicTitle", "public_title", Kind::Text},
        {"publicDescription", "public_description", Kind::Text},
        {"publicSlug", "public_slug", Kind::Text},
        {"showPrice", "show_price", Kind::Flag},
        {"highlighted", "highlighted", Kind::Flag},
    };
    return fields;
}

const QList<Field>& publicationFields()
{
    static const QList<Field> fields{
        {"isPublic", "is_public", Kind::Flag},
        {"publicTitle", "public_title", Kind::Text},
        {"publicDescription", "public_description", Kind::Text},
        {"publicSlug", "public_slug", Kind::Text},
        {"showPrice", "show_price", Kind::Flag},
        {"highlighted", "highlighted", Kind::Flag},
    };
    return fields;
}

const QList<Field>& contactFields()
{
    static const QList<Field> fields{
        {"firstName", "first_name", Kind::Text},
        {"lastName", "last_name", Kind::Text},
        {"documentType", "document_type", Kind::Text},
        {"documentNumber", "document_number", Kind::Text},
        {"stateRegistration", "state_registration", Kind::Text},
        {"email", "email", Kind::Text},
        {"website", "website", Kind::Text},
        {"facebook", "facebook", Kind::Text},
        {"instagram", "instagram", Kind::Text},
        {"phone", "phone", Kind::Text},
        {"mobile", "mobile", Kind::Text},
        {"street", "street", Kind::Text},
        {"number", "street_number", Kind::Text},
        {"complement", "complement", Kind::Text},
        {"neighborhood", "neighborhood", Kind::Text},
        {"city", "city", Kind::Text},
        {"state", "state", Kind::Text},
        {"postalCode", "postal_code", Kind::Text},
        {"country", "country", Kind::Text},
        {"notes", "notes", Kind::Text},
    };
    return fields;
}

const QList<Field>& storeFields()
{
    static const QList<Field> fields{
        {"storeName", "store_name", Kind::Text},
        {"slug", "slug", Kind::Text},
        {"description", "description", Kind::Text},
        {"whatsapp", "whatsapp", Kind::Text},
        {"instagram", "instagram", Kind::Text},
        {"facebook", "facebook", Kind::Text},
        {"website", "website", Kind::Text},
        {"city", "city", Kind::Text},
        {"state", "state", Kind::Text},
        {"country", "country", Kind::Text},
        {"isActive", "is_active", Kind::Flag},
    };
    return fields;
}

QVariant nullOf(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return QVariant(QMetaType(QMetaType::QString));
    case Kind::Number:
        return QVariant(QMetaType(QMetaType::Double));
    case Kind::Flag:
        return QVariant(QMetaType(QMetaType::Int));
    }
    return {};
}

bool read(const QJsonObject& body, const QList<Field>& fields, QVariantMap& columns, QString& error)
{
    for (const Field& field : fields) {
        const auto it = body.constFind(QLatin1String(field.key));
        if (it == body.constEnd())
            continue;
        const QJsonValue value = *it;
        const QString column = QLatin1String(field.column);
        if (value.isNull()) {
            // An unset flag is false: flags are never null in storage.
            columns[column] = field.kind == Kind::Flag ? QVariant(0) : nullOf(field.kind);
            continue;
        }
        switch (field.kind) {
        case Kind::Text:
            if (!value.isString()) {
                error = QStringLiteral("\"%1\" must be a text").arg(QLatin1String(field.key));
                return false;
            }
            if (value.toString().size() > maxTextLength) {
                error = QStringLiteral("\"%1\" is too long").arg(QLatin1String(field.key));
                return false;
            }
            columns[column] = value.toString();
            break;
        case Kind::Number:
            if (!value.isDouble()) {
                error = QStringLiteral("\"%1\" must be a number").arg(QLatin1String(field.key));
                return false;
            }
            columns[column] = value.toDouble();
            break;
        case Kind::Flag:
            if (!value.isBool()) {
                error = QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(field.key));
                return false;
            }
            columns[column] = value.toBool() ? 1 : 0;
            break;
        }
    }
    return true;
}

QJsonValue toJson(const QVariant& value, Kind kind)
{
    if (kind == Kind::Flag)
        return value.toInt() != 0;
    if (value.isNull())
        return QJsonValue::Null;
    if (kind == Kind::Number)
        return value.toDouble();
    return value.toString();
}

QJsonObject objectId(const QString& id)
{
    return QJsonObject{{QStringLiteral("$oid"), id}};
}

QJsonValue date(const QVariant& iso)
{
    if (iso.isNull() || iso.toString().isEmpty())
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("$date"), iso.toString()}};
}

} // namespace Records
