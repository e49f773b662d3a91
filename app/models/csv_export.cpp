#include "models/csv_export.h"

#include "helpers/localization.h"
#include "helpers/logging.h"
#include "models/classification.h"
#include "models/contact_fields.h"
#include "models/knife.h"
#include "models/supplier.h"

#include <QSaveFile>

namespace CsvExport {

namespace {

QString text(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

QByteArray document(const QStringList& header, const QList<QStringList>& rows, const Format& format)
{
    QString out;
    const auto line = [&out, &format](const QStringList& cells) {
        QStringList written;
        written.reserve(cells.size());
        for (const QString& c : cells)
            written << cell(c, format);
        out += written.join(format.separator);
        out += QStringLiteral("\r\n");
    };
    line(header);
    for (const QStringList& row : rows)
        line(row);
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

} // namespace

Format Format::forLocale(const QString& localeName)
{
    if (localeName.startsWith(QLatin1String("pt")))
        return {QLatin1Char(';'), QLatin1Char(',')};
    return {QLatin1Char(','), QLatin1Char('.')};
}

QString cell(const QString& value, const Format& format)
{
    QString written = value;
    // "=SUM(…)", "+1", "-1+2", "@cmd": a spreadsheet would run them.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!written.isEmpty() && formulaStarts.contains(written.front()))
        written.prepend(QLatin1Char('\''));
    const bool quoted = written.contains(format.separator) || written.contains(QLatin1Char('"')) ||
                        written.contains(QLatin1Char('\n')) || written.contains(QLatin1Char('\r'));
    if (!quoted)
        return written;
    written.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + written + QLatin1Char('"');
}

QString number(const std::optional<double>& value, const Format& format)
{
    if (!value)
        return QString();
    QString plain = QString::number(*value, 'f', 2);
    plain.replace(QLatin1Char('.'), format.decimalMark);
    return plain;
}

QByteArray knives(const QList<std::shared_ptr<Knife>>& knives, const Format& format)
{
    const char* const keys[] = {"knifeCode",
                                "model",
                                "classification",
                                "supplier",
                                "insertSteel",
                                "typeConstruction",
                                "totalLength",
                                "bladeLength",
                                "bladeWidth",
                                "backThickness",
                                "handleMaterial",
                                "sheathType",
                                "cuttersName",
                                "purchaseDate",
                                "purchaseAmountInReais",
                                "dollarRateOnTheDayOfPurchase",
                                "purchaseInDollars",
                                "status",
                                "sellingPrice",
                                "csvPublished",
                                "notes",
                                "csvPhotos"};
    QStringList header;
    for (const char* key : keys)
        header << i18n(QString::fromLatin1(key));
    QList<QStringList> rows;
    rows.reserve(knives.size());
    for (const auto& knife : knives) {
        if (!knife)
            continue;
        const Knife& k = *knife;
        QString supplier;
        if (k.supplier)
            supplier = (text(k.supplier->firstName) + QLatin1Char(' ') + text(k.supplier->lastName)).trimmed();
        const QString status = text(k.status);
        rows << QStringList{
            text(k.knifeCode), text(k.model), k.classification ? text(k.classification->name) : QString(), supplier,
            text(k.steelType), text(k.constructionType), text(k.totalLength), text(k.bladeLength), text(k.bladeWidth),
            text(k.spineThickness), text(k.handleMaterial), text(k.sheath), text(k.knifeMakerName),
            // Stored as yyyy-MM-dd, which every spreadsheet reads as a date.
            text(k.purchaseDate).left(10), number(k.purchaseValueBRL, format), number(k.usdExchangeRate, format),
            number(k.purchaseValueUSD, format), status.isEmpty() ? QString() : i18n(status),
            number(k.sellingPrice, format), i18n(k.isPublic ? QStringLiteral("yes") : QStringLiteral("no")),
            text(k.notes), k.photos.value_or(QStringList()).join(QLatin1Char(' '))};
    }
    return document(header, rows, format);
}

QByteArray contacts(const QList<std::shared_ptr<ContactFields>>& contacts, ContactForm::Twin twin, const Format& format)
{
    const QList<ContactForm::FieldLayout> layouts = ContactForm::fields(twin);
    QStringList header;
    for (const ContactForm::FieldLayout& layout : layouts)
        header << i18n(layout.labelKey);
    header << i18n(QStringLiteral("csvPhotos"));
    QList<QStringList> rows;
    rows.reserve(contacts.size());
    for (const auto& contact : contacts) {
        if (!contact)
            continue;
        ContactForm form;
        form.fill(*contact);
        QStringList row;
        for (const ContactForm::FieldLayout& layout : layouts)
            row << form.text(layout.field);
        row << text(contact->photo);
        rows << row;
    }
    return document(header, rows, format);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!saved)
        qCWarning(lcApp) << "The spreadsheet could not be written to" << path << file.errorString();
    return saved;
}

} // namespace CsvExport
