// Start-up language rules, the saved choice, translation completeness and the settings file.

#include "fake_facilities.h"

#include "helpers/dot_env.h"
#include "helpers/localization.h"
#include "utils/assets.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Each private slot runs as one test, and a slot whose name ends in _data supplies the rows that
// QFETCH reads in the slot of the same name without the suffix, so that slot runs once per row.
class TestLocalization : public QObject
{
    Q_OBJECT
private slots:
    // The rows set the precedence. A saved locale is used when it is supported. Otherwise the
    // system locale is matched by language alone: en_GB gives en_US, pt_PT gives pt_BR, and the
    // hyphenated en-US is accepted too. Anything else, including an unknown saved value, falls
    // back to pt_BR.
    void startLocale_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("saved English wins") << "en_US" << "pt_BR" << "en_US";
        QTest::newRow("saved Portuguese wins") << "pt_BR" << "en_US" << "pt_BR";
        QTest::newRow("nothing saved, supported system") << "" << "en_US" << "en_US";
        QTest::newRow("unsupported system falls back") << "" << "fr_FR" << "pt_BR";
        QTest::newRow("no system locale falls back") << "" << "" << "pt_BR";
        QTest::newRow("same language, other country") << "" << "en_GB" << "en_US";
        QTest::newRow("European Portuguese") << "" << "pt_PT" << "pt_BR";
        QTest::newRow("garbage saved is ignored") << "xx_YY" << "fr_FR" << "pt_BR";
        QTest::newRow("hyphenated system tag") << "" << "en-US" << "en_US";
        // clang-format on
    }
    // resolveStartLocale is called with plain strings, so this test needs no FakePlatform and no
    // state from the singleton.
    void startLocale()
    {
        QFETCH(QString, saved);
        QFETCH(QString, system);
        QFETCH(QString, expected);
        QCOMPARE(Localization::resolveStartLocale(saved, system), expected);
    }

    // The test covers one full cycle. It starts from an unsupported system locale, switches
    // language, checks the signal and the stored preference, and then starts again with the same
    // preferences.
    void choiceSurvivesRestart()
    {
        // The FakePlatform lives until the end of the slot. The checks below show that initialize
        // follows platform.locale and that setLocale writes into platform.preferences.
        FakePlatform platform;
        platform.locale->locale = QStringLiteral("de_DE");
        // The same instance is used by later tests, so each test calls initialize again to make
        // its state follow that test's own FakePlatform.
        auto& l10n = Localization::instance();
        l10n.initialize();
        // de_DE is not supported and nothing is saved yet, so the pt_BR fallback applies, as in
        // the "unsupported system falls back" row.
        QCOMPARE(l10n.localeName(), QStringLiteral("pt_BR"));
        QCOMPARE(l10n.text(QStringLiteral("save")), QStringLiteral("Salvar"));

        // The spy counts only emissions from here on, so the initialize call above adds nothing to
        // the count.
        QSignalSpy changed(&l10n, &Localization::localeChanged);
        l10n.setLocale(QStringLiteral("en_US"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(l10n.text(QStringLiteral("save")), QStringLiteral("Save"));
        // The stored value is the locale name as a string, held under preferenceKey().
        QCOMPARE(platform.preferences->values.value(Localization::preferenceKey()).toString(), QStringLiteral("en_US"));

        // Choosing the current language again changes nothing.
        l10n.setLocale(QStringLiteral("en_US"));
        // The count stays at one because setting the locale already in use emits no further
        // localeChanged.
        QCOMPARE(changed.count(), 1);

        // A new start with the same preferences speaks English again.
        l10n.initialize();
        // The saved en_US now outranks the de_DE system locale, as in the "saved English wins"
        // row.
        QCOMPARE(l10n.localeName(), QStringLiteral("en_US"));
    }

    // Standard dialogs and buttons come from Qt's own translations.
    void qtTextsFollowTheLanguage()
    {
        FakePlatform platform;
        platform.locale->locale = QStringLiteral("pt_BR");
        auto& l10n = Localization::instance();
        l10n.initialize();
        QCOMPARE(l10n.localeName(), QStringLiteral("pt_BR"));
        // The Portuguese text proves that Qt's own translation catalogue is loaded, not just the
        // app's JSON texts.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
        l10n.setLocale(QStringLiteral("en_US"));
        // After the switch to en_US the Portuguese catalogue no longer applies, so the
        // untranslated source text comes back.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        l10n.setLocale(QStringLiteral("pt_BR"));
        // Switching back must load the Portuguese Qt catalogue again, not just leave it removed.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    }

    // An unknown key comes back from i18n as the key itself, not as an empty string, whichever
    // language initialize picks.
    void missingKeyShowsItself()
    {
        FakePlatform platform;
        Localization::instance().initialize();
        QCOMPARE(i18n(QStringLiteral("noSuchKey")), QStringLiteral("noSuchKey"));
    }

    // One row per shipped translation file. Each file is checked against the same requiredKeys
    // list.
    void translationsComplete_data()
    {
        QTest::addColumn<QString>("file");
        // clang-format off
        QTest::newRow("Portuguese") << "translations/pt-BR.json";
        QTest::newRow("English") << "translations/en-US.json";
        // clang-format on
    }
    void translationsComplete()
    {
        QFETCH(QString, file);
        // Assets::read yields an optional-like result that the next line tests as a bool and the
        // line after dereferences.
        const auto bytes = Assets::read(file);
        // When the read fails, the failure message names the resolved path, so a wrong asset
        // directory shows up at once.
        QVERIFY2(bytes, qPrintable(Assets::path(file)));
        // Invalid JSON gives an empty object here, so a malformed file shows every key as missing
        // instead of raising a parse error.
        const QJsonObject texts = QJsonDocument::fromJson(*bytes).object();
        QStringList missing;
        for (const QString& key : requiredKeys()) {
            // An absent key, a non-string value and whitespace-only text all turn into an empty
            // string after toString().trimmed(), so each counts as missing.
            if (texts.value(key).toString().trimmed().isEmpty())
                missing << key;
        }
        // All the gaps are joined into one message, so a single run lists every missing key in the
        // file.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    // present false means no .env is written at all. An "empty" row writes a zero-byte file.
    // accepted means DotEnv::load returns without throwing.
    void settingsFileRequired_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("accepted");
        // clang-format off
        QTest::newRow("missing") << QByteArray() << false << false;
        QTest::newRow("empty") << QByteArray() << true << false;
        QTest::newRow("comments only") << QByteArray("# nothing\n\n") << true << false;
        QTest::newRow("one entry") << QByteArray("APP_ENV=local\n") << true << true;
        // clang-format on
    }
    void settingsFileRequired()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, present);
        QFETCH(bool, accepted);
        // Each row gets a fresh, empty temporary directory, which is removed when the slot
        // returns.
        QTemporaryDir dir;
        if (present) {
            // The inner block closes the QFile when it goes out of scope, so the content is on
            // disk before DotEnv::load reads it.
            QFile file(dir.filePath(".env"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // The expectations show that DotEnv::load looks for .env under the directory given to
        // Assets::setDir.
        Assets::setDir(dir.path());
        bool threw = false;
        // Only std::exception is caught, so a throw of any other type escapes and aborts the test
        // run instead of counting as a rejection.
        try {
            DotEnv::load();
        } catch (const std::exception&) {
            threw = true;
        }
        // The directory is cleared before QCOMPARE, because a failed comparison returns from the
        // slot and would otherwise leave Assets pointing at the removed temporary directory.
        Assets::setDir({});
        QCOMPARE(!threw, accepted);
    }

private:
    // The strings are built from UTF-8 literals, so keys such as "n°" or "whatIsYourEmail?" must
    // appear in the JSON with exactly these characters.
    static QStringList requiredKeys()
    {
        return {"RG/IE", "accessSettings", "acronym", "add", "addAValidEmail", "addEmailAndPassword", "addSupplier",
                "address", "addressLine2", "anEmailWithEmailConfirmationHasBeenSentTo", "and", "appleAccount",
                "areYouSureYouWantToLogOut", "backThickness", "backupRestoredSuccessfully", "bladeLength", "bladeWidth",
                "cancel", "cellphone", "changeEmail", "changePassword", "changingEmail", "checkFieldsError", "city",
                "classification", "client", "clientAdd", "clientAddNewClickButton", "clientEdit", "clientInfo",
                "confirm", "confirmPassword", "continue", "country", "createAccountAcceptTerms", "createYourPassword",
                "createYourPasswordWithSecureAndStrong", "creatingAccountUser", "currentPassword", "cuttersName",
                "delete", "deleteAccount", "deleteAllDataIsErased", "deletingAccount", "description", "district",
                "doYouWantToPrintThePurchasePrice?", "document", "dollarRate", "dollarRateOnTheDayOfPurchase", "edit",
                "editSupplier", "email", "english", "enterCuttersName", "enterDollarRate", "enterNewEmailAddress",
                "enterPurchaseAmountInReais", "enterPurchaseDate", "enterSheathType", "enterThePurchaseAmountInDollars",
                "enterYourPassword", "errorInCreatingAccountUserTryAgain", "facebook", "firstName", "forgetPassword",
                "googleAccount", "handleMaterial", "insertBackThickness", "insertBladeWidth", "insertHandleMaterial",
                "insertKnifeCode", "insertLengthLamina", "insertModel", "insertSteel", "insertTotalLength",
                "insertTypeConstruction", "insertTypeSteel", "instagram", "invalidDoc", "invalidDocJuridical",
                "invalidEmail", "knife", "knifeAdd", "knifeAddNewClickButton", "knifeCode", "knifeData", "knifeEdit",
                "knifeInformation", "language", "lastName", "legalDocument", "limit", "link", "loading",
                "loadingClients", "loadingSuppliers", "logOutOfTheApp", "model", "no", "noImage", "note", "notes",
                "number", "n°", "of", "optional", "page", "password", "passwordWrong", "personalData", "phone", "photo",
                "pleaseWait", "portuguese", "print", "privacyPolicy", "purchaseAmountInReais", "purchaseDate",
                "purchaseInDollars", "remove", "removePasswordAccessOption",
                "requestAccountDeletionThisActionIsIrreversible", "required", "requiredAddressLine2",
                "requiredCellPhone", "requiredCity", "requiredCountry", "requiredDistrict", "requiredEmail",
                "requiredFacebook", "requiredFirstName", "requiredInstagram", "requiredLastName", "requiredNote",
                "requiredNumber", "requiredOneImage", "requiredPhone", "requiredRGIE", "requiredSite", "requiredStreet",
                "requiredZipCode", "reset", "resetPassword", "restoreBackup", "results", "rgie", "save", "saving",
                "selectAClassification", "selectAStatus", "sellingPrice", "sendRecoverEmail", "sendingRecoverEmail",
                "serviceTerms", "settings", "sheathType", "showing", "site", "startWithEmail", "startWithGoogle",
                "state", "status", "street", "supplier", "supplierAdd", "supplierInfo", "supplierSelect",
                "thePasswordRequiredCapitalLetter", "thePasswordRequiredLengthCharacters",
                "thePasswordRequiredLowerCaseLetter", "thePasswordRequiredSpecialCharacter",
                "toAddANewSupplierClickTheAddButton", "totalLength", "typeConstruction",
                "typeEmailAddressToResetPassword", "typeYourAddressEmailToSignIn", "unlink", "unlinkEmail",
                "unlinkEmailPassword", "unlinkingAppleAccount", "unlinkingGoogleAccount", "update", "warning",
                "whatIsYourEmail?", "whenDeletingAllKnifeDataWillBeLost", "whenDeletingAllSupplierDataWillBeLost",
                "yes", "youWantDeleteThisImage", "youWillBeRedirectedToTheAuthenticationScreen", "zipCode",
                // knife status values, shown through the same files
                "inStock", "sold", "collection", "reserved"};
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which the translate calls and signal spies need.
// The .moc include is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestLocalization)
#include "test_localization.moc"
