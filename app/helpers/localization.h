#pragma once

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTranslator>

// Translates the screens' keys into the current language (Portuguese of Brazil
// or English of the United States) and remembers the user's choice.
class Localization : public QObject
{
    Q_OBJECT
public:
    static Localization& instance();

    static QStringList supportedLocales(); // {"en_US", "pt_BR"}
    static QString fallbackLocale();       // "pt_BR"
    static QString preferenceKey();        // where the choice is saved

    // The saved choice, else the system locale when supported, else the fallback.
    static QString resolveStartLocale(const QString& saved, const QString& system);

    // Reads the saved choice and loads its translations; throws when a translation file is missing.
    void initialize();
    // Makes a supported locale current, saves the choice and tells every screen.
    void setLocale(const QString& name);

    QString localeName() const { return m_localeName; }
    QLocale locale() const { return QLocale(m_localeName); }
    bool isInitialized() const { return !m_localeName.isEmpty(); }
    QString text(const QString& key) const;

signals:
    void localeChanged();

private:
    static QHash<QString, QString> loadFile(const QString& localeName);
    // Qt's own texts (file dialogs, standard buttons) in the same language.
    void installQtTranslations(const QString& localeName);

    QString m_localeName;
    QHash<QString, QString> m_texts;
    QTranslator* m_qtTranslator = nullptr; // a child of this object
};

// The text of a key in the current language; a key missing from the translations shows itself.
inline QString i18n(const QString& key)
{
    return Localization::instance().text(key);
}
