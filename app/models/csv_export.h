#pragma once

#include "models/contact_form.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class ContactFields;
class Knife;

// Spreadsheet files of the records: UTF-8 with a byte-order mark, a header
// row in the current language, ";" between cells in Portuguese and "," in
// English, numbers and dates plain so a spreadsheet can sum and sort them.
// A cell that a spreadsheet would read as a formula is written as text.
namespace CsvExport {

// The cell separator and the decimal mark of a language ("pt_BR" -> ';' and ',').
struct Format
{
    QChar separator;
    QChar decimalMark;
    static Format forLocale(const QString& localeName);
};

// One cell, neutralised and quoted as needed.
QString cell(const QString& text, const Format& format);
// A money or rate value with two decimals and no grouping; empty for none.
QString number(const std::optional<double>& value, const Format& format);

// Writes the file whole or not at all; false (with a log line) when it could not.
bool writeFile(const QString& path, const QByteArray& bytes);

QByteArray knives(const QList<std::shared_ptr<Knife>>& knives, const Format& format);
QByteArray contacts(const QList<std::shared_ptr<ContactFields>>& contacts, ContactForm::Twin twin,
                    const Format& format);

} // namespace CsvExport
