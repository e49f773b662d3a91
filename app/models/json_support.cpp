#include "models/json_support.h"

namespace json {

std::string typeName(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::object:
        return "object";
    case Json::value_t::array:
        return "array";
    case Json::value_t::string:
        return "string";
    case Json::value_t::boolean:
        return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "number";
    default:
        return "binary";
    }
}

const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        throw JsonFormatError(key, "inside an object", typeName(object));
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

const Json* member(const Json& object, const char* key, const char* alternative)
{
    if (const Json* first = member(object, key))
        return first;
    return member(object, alternative);
}

QString asString(const Json& value, const char* key)
{
    if (!value.is_string())
        throw JsonFormatError(key, "a string", typeName(value));
    return QString::fromStdString(value.get_ref<const std::string&>());
}

double asNumber(const Json& value, const char* key)
{
    if (!value.is_number())
        throw JsonFormatError(key, "a number", typeName(value));
    return value.get<double>();
}

bool asBool(const Json& value, const char* key)
{
    if (!value.is_boolean())
        throw JsonFormatError(key, "a boolean", typeName(value));
    return value.get<bool>();
}

const Json& asObject(const Json& value, const char* key)
{
    if (!value.is_object())
        throw JsonFormatError(key, "an object", typeName(value));
    return value;
}

const Json& asArray(const Json& value, const char* key)
{
    if (!value.is_array())
        throw JsonFormatError(key, "an array", typeName(value));
    return value;
}

std::optional<QString> optString(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return value ? std::optional(asString(*value, key)) : std::nullopt;
}

std::optional<QString> optString(const Json& object, const char* key, const char* alternative)
{
    if (const Json* value = member(object, key))
        return asString(*value, key);
    const Json* value = member(object, alternative);
    return value ? std::optional(asString(*value, alternative)) : std::nullopt;
}

std::optional<double> optNumber(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return value ? std::optional(asNumber(*value, key)) : std::nullopt;
}

std::optional<double> optNumber(const Json& object, const char* key, const char* alternative)
{
    if (const Json* value = member(object, key))
        return asNumber(*value, key);
    const Json* value = member(object, alternative);
    return value ? std::optional(asNumber(*value, alternative)) : std::nullopt;
}

std::optional<bool> optBool(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return value ? std::optional(asBool(*value, key)) : std::nullopt;
}

std::optional<bool> optBool(const Json& object, const char* key, const char* alternative)
{
    if (const Json* value = member(object, key))
        return asBool(*value, key);
    const Json* value = member(object, alternative);
    return value ? std::optional(asBool(*value, alternative)) : std::nullopt;
}

std::optional<QStringList> optStringList(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    QStringList list;
    for (const Json& element : asArray(*value, key))
        list << asString(element, key);
    return list;
}

QString textOf(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    return QString::fromStdString(value.dump());
}

Json fromOpt(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

Json fromOpt(const std::optional<double>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json fromOpt(const std::optional<bool>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json fromOpt(const std::optional<QStringList>& value)
{
    if (!value)
        return nullptr;
    Json array = Json::array();
    for (const QString& item : *value)
        array.push_back(item.toStdString());
    return array;
}

QString debugText(const std::optional<QString>& value)
{
    return value ? *value : QStringLiteral("null");
}

QString debugText(const std::optional<double>& value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

QString debugText(const std::optional<bool>& value)
{
    return value ? (*value ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
}

QString debugText(const std::optional<QStringList>& value)
{
    return value ? QLatin1Char('[') + value->join(QStringLiteral(", ")) + QLatin1Char(']') : QStringLiteral("null");
}

} // namespace json
