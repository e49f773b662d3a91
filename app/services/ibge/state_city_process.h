#pragma once

#include "models/municipio.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The Brazilian states (and the Federal District) the store profile offers,
// the cities of a state from the IBGE locality service, and the text form
// used to match typed text against city names.
class StateCityProcess
{
public:
    // State names in the order the screen shows them.
    static const QStringList& allStates();
    // State name -> two-letter code.
    static const QHash<QString, QString>& stateAbbreviations();
    // Two-letter code -> state name; the exact inverse of stateAbbreviations().
    static const QHash<QString, QString>& stateAbbreviationsMap();

    // The state's cities in the service's order; nothing on any failure
    // (status other than 200, transport error, a body that is not an array of
    // cities). Never throws.
    static QCoro::Task<std::optional<QList<Municipio>>> cityByState(QString code);

    // Without diacritics ("São" -> "Sao"), in lower case, trimmed.
    static QString normalizeSearch(const QString& text);
};
