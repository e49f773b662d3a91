// The raw nonce of Sign in with Apple and the digest that Apple receives.

#include "services/auth/apple_nonce.h"

#include <QTest>

class TestAppleNonce : public QObject
{
    Q_OBJECT
private slots:
    void alphabetIsDigitsLettersWithoutCapitalWThenSigns()
    {
        QString expected;
        for (char c = '0'; c <= '9'; ++c)
            expected += QLatin1Char(c);
        for (char c = 'A'; c <= 'Z'; ++c) {
            if (c != 'W')
                expected += QLatin1Char(c);
        }
        for (char c = 'a'; c <= 'z'; ++c)
            expected += QLatin1Char(c);
        expected += QStringLiteral("-._");

        QCOMPARE(AppleNonce::alphabet(), expected);
        QCOMPARE(AppleNonce::alphabet().size(), 64);
    }

    void nonceHas32CharactersOfTheAlphabet()
    {
        for (int i = 0; i < 200; ++i) {
            const QString nonce = AppleNonce::generate();
            QCOMPARE(nonce.size(), 32);
            for (QChar c : nonce)
                QVERIFY2(AppleNonce::alphabet().contains(c), qPrintable(nonce));
        }
    }

    void noncesDiffer() { QVERIFY(AppleNonce::generate() != AppleNonce::generate()); }

    void digestIsLowerCaseHexOfUtf8_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QString()
                               << QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        QTest::newRow("abc") << QStringLiteral("abc")
                             << QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        QTest::newRow("accents") << QStringLiteral("Facão de aço inox")
                                 << QStringLiteral("81d0423d24f2bf53175d8b59b33bd398006f6bdf586bce3e163ed982b9909926");
    }
    void digestIsLowerCaseHexOfUtf8()
    {
        QFETCH(QString, raw);
        QFETCH(QString, digest);
        QCOMPARE(AppleNonce::sha256Hex(raw), digest);
    }
};

QTEST_GUILESS_MAIN(TestAppleNonce)
#include "test_apple_nonce.moc"
