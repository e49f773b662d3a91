// Stand-ins for facilities whose registration failed: they answer "nothing here".
#include "platform/firebase_core.h"
#include "platform/paths.h"
#include "platform/preferences_store.h"
#include "platform/sqlite_access.h"

#include <QHash>

FirebaseCore& FirebaseCore::unavailable()
{
    struct None final : FirebaseCore
    {
        QCoro::Task<> initializeApp(FirebaseOptions) override { co_return; }
        std::optional<FirebaseOptions> options() const override { return std::nullopt; }
    };
    static None instance;
    return instance;
}

PreferencesStore& PreferencesStore::unavailable()
{
    // Keeps values for this run only, so choices still apply until the next start.
    struct InMemory final : PreferencesStore
    {
        QHash<QString, QVariant> values;
        QVariant value(const QString& key) const override { return values.value(key); }
        void setValue(const QString& key, const QVariant& value) override { values.insert(key, value); }
        void remove(const QString& key) override { values.remove(key); }
    };
    static InMemory instance;
    return instance;
}

SqliteAccess& SqliteAccess::unavailable()
{
    struct None final : SqliteAccess
    {
        QString databasesPath() const override { return {}; }
    };
    static None instance;
    return instance;
}

Paths& Paths::unavailable()
{
    struct None final : Paths
    {
        QString documentsPath() const override { return {}; }
        QString appDataPath() const override { return {}; }
    };
    static None instance;
    return instance;
}
