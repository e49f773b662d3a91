#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QStringView>

// JSON written as text straight into a buffer, for answers too long to build
// as a QJsonObject tree first. Every value is written exactly as QJsonDocument
// writes it in its compact form, so both kinds of answer read the same.
namespace JsonText {

void appendString(QByteArray& out, QStringView text);
void appendNumber(QByteArray& out, double value);
void appendInteger(QByteArray& out, qint64 value);
QByteArray compact(const QJsonObject& object);

} // namespace JsonText
