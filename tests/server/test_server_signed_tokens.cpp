// vorak-server outside emulator mode: identity tokens must carry an RS256
// signature by one of the configured certificates. Keys and certificates
// are made for the test with the openssl command.

#include "recording_server.h"
#include "server_process.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

// One server, started from a certificate file, serves most checks; the URL and loopback checks
// start their own processes.
class ServerSignedTokensTest : public QObject
{
    Q_OBJECT

private:
    // Holds the generated keys and certificates, the certificate file and every server's data
    // directory.
    QTemporaryDir m_dir;
    ServerProcess m_server;
    QString m_openssl;
    // A JSON object mapping the key id "key-1" to the issuer's PEM certificate, kept so the URL
    // test can serve the same bytes.
    QByteArray m_certificates;

    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Writes a new unencrypted RSA-2048 key to name.key and a self-signed certificate, valid one
    // day, to name.crt; false on timeout or a nonzero exit.
    bool makeKey(const QString& name)
    {
        QProcess openssl;
        openssl.start(m_openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                  QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                                  file(name + QStringLiteral(".key")), QStringLiteral("-out"),
                                  file(name + QStringLiteral(".crt")), QStringLiteral("-subj"),
                                  QStringLiteral("/CN=test"), QStringLiteral("-days"), QStringLiteral("1")});
        return openssl.waitForFinished(30000) && openssl.exitCode() == 0;
    }

    // `dgst -sha256 -sign` gives an RSA signature over the SHA-256 digest, the form RS256 expects.
    // The write channel must be closed or openssl keeps waiting for input; a failure yields an
    // empty signature.
    QByteArray sign(const QString& key, const QByteArray& data)
    {
        QProcess openssl;
        openssl.start(m_openssl, {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"),
                                  file(key + QStringLiteral(".key"))});
        openssl.write(data);
        openssl.closeWriteChannel();
        openssl.waitForFinished(30000);
        return openssl.readAllStandardOutput();
    }

    // The signature covers the exact bytes "header.claims" as sent. `alg` only changes what the
    // header says; the signature is always RSA with SHA-256.
    QByteArray signedToken(const QString& key, const QString& kid, const QJsonObject& claims,
                           const QString& alg = QStringLiteral("RS256"))
    {
        const QJsonObject header{
            {QStringLiteral("alg"), alg}, {QStringLiteral("kid"), kid}, {QStringLiteral("typ"), QStringLiteral("JWT")}};
        const QByteArray part = base64Url(jsonBytes(header)) + '.' + base64Url(jsonBytes(claims));
        return part + '.' + base64Url(sign(key, part));
    }

    // /classifications is behind sign-in, so the status shows only whether the token was accepted.
    int status(const QByteArray& token)
    {
        return httpCall("GET", m_server.baseUrl() + QStringLiteral("/classifications"), {}, token).status;
    }

private slots:
    void initTestCase()
    {
        m_openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (m_openssl.isEmpty())
            QSKIP("the openssl command makes the test keys");
        // Only the issuer's certificate is published; the stranger's key is a valid RSA key the
        // server was never given.
        QVERIFY(makeKey(QStringLiteral("issuer")) && makeKey(QStringLiteral("stranger")));
        QFile certificate(file(QStringLiteral("issuer.crt")));
        QVERIFY(certificate.open(QIODevice::ReadOnly));
        QFile certificates(file(QStringLiteral("certificates.json")));
        QVERIFY(certificates.open(QIODevice::WriteOnly));
        m_certificates = jsonBytes({{QStringLiteral("key-1"), QString::fromLatin1(certificate.readAll())}});
        certificates.write(m_certificates);
        certificates.close();
        // Both variables are passed empty, so neither the emulator nor a service account is
        // configured.
        QVERIFY(m_server.start(file(QStringLiteral("data")),
                               {QStringLiteral("--certificates"), certificates.fileName()},
                               {{QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), QString()},
                                {QStringLiteral("GOOGLE_APPLICATION_CREDENTIALS"), QString()}}));
    }

    void onlyValidSignaturesAreAccepted()
    {
        const QJsonObject claims = tokenClaims(QStringLiteral("rita"));
        QCOMPARE(status(signedToken(QStringLiteral("issuer"), QStringLiteral("key-1"), claims)), 200);
        // The right key id with the wrong key: the signature does not verify against the issuer
        // certificate.
        QCOMPARE(status(signedToken(QStringLiteral("stranger"), QStringLiteral("key-1"), claims)), 401);
        // A key id the certificate file does not contain.
        QCOMPARE(status(signedToken(QStringLiteral("issuer"), QStringLiteral("key-2"), claims)), 401);
        // An RSA signature under a header that names HS256 is refused.
        QCOMPARE(
            status(signedToken(QStringLiteral("issuer"), QStringLiteral("key-1"), claims, QStringLiteral("HS256"))),
            401);
        QCOMPARE(status(unsignedToken(claims)), 401);

        // A valid signature over other claims.
        QByteArray token = signedToken(QStringLiteral("issuer"), QStringLiteral("key-1"), claims);
        QJsonObject other = claims;
        other.insert(QStringLiteral("sub"), QStringLiteral("someone-else"));
        const QList<QByteArray> parts = token.split('.');
        // Header and signature come from the genuine token and only the claims are swapped, so the
        // signature no longer matches the bytes it covers.
        QCOMPARE(status(parts.at(0) + '.' + base64Url(jsonBytes(other)) + '.' + parts.at(2)), 401);

        // Signed, but expired.
        QJsonObject expired = claims;
        // An expiry one second in the past is enough to be refused.
        expired.insert(QStringLiteral("exp"), QDateTime::currentSecsSinceEpoch() - 1);
        QCOMPARE(status(signedToken(QStringLiteral("issuer"), QStringLiteral("key-1"), expired)), 401);
    }

    // Two tokens for different users yet a single fetch: the certificates are kept after the first
    // download instead of being fetched for each token.
    void certificatesFromAUrlAreFetchedOnce()
    {
        RecordingServer publisher;
        publisher.script = [this](const RecordedRequest&) { return ScriptedResponse{200, m_certificates}; };
        ServerProcess server;
        QVERIFY(server.start(file(QStringLiteral("data-url")),
                             {QStringLiteral("--certificates"), publisher.baseUrl() + QStringLiteral("/certificates")},
                             {{QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), QString()}}));
        for (const char* uid : {"sara", "tito"}) {
            const QByteArray token =
                signedToken(QStringLiteral("issuer"), QStringLiteral("key-1"), tokenClaims(QLatin1String(uid)));
            QCOMPARE(httpCall("GET", server.baseUrl() + QStringLiteral("/classifications"), {}, token).status, 200);
        }
        // Exactly one request, for the path given with --certificates.
        QCOMPARE(publisher.requests.size(), 1);
        QCOMPARE(publisher.requests.first().path, QStringLiteral("/certificates"));
    }

    // No token is sent, yet the answer is 503, not 401.
    void accountAdministrationNeedsCredentials()
    {
        // Neither the emulator nor a service account: the request is refused, not faked.
        QCOMPARE(httpCall("PUT", m_server.baseUrl() + QStringLiteral("/users"), "{\"email\":\"a@example.com\"}").status,
                 503);
    }

    // The emulator host together with listening on every interface is refused at startup: the
    // process ends with exit code 2 within 15 seconds and never serves.
    void emulatorTokensOnlyOnLoopback()
    {
        QProcess server;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), QStringLiteral("127.0.0.1:9"));
        server.setProcessEnvironment(environment);
        server.start(QStringLiteral(VORAK_SERVER_PATH),
                     {QStringLiteral("--listen"), QStringLiteral("0.0.0.0"), QStringLiteral("--port"),
                      QStringLiteral("0"), QStringLiteral("--data-dir"), file(QStringLiteral("other"))});
        QVERIFY(server.waitForFinished(15000));
        QCOMPARE(server.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(ServerSignedTokensTest)
#include "test_server_signed_tokens.moc"
