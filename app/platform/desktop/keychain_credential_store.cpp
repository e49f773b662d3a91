#include "platform/desktop/keychain_credential_store.h"

#include "helpers/completion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

struct JobOutcome
{
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// A keychain daemon that never answers counts as no keychain.
constexpr auto kKeychainDeadline = 10s;

// Runs a keychain job to its end. The job deletes itself once finished.
QCoro::Task<JobOutcome> run(QKeychain::Job* job)
{
    job->setInsecureFallback(false); // never QtKeychain's own plain-text store
    auto done = std::make_shared<Completion>();
    // Connected before start(): a job without a backend can finish inside it.
    QObject::connect(job, &QKeychain::Job::finished, done.get(), [d = done.get()](QKeychain::Job* finished) {
        JobOutcome outcome{finished->error(), {}};
        if (auto* reading = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
            outcome.text = reading->textData();
        d->complete(outcome);
    });
    QTimer::singleShot(kKeychainDeadline, done.get(), [d = done.get()] { d->complete(JobOutcome{}); });
    job->start();
    const std::any outcome = co_await done->wait();
    co_return std::any_cast<JobOutcome>(outcome);
}

QJsonObject loadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service, QString fallbackFile)
    : m_service(std::move(service)), m_fallbackFile(std::move(fallbackFile))
{
}

QString KeychainCredentialStore::defaultFallbackFile()
{
    // The file the desktop build used before the keychain, so earlier sign-ins carry over.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/credentials.json");
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key)
{
    // An entry in the file means the last write could not reach the keychain, so it is the newer one.
    if (std::optional<QString> inFile = readFile(key))
        co_return inFile;
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = co_await run(job);
    if (outcome.error != QKeychain::NoError)
        co_return std::nullopt;
    co_return outcome.text;
}

QCoro::Task<bool> KeychainCredentialStore::write(QString key, QString secret)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    const JobOutcome outcome = co_await run(job);
    if (outcome.error == QKeychain::NoError) {
        // No copy left behind in the file once the keychain holds it.
        if (readFile(key))
            writeFile(key, std::nullopt);
        co_return true;
    }
    co_return writeFile(key, secret);
}

QCoro::Task<> KeychainCredentialStore::remove(QString key)
{
    if (readFile(key))
        writeFile(key, std::nullopt);
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    co_await run(job);
}

std::optional<QString> KeychainCredentialStore::readFile(const QString& key) const
{
    const QJsonObject all = loadFile(m_fallbackFile);
    if (!all.contains(key))
        return std::nullopt;
    return all.value(key).toString();
}

bool KeychainCredentialStore::writeFile(const QString& key, const std::optional<QString>& secret) const
{
    QJsonObject all = loadFile(m_fallbackFile);
    if (secret)
        all.insert(key, *secret);
    else
        all.remove(key);
    QDir().mkpath(QFileInfo(m_fallbackFile).absolutePath());
    QSaveFile file(m_fallbackFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Readable by the user alone, before anything secret is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
    return file.commit();
}

void registerKeychainCredentialStore(PluginRegistrar& registrar)
{
    registrar.registry().provide<CredentialStore>(std::make_shared<KeychainCredentialStore>());
}
