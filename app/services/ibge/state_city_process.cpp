#include "services/ibge/state_city_process.h"

#include "helpers/http_helper.h"
#include "helpers/logging.h"
#include "utils/deployment_settings.h"

#include <chrono>
#include <iterator>
#include <utility>

namespace {

struct State
{
    const char16_t* name;
    const char16_t* code;
};

constexpr State states[] = {
    {u"Acre", u"AC"},
    {u"Alagoas", u"AL"},
    {u"Amapá", u"AP"},
    {u"Amazonas", u"AM"},
    {u"Bahia", u"BA"},
    {u"Ceará", u"CE"},
    {u"Distrito Federal", u"DF"},
    {u"Espírito Santo", u"ES"},
    {u"Goiás", u"GO"},
    {u"Maranhão", u"MA"},
    {u"Mato Grosso", u"MT"},
    {u"Mato Grosso do Sul", u"MS"},
    {u"Minas Gerais", u"MG"},
    {u"Pará", u"PA"},
    {u"Paraíba", u"PB"},
    {u"Paraná", u"PR"},
    {u"Pernambuco", u"PE"},
    {u"Piauí", u"PI"},
    {u"Rio de Janeiro", u"RJ"},
    {u"Rio Grande do Norte", u"RN"},
    {u"Rio Grande do Sul", u"RS"},
    {u"Rondônia", u"RO"},
    {u"Roraima", u"RR"},
    {u"Santa Catarina", u"SC"},
    {u"São Paulo", u"SP"},
    {u"Sergipe", u"SE"},
    {u"Tocantins", u"TO"},
};

// A public service that stops answering must not leave the city list pending forever.
constexpr std::chrono::milliseconds cityRequestTimeout{30000};

} // namespace

const QStringList& StateCityProcess::allStates()
{
    static const QStringList names = [] {
        QStringList list;
        list.reserve(qsizetype(std::size(states)));
        for (const State& state : states)
            list << QString::fromUtf16(state.name);
        return list;
    }();
    return names;
}

const QHash<QString, QString>& StateCityProcess::stateAbbreviations()
{
    static const QHash<QString, QString> codes = [] {
        QHash<QString, QString> map;
        for (const State& state : states)
            map.insert(QString::fromUtf16(state.name), QString::fromUtf16(state.code));
        return map;
    }();
    return codes;
}

const QHash<QString, QString>& StateCityProcess::stateAbbreviationsMap()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> map;
        for (const State& state : states)
            map.insert(QString::fromUtf16(state.code), QString::fromUtf16(state.name));
        return map;
    }();
    return names;
}

QCoro::Task<std::optional<QList<Municipio>>> StateCityProcess::cityByState(QString code)
{
    try {
        const QString url = DeploymentSettings::current().ibgeBaseUrl + QStringLiteral("/api/v1/localidades/estados/") +
                            code + QStringLiteral("/municipios?orderBy=nome");
        // A raw call: this public service gets nothing of the backend's identity.
        const HttpHelper::RawReply reply = co_await HttpHelper::raw("GET", url, {}, {}, cityRequestTimeout);
        if (!reply.ok())
            co_return std::nullopt;
        const QByteArray& body = reply.body;
        const Json answer = Json::parse(body.cbegin(), body.cend());
        if (!answer.is_array())
            co_return std::nullopt;
        QList<Municipio> cities;
        cities.reserve(qsizetype(answer.size()));
        for (const Json& element : answer)
            cities << Municipio::fromJson(element);
        co_return cities;
    } catch (...) {
        // Unparsable JSON or a malformed city: the screen just offers no names.
        logCaught("StateCityProcess::cityByState");
        co_return std::nullopt;
    }
}

QString StateCityProcess::normalizeSearch(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString plain;
    plain.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (!c.isMark())
            plain += c;
    }
    return plain.toLower().trimmed();
}
