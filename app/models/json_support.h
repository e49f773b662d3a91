#pragma once

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <string>

// JSON as it travels to and from the server: object keys keep the order in
// which they were written (request bodies have a fixed key order), and
// integers stay apart from reals.
using Json = nlohmann::ordered_json;

// A value of the wrong JSON type (or an unreadable identifier or date) in a
// server answer. It names the key and what was expected.
class JsonFormatError : public std::runtime_error
{
public:
    JsonFormatError(std::string key, std::string expected, std::string found)
        : std::runtime_error("FormatException: \"" + key + "\" must be " + expected + ", found " + found),
          m_key(std::move(key)), m_expected(std::move(expected))
    {
    }
    const std::string& key() const { return m_key; }
    const std::string& expected() const { return m_expected; }

private:
    std::string m_key;
    std::string m_expected;
};

// Reading helpers: a missing key and JSON null both give "absent"; any other
// type than the one asked for throws JsonFormatError naming the key.
namespace json {

// The member, or nullptr when missing or null. Throws when `object` is not an object.
const Json* member(const Json& object, const char* key);
// First spelling, else the second when the first is missing or null.
const Json* member(const Json& object, const char* key, const char* alternative);

std::optional<QString> optString(const Json& object, const char* key);
std::optional<QString> optString(const Json& object, const char* key, const char* alternative);
std::optional<double> optNumber(const Json& object, const char* key);
std::optional<double> optNumber(const Json& object, const char* key, const char* alternative);
std::optional<bool> optBool(const Json& object, const char* key);
std::optional<bool> optBool(const Json& object, const char* key, const char* alternative);
// An array of strings; absent when missing or null.
std::optional<QStringList> optStringList(const Json& object, const char* key);

// The value as a string/number/bool, or throws naming `key`.
QString asString(const Json& value, const char* key);
double asNumber(const Json& value, const char* key);
bool asBool(const Json& value, const char* key);
// Requires an object (throws naming `key` otherwise).
const Json& asObject(const Json& value, const char* key);
const Json& asArray(const Json& value, const char* key);

// The text form of any JSON value (a string without its quotes).
QString textOf(const Json& value);

// Writing helpers.
Json fromOpt(const std::optional<QString>& value);
Json fromOpt(const std::optional<double>& value);
Json fromOpt(const std::optional<bool>& value);
Json fromOpt(const std::optional<QStringList>& value);
inline Json fromString(const QString& value)
{
    return value.toStdString();
}

// Debugging text of optional values: "null" when absent.
QString debugText(const std::optional<QString>& value);
QString debugText(const std::optional<double>& value);
QString debugText(const std::optional<bool>& value);
QString debugText(const std::optional<QStringList>& value);

// The name of a JSON value's type, for error texts ("string", "number", ...).
std::string typeName(const Json& value);

} // namespace json
