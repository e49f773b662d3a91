/*
 * Shared helpers for the API handlers: canned error replies, parsing a body into a JSON object,
 * reading an identifier member, converting photo name lists to and from their stored JSON text,
 * and deriving a public code. Parsers that fail return std::nullopt and leave the reply in
 * refusal, so the caller can return it as it is.
 */
#include "api_parts.h"

#include "records.h"
#include "text_rules.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ApiParts {

// Wraps a reply that is already built in a finished task.
QCoro::Task<HttpReply> ready(HttpReply reply)
{
    co_return reply;
}

HttpReply badRequest(const QString& why)
{
    return HttpReply::message(400, why);
}

HttpReply forbidden()
{
    return HttpReply::message(403, QStringLiteral("Not allowed"));
}

HttpReply shuttingDown()
{
    return HttpReply::message(503, QStringLiteral("Shutting down"));
}

HttpReply notFound(const QString& what)
{
    return HttpReply::message(404, what);
}

std::optional<QJsonObject> bodyObject(const QByteArray& bytes, HttpReply& refusal)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        refusal = badRequest(QStringLiteral("Malformed JSON: ") + error.errorString());
        return std::nullopt;
    }
    if (!document.isObject()) {
        refusal = badRequest(QStringLiteral("The body must be a JSON object"));
        return std::nullopt;
    }
    return document.object();
}

std::optional<QString> idMember(const QJsonObject& body, const char* key, HttpReply& refusal)
{
    const QJsonValue value = body.value(QLatin1String(key));
    // Non-text values and text that TextRules::isObjectId rejects get the same 400.
    if (!value.isString() || !TextRules::isObjectId(value.toString())) {
        refusal = badRequest(QStringLiteral("\"%1\" must be an identifier").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return value.toString();
}

QStringList nameList(const QVariant& stored)
{
    QStringList names;
    // Text that is not a JSON array gives an empty list, and non-text elements give empty names.
    for (const QJsonValue& value : QJsonDocument::fromJson(stored.toString().toUtf8()).array())
        names << value.toString();
    return names;
}

QString nameListText(const QStringList& names)
{
    // Compact JSON such as ["a","b"], the form nameList reads back.
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
}

QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

bool isUrl(const QString& value)
{
    // Only the scheme prefix is checked, and it is case-sensitive.
    return value.startsWith(QLatin1String("http://")) || value.startsWith(QLatin1String("https://"));
}

QVariant publicCode(const QString& knifeCode, const QString& publicSlug)
{
    // The slugified knife code wins; the slug is used only when that is empty, and null is stored
    // when both are empty.
    QString code = TextRules::slugify(knifeCode);
    if (code.isEmpty())
        code = TextRules::slugify(publicSlug);
    return code.isEmpty() ? Records::nullOf(Records::Kind::Text) : QVariant(code);
}

} // namespace ApiParts
