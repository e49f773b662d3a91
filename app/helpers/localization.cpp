/*
 * Keeps the current locale's translation table and a Qt translator for the same language.
 * initialize must run first: it picks the start locale from the saved preference and the system
 * locale, loads the JSON table and installs Qt's translations. setLocale repeats those steps for a
 * later choice and emits localeChanged so screens refresh.
 */
#include "helpers/localization.h"

#include "platform/platform_locale.h"
#include "platform/platform_registry.h"
#include "platform/preferences_store.h"
#include "utils/assets.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>

#include <stdexcept>

Localization& Localization::instance()
{
    static Localization localization;
    return localization;
}

QStringList Localization::supportedLocales()
{
    return {QStringLiteral("en_US"), QStringLiteral("pt_BR")};
}

QString Localization::fallbackLocale()
{
    return QStringLiteral("pt_BR");
}

QString Localization::preferenceKey()
{
    return QStringLiteral("locale");
}

QString Localization::resolveStartLocale(const QString& saved, const QString& system)
{
    const QStringList supported = supportedLocales();
    if (supported.contains(saved))
        return saved;
    // A system locale written as "pt-BR" becomes "pt_BR" before matching.
    const QString normalized = QString(system).replace(QLatin1Char('-'), QLatin1Char('_'));
    if (supported.contains(normalized))
        return normalized;
    // Same language, other country (pt_PT, en_GB): the supported variant reads better than the fallback.
    const QString language = normalized.section(QLatin1Char('_'), 0, 0);
    for (const QString& candidate : supported) {
        // Worked: "en-GB" becomes "en_GB", whose language "en" matches "en_US".
        if (!language.isEmpty() && candidate.section(QLatin1Char('_'), 0, 0) == language)
            return candidate;
    }
    return fallbackLocale();
}

QHash<QString, QString> Localization::loadFile(const QString& localeName)
{
    // File names use a hyphen: "pt_BR" reads translations/pt-BR.json.
    const QString fileName = QStringLiteral("translations/%1.json").arg(QString(localeName).replace('_', '-'));
    const auto bytes = Assets::read(fileName);
    if (!bytes)
        throw std::runtime_error(("Translation file not found: " + Assets::path(fileName)).toStdString());
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (!doc.isObject())
        throw std::runtime_error(
            ("Translation file is not a JSON object: " + fileName + " (" + error.errorString() + ")").toStdString());
    QHash<QString, QString> texts;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        texts.insert(it.key(), it.value().toString());
    return texts;
}

void Localization::initialize()
{
    const QString saved = facility<PreferencesStore>().value(preferenceKey()).toString();
    const QString system = facility<PlatformLocale>().systemLocale();
    const QString start = resolveStartLocale(saved, system);
    // The table is loaded before m_localeName is set, so a throwing loadFile leaves isInitialized
    // false.
    m_texts = loadFile(start);
    m_localeName = start;
    installQtTranslations(start);
}

void Localization::setLocale(const QString& name)
{
    if (!supportedLocales().contains(name))
        return;
    // The choice is saved even when it is already current; only the reload and the signal are
    // skipped then.
    facility<PreferencesStore>().setValue(preferenceKey(), name);
    if (name == m_localeName)
        return;
    // A missing file throws here and leaves the previous table and name in place.
    m_texts = loadFile(name);
    m_localeName = name;
    installQtTranslations(name);
    emit localeChanged();
}

void Localization::installQtTranslations(const QString& localeName)
{
    // The previous translator is removed and deleted before a new one is made, so at most one of
    // ours stays installed.
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator);
        delete m_qtTranslator;
        m_qtTranslator = nullptr;
    }
    // Qt's texts are written in English.
    if (localeName.startsWith(QLatin1String("en")))
        return;
    auto* translator = new QTranslator(this);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // On failure Qt's own texts stay in English and only a warning is written.
    if (!translator->load(QLocale(localeName), QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        qWarning().noquote() << "Qt's translations for" << localeName << "were not found in" << folder;
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    m_qtTranslator = translator;
}

QString Localization::text(const QString& key) const
{
    return m_texts.value(key, key);
}
