// The application's own services against a real vorak-server, signed in to
// the sign-in emulator with a real account: knives with photos, publication
// and the public page, clients and suppliers, the store profile with slug
// check, logo and banner, the knife list PDF and the account requests by
// e-mail. Needs FIREBASE_AUTH_EMULATOR_HOST (scripts/test starts the emulator).

#include "folder_paths.h"
#include "coro_test.h"
#include "emulator_account.h"
#include "fake_facilities.h"
#include "memory_credential_store.h"
#include "server_process.h"

#include "helpers/http_helper.h"
#include "helpers/public_links.h"
#include "models/auth_users.h"
#include "models/classification.h"
#include "models/client.h"
#include "models/knife.h"
#include "models/store_profile.h"
#include "models/supplier.h"
#include "platform/credential_store.h"
#include "platform/paths.h"
#include "services/auth/firebase_auth_client.h"
#include "services/auth_user_service.h"
#include "services/catalog_config_service.h"
#include "services/classification_service.h"
#include "services/client_service.h"
#include "services/knife_service.h"
#include "services/pdf/pdf_service.h"
#include "services/store_profile_service.h"
#include "services/supplier_service.h"
#include "services/user_process.h"
#include "utils/deployment_settings.h"

#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Flattens each knife through Knife::toString, so that two fetched lists can be compared with one
// QCOMPARE, order included; an empty list gives an empty QStringList.
QStringList texts(const QList<std::shared_ptr<Knife>>& knives)
{
    QStringList forms;
    for (const auto& knife : knives)
        forms << knife->toString();
    return forms;
}

// Counts regular files at any depth below folder, leaving directories out, so the sign-out test
// can see whether the cache folder was emptied.
int filesUnder(const QString& folder)
{
    int count = 0;
    // next() sits in the loop's increment, so each entry is counted once and the iterator moves
    // past it.
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++count;
    return count;
}

// The identity on disk (inode) of the file the cache keeps an answer in; 0 if none.
// Writing the answer again makes a new file.
quint64 keptFileIdentity(QNetworkDiskCache& cache, const QUrl& url)
{
    // The search looks only at the *.d files of the cache directory, at any depth, and asks the
    // cache which URL each one holds, so the match is by URL and not by file name.
    for (QDirIterator it(cache.cacheDirectory(), {QStringLiteral("*.d")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        struct stat status
        {
        };
        // A file whose stat call fails is passed over instead of ending the search; st_ino is
        // compared by the caller before and after a request.
        if (cache.fileMetaData(path).url() == url && ::stat(QFile::encodeName(path).constData(), &status) == 0)
            return status.st_ino;
    }
    // The caller treats this 0 as a failure through QVERIFY.
    return 0;
}

} // namespace

// All slots run against one server process and one freshly signed-up account made in initTestCase.
// They share m_user and the server's data, so each slot removes what it creates. The sign-out slot
// comes last because Qt runs slots in declaration order.
class ServerEndToEndTest : public QObject
{
    Q_OBJECT

private:
    // Data folder handed to the server process.
    QTemporaryDir m_data;
    // Becomes the folder of the Paths object the application is given through m_paths.
    QTemporaryDir m_documents;
    ServerProcess m_server;
    FakePlatform m_platform;
    std::shared_ptr<FolderPaths> m_paths = std::make_shared<FolderPaths>();
    // Holds the signed-in session from sign-up until cleanupTestCase deletes the account.
    std::unique_ptr<FirebaseAuthClient> m_auth;
    QString m_email;
    // The server's record of the account, attached as owner to every knife, supplier and client
    // posted below.
    std::shared_ptr<AuthUsers> m_user;

private slots:
    void initTestCase()
    {
        VORAK_REQUIRE_TEST_STORE();
        // Skips the whole case, with the reason emulatorMissing gives, when the sign-in emulator
        // is not available.
        if (const auto missing = emulatorMissing())
            QSKIP(*missing);
        QVERIFY(m_data.isValid() && m_documents.isValid());
        // The access log shows what the server answered under the client's cache.
        QVERIFY(m_server.start(m_data.path(), {QStringLiteral("--access-log")}));
        // The application reads its backend address once, at first use.
        qputenv("VORAK_BACKEND_URL", m_server.baseUrl().toUtf8());
        // Checks that the address took effect: settings read before this point would keep another
        // address and miss this server.
        QCOMPARE(DeploymentSettings::current().backendBaseUrl, m_server.baseUrl());

        // Set before the registry hands the object out, so paths derived from it fall under the
        // temporary folder.
        m_paths->folder = m_documents.path();
        m_platform.registry.provide<Paths>(m_paths);
        // Credentials are kept in memory for the run.
        m_platform.registry.provide<CredentialStore>(std::make_shared<MemoryCredentialStore>());
        m_auth = signUpFreshAccount(QStringLiteral("e2e"), &m_email);
        QVERIFY(m_auth);
        // The first authenticated call; the checks below tie the answer to this account's e-mail
        // and uid.
        const auto envelope = await(AuthUserService::get());
        QVERIFY(envelope && envelope->authUser);
        m_user = *envelope->authUser;
        // The server id is expected to be exactly 24 characters long.
        QVERIFY(m_user->id && m_user->id->size() == 24);
        QCOMPARE(m_user->email, std::optional<QString>(m_email));
        QCOMPARE(m_user->uid, std::optional<QString>(m_auth->currentUser()->uid));
    }

    void cleanupTestCase()
    {
        // Deletes the emulator account only while a user is signed in; the last slot signs back in
        // so that this still holds.
        if (m_auth && m_auth->currentUser())
            (void)runTask(m_auth->deleteAccount());
        // Cleared only after deleteAccount has run.
        SignInSession::setCurrent(nullptr);
    }

    void knivesWithPhotosSuppliersAndPublication()
    {
        // A supplier to buy from; its POST answers the new record.
        auto supplier = std::make_shared<Supplier>();
        supplier->authUser = m_user;
        supplier->firstName = QStringLiteral("Ferraria");
        supplier->lastName = QStringLiteral("Souza");
        supplier->photo = jpegBase64(90, 90, Qt::darkBlue);
        const auto created = await(SupplierService::post(supplier));
        QVERIFY(created && created->supplier);
        const auto storedSupplier = *created->supplier;
        QVERIFY(storedSupplier->id);
        // The Base64 photo that was sent comes back as a URL on this server.
        QVERIFY(storedSupplier->photo && storedSupplier->photo->startsWith(m_server.baseUrl()));

        const auto classifications = await(ClassificationService::getClassification());
        // Index 1 is used below, so the list must not be short.
        QVERIFY(classifications.size() >= 3);

        auto knife = std::make_shared<Knife>();
        knife->authUser = m_user;
        knife->supplier = storedSupplier;
        knife->classification = classifications.at(1);
        knife->model = QStringLiteral("Bowie Sertaneja");
        knife->knifeCode = QStringLiteral("BW-07");
        knife->steelType = QStringLiteral("1070");
        knife->purchaseDate = QStringLiteral("2024-05-01");
        knife->purchaseValueBRL = 1500.0;
        knife->usdExchangeRate = 5.0;
        // The dollar value agrees with the other two fields: 1500 / 5.0 = 300.
        knife->purchaseValueUSD = 300.0;
        knife->status = QStringLiteral("inStock");
        knife->sellingPrice = 2400.0;
        knife->photos = QStringList{jpegBase64(120, 80, Qt::darkRed), jpegBase64(80, 120, Qt::darkGreen)};
        // Only success is checked here; the stored form is read back from the list.
        QVERIFY(await(KnifeService::post(knife)));

        auto knives = await(KnifeService::getKnifes(m_user));
        // A fresh account owns nothing else, so the list holds just this knife.
        QCOMPARE(knives.size(), 1);
        auto stored = knives.first();
        QVERIFY(stored->id);
        QCOMPARE(stored->model, knife->model);
        QCOMPARE(stored->purchaseValueBRL, std::optional<double>(1500.0));
        QVERIFY(stored->authUser && stored->authUser->id == m_user->id);
        QVERIFY(stored->supplier && stored->supplier->firstName == QStringLiteral("Ferraria"));
        QVERIFY(stored->classification && stored->classification->id == classifications.at(1)->id);
        // created is kept as a UTC timestamp text ending in Z.
        QVERIFY(stored->created && stored->created->endsWith(QLatin1Char('Z')));
        QCOMPARE(stored->photos->size(), 2);
        // Each photo URL is served.
        for (const QString& url : *stored->photos)
            QCOMPARE(httpCall("GET", url).status, 200);

        // The editor sends every photo again, as Base64; the old files go.
        const QStringList oldPhotos = *stored->photos;
        // A copy of the knife as first posted, so the unchanged fields go out again with the edit.
        auto edited = std::make_shared<Knife>(*knife);
        edited->id = stored->id;
        edited->model = QStringLiteral("Bowie Sertaneja II");
        edited->photos = QStringList{jpegBase64(100, 100, Qt::darkYellow)};
        QVERIFY(await(KnifeService::put(edited)));
        stored = await(KnifeService::getKnifes(m_user)).first();
        QCOMPARE(stored->model, std::optional<QString>(QStringLiteral("Bowie Sertaneja II")));
        QCOMPARE(stored->photos->size(), 1);
        // Each replaced file is gone, so its old URL answers 404.
        for (const QString& url : oldPhotos)
            QCOMPARE(httpCall("GET", url).status, 404);

        // A store to publish in, then the knife's public page.
        StoreProfile profile;
        profile.storeName = QStringLiteral("Cutelaria E2E");
        // The millisecond suffix keeps the slug unique across runs on the same server data.
        profile.slug = QStringLiteral("cutelaria-e2e-") + QString::number(QDateTime::currentMSecsSinceEpoch());
        profile.isActive = true;
        // A store profile has to exist, because the public link below is built from it.
        QVERIFY(await(StoreProfileService::create(profile)));
        stored->isPublic = true;
        stored->publicTitle = QStringLiteral("Bowie para o sertão");
        stored->showPrice = true;
        stored->highlighted = true;
        QVERIFY(await(KnifeService::publish(stored)));
        const QString base = await(CatalogConfigService::loadCatalogBaseUrl());
        QCOMPARE(base, m_server.baseUrl() + QStringLiteral("/catalog"));
        const auto store = await(StoreProfileService::getStoreProfile());
        QVERIFY(store);
        // knifeUrl answers an optional; the check below requires a link.
        const auto link = PublicLinks::knifeUrl(base, store.get(), *stored);
        QVERIFY(link);
        const HttpAnswer page = httpCall("GET", *link);
        QCOMPARE(page.status, 200);
        QVERIFY(QString::fromUtf8(page.body).contains(QStringLiteral("Bowie para o sertão")));
        // With showPrice set, 2400.0 appears in Brazilian notation: a dot for thousands and a
        // comma for decimals.
        QVERIFY(QString::fromUtf8(page.body).contains(QStringLiteral("2.400,00")));
        stored = await(KnifeService::getKnifes(m_user)).first();
        QVERIFY(stored->isPublic && stored->highlighted);
        // The single page load above counted one view.
        QCOMPARE(stored->viewsCount, 1);
        QVERIFY(stored->publishedAt);

        QVERIFY(await(KnifeService::unpublish(stored)));
        // Once unpublished, the same link answers 404.
        QCOMPARE(httpCall("GET", *link).status, 404);

        // The knife list PDF, without purchase prices.
        const auto pdf = await(PdfService::generatePdf({stored}, QStringLiteral("pt"), true), 60000);
        QVERIFY(pdf);
        QFile file(*pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Every PDF file begins with the bytes %PDF-.
        QVERIFY(file.readAll().startsWith("%PDF-"));
        QCOMPARE(QFileInfo(*pdf).fileName(), QStringLiteral("knifes_list.pdf"));

        // Deleting the knife as received (its owner from "auth_user").
        QVERIFY(await(KnifeService::delete_(stored)));
        QCOMPARE(await(KnifeService::getKnifes(m_user)).size(), 0);
        // The supplier is deleted only after the knife that referred to it.
        QVERIFY(await(SupplierService::delete_(storedSupplier)));
        QCOMPARE(await(SupplierService::getSuppliers(m_user)).size(), 0);
    }

    // The client keeps answers on disk and asks again with their tag: an
    // unchanged list costs the server a 304 and reads as before.
    void unchangedListsComeBackFromTheDiskCache()
    {
        // Two knives are posted, so the list compared below has more than one entry.
        for (const char* model : {"Guardada A", "Guardada B"}) {
            auto knife = std::make_shared<Knife>();
            knife->authUser = m_user;
            knife->model = QString::fromLatin1(model);
            knife->purchaseValueBRL = 99.5;
            QVERIFY(await(KnifeService::post(knife)));
        }
        (void)m_server.standardError();
        const auto first = await(KnifeService::getKnifes(m_user));
        // The application's shared HTTP client has to use a disk cache placed under this test's
        // cache path.
        auto* cache = qobject_cast<QNetworkDiskCache*>(HttpHelper::client().cache());
        QVERIFY(cache && cache->cacheDirectory().startsWith(m_paths->cachePath()));
        // The same URL the list request uses, /knifes/<id>, is the key under which the cache keeps
        // the answer.
        const QUrl listUrl(m_server.baseUrl() + QStringLiteral("/knifes/") + *m_user->id);
        const quint64 keptBefore = keptFileIdentity(*cache, listUrl);
        // A nonzero identity shows the first answer was written to disk.
        QVERIFY(keptBefore);
        // Kept as it came over the wire, compressed.
        const std::unique_ptr<QIODevice> kept(cache->data(listUrl));
        QVERIFY(kept && kept->read(2) == QByteArray("\x1f\x8b"));
        const auto second = await(KnifeService::getKnifes(m_user));
        // The 304 confirmed the kept answer: its file is read, not written again.
        QCOMPARE(keptFileIdentity(*cache, listUrl), keptBefore);
        QCOMPARE(first.size(), 2);
        // The same knives, in the same order, after the 304.
        QCOMPARE(texts(second), texts(first));
        const QByteArray list = "GET /knifes/" + m_user->id->toUtf8();
        QByteArray log = m_server.standardError();
        // The first fetch was answered 200 and the repeat 304 with an empty body, as written in
        // the access log.
        QVERIFY2(log.contains(list + " 200 ") && log.contains(list + " 304 0 bytes"), log.constData());
        QVERIFY(cache->metaData(listUrl).isValid());

        // A change is seen at the next visit.
        auto edited = std::make_shared<Knife>(*first.first());
        edited->model = QStringLiteral("Guardada A2");
        QVERIFY(await(KnifeService::put(edited)));
        const auto third = await(KnifeService::getKnifes(m_user));
        QCOMPARE(third.first()->model, edited->model);
        log = m_server.standardError();
        // Since the log was drained at the check above, this fetch got a fresh 200 and no 304.
        QVERIFY2(log.contains(list + " 200 ") && !log.contains(list + " 304"), log.constData());
        // Both knives are deleted, leaving the account empty for the slots after this one.
        for (const auto& knife : third)
            QVERIFY(await(KnifeService::delete_(knife)));
    }

    void clients()
    {
        auto client = std::make_shared<Client>();
        client->authUser = m_user;
        client->firstName = QStringLiteral("Joana");
        client->documentType = QStringLiteral("CPF");
        client->documentNumber = QStringLiteral("529.982.247-25");
        client->number = QStringLiteral("100");
        client->photo = jpegBase64();
        QVERIFY(await(ClientService::post(client)));
        auto list = await(ClientService::getClients(m_user));
        QCOMPARE(list.size(), 1);
        auto stored = list.first();
        QCOMPARE(stored->documentNumber, client->documentNumber);
        QCOMPARE(stored->number, client->number);
        // The Base64 photo comes back as an http URL.
        QVERIFY(stored->photo && stored->photo->startsWith(QStringLiteral("http")));

        stored->lastName = QStringLiteral("Prado");
        // Sending no photo in the put removes it; the re-read below shows none.
        stored->photo = std::nullopt;
        QVERIFY(await(ClientService::put(stored)));
        list = await(ClientService::getClients(m_user));
        QCOMPARE(list.first()->lastName, std::optional<QString>(QStringLiteral("Prado")));
        QVERIFY(!list.first()->photo);
        QVERIFY(await(ClientService::delete_(list.first())));
        QCOMPARE(await(ClientService::getClients(m_user)).size(), 0);
    }

    void storeProfileWithSlugLogoAndBanner()
    {
        auto current = await(StoreProfileService::getStoreProfile());
        // An earlier slot may already have made a profile for this account, so it is updated when
        // present and created otherwise.
        StoreProfile profile = current ? *current : StoreProfile();
        // A fixed slug is only asked about, not saved; the answer marks it available and echoes it
        // back.
        const auto check = await(StoreProfileService::checkSlug(QStringLiteral("minha-loja-e2e")));
        QVERIFY(check && check->available);
        QCOMPARE(check->slug, std::optional<QString>(QStringLiteral("minha-loja-e2e")));

        profile.slug = QStringLiteral("minha-loja-e2e-") + QString::number(QDateTime::currentMSecsSinceEpoch());
        profile.whatsapp = QStringLiteral("5511987654321");
        profile.state = QStringLiteral("SP");
        profile.country = QStringLiteral("Brasil");
        const auto saved =
            current ? await(StoreProfileService::update(profile)) : await(StoreProfileService::create(profile));
        QVERIFY(saved && saved->storeProfile);
        // The saved profile carries the timestamped slug.
        QCOMPARE((*saved->storeProfile)->slug, profile.slug);

        // The logo upload is 512×512 and the banner upload is 1200×400, each answered with the
        // updated profile.
        const auto logo = await(StoreProfileService::updateLogo(jpegBase64(512, 512)));
        QVERIFY(logo && logo->storeProfile && (*logo->storeProfile)->logo);
        const auto banner = await(StoreProfileService::updateBanner(jpegBase64(1200, 400)));
        QVERIFY(banner && banner->storeProfile && (*banner->storeProfile)->banner);
        const auto reread = await(StoreProfileService::getStoreProfile());
        QVERIFY(reread && reread->logo && reread->banner);
        QCOMPARE(httpCall("GET", *reread->logo).status, 200);
        QCOMPARE(httpCall("GET", *reread->banner).status, 200);
        // The later uploads left the whatsapp from the save in place.
        QCOMPARE(reread->whatsapp, profile.whatsapp);
    }

    void accountRequestsByEmail()
    {
        // A put by e-mail answers the sign-in methods of that account; this account was made with
        // a password.
        const auto methods = await(UserProcess::put(m_email));
        QVERIFY(methods && methods->providerSignIn);
        QVERIFY(methods->providerSignIn->contains(QStringLiteral("password")));
        const auto unknown =
            await(UserProcess::put(QStringLiteral("nobody.%1@example.com").arg(QDateTime::currentMSecsSinceEpoch())));
        QVERIFY(unknown && (!unknown->providerSignIn || unknown->providerSignIn->isEmpty()));
        // An existing address is accepted and left as it was.
        QVERIFY(await(UserProcess::post(m_email)));
        const auto again = await(UserProcess::put(m_email));
        // The methods are still the same after the post.
        QVERIFY(again && again->providerSignIn && again->providerSignIn->contains(QStringLiteral("password")));
    }

    // Last: signs out and in again.
    void signingOutEmptiesTheAnswerCache()
    {
        (void)await(KnifeService::getKnifes(m_user));
        // The fetch above leaves at least one file in the cache folder.
        QVERIFY(filesUnder(m_paths->cachePath()) > 0);
        const auto signedOut = runTask(m_auth->signOut());
        QVERIFY(signedOut->done && signedOut->error.empty());
        // Signing out empties the answer cache folder.
        QCOMPARE(filesUnder(m_paths->cachePath()), 0);
        // Signs back in with the account's password, so cleanupTestCase can still delete the
        // account.
        const auto signedIn = runTask(m_auth->signInWithEmailAndPassword(m_email, QStringLiteral("secret123")));
        QVERIFY(signedIn->done && signedIn->error.empty());
    }
};

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(ServerEndToEndTest)
#include "test_server_e2e.moc"
