#include "city_list.h"

#include <QCollator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

struct City
{
    qint64 id;
    QString name;
};

} // namespace

const CityList& CityList::builtIn()
{
    static const CityList list = [] {
        QFile file(QStringLiteral(":/vorak-server/municipios.csv"));
        QString error;
        std::optional<CityList> read;
        if (file.open(QIODevice::ReadOnly))
            read = fromCsv(file.readAll(), error);
        else
            error = file.errorString();
        if (!read) {
            qWarning("The built-in city list could not be read: %s", qPrintable(error));
            return CityList();
        }
        return *read;
    }();
    return list;
}

std::optional<CityList> CityList::fromCsv(const QByteArray& csv, QString& error)
{
    static const QRegularExpression codePattern(QStringLiteral("^[A-Z]{2}$"));
    QHash<QString, QList<City>> byState;
    QHash<QString, qint64> stateNumbers;
    const QList<QByteArray> lines = csv.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i)).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(','));
        bool isNumber = false;
        const qint64 id = fields.value(0).toLongLong(&isNumber);
        if (fields.size() != 3 || !isNumber || id < 1000000 || id > 9999999 ||
            !codePattern.match(fields.at(1)).hasMatch() || fields.at(2).isEmpty()) {
            error = QStringLiteral("line %1 is not \"id,uf,nome\"").arg(i + 1);
            return std::nullopt;
        }
        // Every id of a state starts with the state's IBGE number.
        const qint64 stateNumber = id / 100000;
        if (stateNumbers.value(fields.at(1), stateNumber) != stateNumber) {
            error = QStringLiteral("line %1 has an id of another state").arg(i + 1);
            return std::nullopt;
        }
        stateNumbers.insert(fields.at(1), stateNumber);
        byState[fields.at(1)].append(City{id, fields.at(2)});
    }

    // The service orders by name as a Portuguese reader would: "Águas" among the "Ag".
    QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
    CityList list;
    for (auto it = byState.begin(); it != byState.end(); ++it) {
        QList<City>& cities = it.value();
        std::sort(cities.begin(), cities.end(), [&collator](const City& a, const City& b) {
            const int order = collator.compare(a.name, b.name);
            return order != 0 ? order < 0 : a.id < b.id;
        });
        QJsonArray array;
        for (const City& city : cities)
            array.append(QJsonObject{{QStringLiteral("id"), city.id}, {QStringLiteral("nome"), city.name}});
        const QByteArray answer = QJsonDocument(array).toJson(QJsonDocument::Compact);
        list.m_answers.insert(it.key(), answer);
        list.m_answers.insert(QString::number(stateNumbers.value(it.key())), answer);
        list.m_count += cities.size();
    }
    return list;
}

QByteArray CityList::answer(const QString& state) const
{
    return m_answers.value(state.trimmed().toUpper(), QByteArrayLiteral("[]"));
}
