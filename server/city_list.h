#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// Brazil's municipalities by state, answered the way the IBGE locality service
// answers a state's municipalities: a JSON array of {"id", "nome"} in name
// order. Lets a client without access to that service still offer city names.
class CityList
{
public:
    // The list built into the server, read once on first use.
    static const CityList& builtIn();

    // Reads "id,uf,nome" lines after a header line: the 7-digit IBGE id, the
    // state's two-letter code and the name. Nothing on a malformed line.
    static std::optional<CityList> fromCsv(const QByteArray& csv, QString& error);

    // The answer for a state named by its two-letter code (any case) or its
    // IBGE number; an unknown state gets an empty array, as from the service.
    QByteArray answer(const QString& state) const;

    qsizetype size() const { return m_count; }

private:
    QHash<QString, QByteArray> m_answers; // by upper-case code and by IBGE number
    qsizetype m_count = 0;
};
