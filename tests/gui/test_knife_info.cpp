// The knife detail screen: what it shows, printing, editing and deleting.

#include "coro_test.h"
#include "fake_documents.h"
#include "fake_session.h"
#include "gui_test_app.h"
#include "knife_info_fixture.h"
#include "knife_test_support.h"
#include "recording_server.h"

#include "helpers/localization.h"
#include "main/my_app.h"
#include "models/auth_users.h"
#include "models/classification.h"
#include "models/knife.h"
#include "models/supplier.h"
#include "router/navigator.h"
#include "utils/deployment_settings.h"
#include "views/knifes/knife_action_menu.h"
#include "views/knifes/knife_info_page.h"
#include "views/knifes/knife_page.h"
#include "views/knifes/knife_table_view.h"
#include "views/knifes/knife_widgets.h"
#include "widgets/modal_layer.h"
#include "widgets/progress_overlay.h"
#include "widgets/row_text.h"
#include "widgets/snackbar.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

// Each slot is a Qt Test case run in declaration order. initTestCase runs once, while init and
// cleanup wrap every case, including each row of a data-driven case, with resetCase and endCase.
class TestKnifeInfo : public QObject, public KnifeInfoFixture
{
    Q_OBJECT
private slots:
    // Runs once before any case, so the recording server is up before any page talks to the
    // backend.
    void initTestCase()
    {
        startServer();
        // Every expectation about requests below relies on the deployment settings pointing at
        // this recording server; this check stops the cases from reaching a different backend
        // unnoticed.
        QCOMPARE(DeploymentSettings::current().backendBaseUrl, m_server.baseUrl());
    }

    void init() { resetCase(); }
    void cleanup() { endCase(); }

    // Each row is its label joined directly to its shown value, and the whole list is compared, so
    // the order and number of rows are checked as well as the text. Absent values show as Ø. The
    // dollar price is derived: 1234.50 divided by the quote 5.10 is 242.0588, shown rounded as
    // $242.06. The amount in reais uses the Brazilian thousands dot and decimal comma.
    void everyPropertyInItsFormat()
    {
        KnifeInfoPage* info = openInfo(fullKnife());
        const QStringList expected = {
            "Classificação: Caça",
            "Sigla: CC",
            "Descrição: Facas de caça",
            "Código da faca: FACA 01",
            "Modelo: Bowie",
            "Tipo de aço: D2",
            "Tipo de construção: Ø",
            "Comprimento total: 30 cm",
            "Comprimento da lâmina: Ø",
            "Largura da lâmina: Ø",
            "Espessura do dorso: Ø",
            "Material do cabo: Ø",
            "Tipo de bainha: Ø",
            "Cuteleiro: Ø",
            "Data de compra: 05/03/2024",
            "Valor de compra (R$): R$ 1.234,50",
            "Cotação do dólar na data da compra: $5.10",
            "Valor de compra (US$): $242.06",
            "Situação: Vendida",
            "Preço de venda: R$ 2.000,00",
            "Observações: Cabo de ipê",
        };
        QStringList shown;
        for (RowText* row : info->rows())
            shown << row->label() + row->shownValue();
        // An exact list comparison, so an extra, missing or reordered row fails the case.
        QCOMPARE(shown, expected);
        QCOMPARE(title(info), QStringLiteral("Informações da faca"));
        QCOMPARE(info->findChild<QLabel*>(QStringLiteral("supplierFirstName"))->text(), QStringLiteral("João"));
        QCOMPARE(info->findChild<QLabel*>(QStringLiteral("supplierLastName"))->text(), QStringLiteral("Ferreira"));
        // The photos come from their URLs.
        auto* strip = info->findChild<QScrollArea*>(QStringLiteral("photoStrip"));
        // The strip shows only when the knife has photos; whatIsMissingShowsAsAbsent checks that
        // it is hidden without them.
        QVERIFY(strip->isVisible());
        // Photos load asynchronously, so the case waits on the second tile; the first is then
        // checked without waiting.
        QTRY_VERIFY(!info->findChild<PhotoTile*>(QStringLiteral("photoTile1"))->picture().isNull());
        QVERIFY(!info->findChild<PhotoTile*>(QStringLiteral("photoTile0"))->picture().isNull());
    }

    void classificationDescriptionIsTranslated()
    {
        // The guard restores the Portuguese locale even when a failing comparison returns from the
        // case early, so later cases still see their Portuguese texts.
        const auto restore = qScopeGuard([] { Localization::instance().setLocale(QStringLiteral("pt_BR")); });
        Localization::instance().setLocale(QStringLiteral("en_US"));
        auto knife = fullKnife();
        // A translation key rather than a sentence: the page translates it through the current
        // locale, here into English. The third row, index 2, is the description.
        knife->classification->description = QStringLiteral("huntingKnife");
        KnifeInfoPage* info = openInfo(knife);
        QCOMPARE(info->rows().at(2)->label() + info->rows().at(2)->shownValue(),
                 QStringLiteral("Description: Hunting knife"));
    }

    void whatIsMissingShowsAsAbsent()
    {
        // A default knife has no classification, supplier, photos or values, so every row must
        // report its value as missing.
        auto knife = std::make_shared<Knife>();
        knife->purchaseDate = QStringLiteral("05/03/2024"); // unreadable
        KnifeInfoPage* info = openInfo(knife);
        // The row's label is the failure message, naming the row that still showed a value.
        for (RowText* row : info->rows())
            QVERIFY2(row->isValueMissing(), qPrintable(row->label()));
        // Without photos the strip is hidden, and the supplier card has neither picture nor name.
        QVERIFY(info->findChild<QScrollArea*>(QStringLiteral("photoStrip"))->isHidden());
        QVERIFY(!info->findChild<Avatar*>(QStringLiteral("supplierAvatar"))->hasPicture());
        QVERIFY(info->findChild<QLabel*>(QStringLiteral("supplierFirstName"))->text().isEmpty());
    }

    // Three answers: yes prints with purchase prices, no prints without them, and closing the
    // dialog without answering prints nothing.
    void printingAsksAboutThePurchasePrices_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("withPrices");
        QTest::newRow("yes") << "printYesButton" << true << true;
        QTest::newRow("no") << "printNoButton" << true << false;
        QTest::newRow("closed beside it") << "" << false << false;
    }
    void printingAsksAboutThePurchasePrices()
    {
        QFETCH(QString, answer);
        QFETCH(bool, opened);
        QFETCH(bool, withPrices);
        KnifeInfoPage* info = openInfo(fullKnife());
        QTest::mouseClick(info->findChild<QToolButton*>(QStringLiteral("printButton")), Qt::LeftButton);
        // The print button first opens a single question dialog layered over the detail, and the
        // case waits until it is there.
        QTRY_COMPARE(ModalLayer::openOver(info).size(), 1);
        ModalLayer* dialog = ModalLayer::openOver(info).first();
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("alertDialogMessage"))->text(),
                 QStringLiteral("Deseja imprimir o valor de compra?"));
        // An empty answer stands for dismissing the dialog itself rather than pressing one of its
        // buttons.
        if (answer.isEmpty())
            dialog->close();
        else
            dialog->findChild<QPushButton*>(answer)->click();
        if (!opened) {
            // A short wait, so a print started anyway would have had time to open its file before
            // the case checks that none was opened.
            QTest::qWait(200);
            QVERIFY(m_env->files->opened.isEmpty());
            return;
        }
        // The timeout is generous because the document is produced and written before it is
        // opened.
        QTRY_COMPARE_WITH_TIMEOUT(m_env->files->opened.size(), 1, 10000);
        QCOMPARE(m_env->files->opened.first(), m_paths->documentsPath() + QStringLiteral("/example.pdf"));
        // The progress overlay shown while printing must be hidden once the file is open.
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Hidden);
        const QString text = pdfText(m_env->files->opened.first());
        QVERIFY(text.contains(QStringLiteral("Preço de venda:")));
        // The sale price appears either way; only the purchase price depends on the answer.
        QCOMPARE(text.contains(QStringLiteral("Valor de compra (R$):")), withPrices);
    }

    // The list hands its store profile on, so the detail's sheet of a published knife carries its link.
    void aPublishedKnifesSheetCarriesItsLink()
    {
        auto knife = fullKnife();
        knife->isPublic = true;
        const QByteArray listed =
            QByteArray("{\"knifes\": [") + QByteArray::fromStdString(knife->toJson().dump()) + "]}";
        // The list request answers with the one published knife. The catalog config and the store
        // profile give the base and the store slug that the link is built from, photo paths get a
        // picture, and anything else is refused with 404.
        m_server.script = [listed](const RecordedRequest& r) {
            if (r.path == QLatin1String("/knifes/u1"))
                return ScriptedResponse{200, listed};
            if (r.path == QLatin1String("/public/catalog-config"))
                return ScriptedResponse{200, "{\"catalogBaseUrl\": \"https://catalogo.example.com\"}"};
            if (r.path == QLatin1String("/store-profile/me"))
                return ScriptedResponse{200, "{\"storeProfile\": {\"slug\": \"loja-a\"}}"};
            if (r.path.startsWith(QStringLiteral("/photos/")))
                return ScriptedResponse{200, pictureBytes(Qt::darkRed), "image/png"};
            return ScriptedResponse{404, "{}"};
        };
        m_app->navigator()->replaceAll(QStringLiteral("/home"), m_args);
        KnifePage* list = m_app->navigator()->top()->findChild<KnifePage*>();
        QVERIFY(list);
        // Waits for both the knife and the store profile, because the detail receives the profile
        // from the list when it opens; clicking earlier could print a sheet without a link.
        QTRY_VERIFY(list->allKnives().size() == 1 && list->storeProfile());
        // Clicks the code cell of the first row, which opens the detail.
        QTest::mouseClick(list->table()->viewport(), Qt::LeftButton, {}, list->table()->codePoint(0));
        QTRY_VERIFY(qobject_cast<KnifeInfoPage*>(m_app->navigator()->top()));
        auto* info = qobject_cast<KnifeInfoPage*>(m_app->navigator()->top());
        QTest::mouseClick(info->findChild<QToolButton*>(QStringLiteral("printButton")), Qt::LeftButton);
        QTRY_COMPARE(ModalLayer::openOver(info).size(), 1);
        ModalLayer::openOver(info).first()->findChild<QPushButton*>(QStringLiteral("printNoButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_env->files->opened.size(), 1, 10000);
        // The QR code is read back from the PDF. Its link joins the catalog base, the store slug
        // and a slug made from the knife code, FACA 01 becoming faca-01.
        const QrScan scan = scanQrCodes(m_env->files->opened.first());
        QCOMPARE(scan.exitCode, 0);
        QCOMPARE(scan.codes, QStringList{"https://catalogo.example.com/loja/loja-a/faca/faca-01"});
    }

    void editOpensTheEditorAboveTheDetail()
    {
        auto knife = fullKnife();
        KnifeInfoPage* info = openInfo(knife);
        // Cleared so that the comparison below proves the edit action itself handed the knife on,
        // rather than the value left over from opening the detail.
        m_args->knife.reset();
        QTest::mouseClick(info->actionMenu()->toggleButton(), Qt::LeftButton);
        QVERIFY(info->actionMenu()->isOpen());
        QTest::mouseClick(info->actionMenu()->entryButton(QStringLiteral("editAction")), Qt::LeftButton);
        // The editor is pushed above the detail, so the detail stays to return to.
        QCOMPARE(m_app->navigator()->history(), QStringList({"/home", "/knifes_info", "/knifes_add"}));
        QCOMPARE(m_args->knife, knife);
        QCOMPARE(m_args->isEdit, std::optional<bool>(true));
    }

    void theSupplierOpensReadOnly()
    {
        auto knife = fullKnife();
        KnifeInfoPage* info = openInfo(knife);
        // The supplier card opens the supplier page in read-only mode with the knife's own
        // supplier.
        info->findChild<QPushButton*>(QStringLiteral("supplierCard"))->click();
        QCOMPARE(m_app->navigator()->history(), QStringList({"/home", "/knifes_info", "/suppliers_info"}));
        QCOMPARE(m_args->supplier, knife->supplier);
        QCOMPARE(m_args->readOnly, std::optional<bool>(true));
    }

    // The rows cover a confirmed delete, a cancelled one and one the server refuses with status
    // 500; only the first leaves the detail.
    void deletingAsksThenReturnsToTheList_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closes");
        QTest::newRow("confirmed") << true << 200 << true;
        QTest::newRow("cancelled") << false << 200 << false;
        QTest::newRow("refused by the server") << true << 500 << false;
    }
    void deletingAsksThenReturnsToTheList()
    {
        QFETCH(bool, confirm);
        QFETCH(int, status);
        QFETCH(bool, closes);
        // Sets the status given to delete requests before the page opens.
        m_deleteStatus = status;
        KnifeInfoPage* info = openInfo(fullKnife());
        QTest::mouseClick(info->actionMenu()->toggleButton(), Qt::LeftButton);
        QTest::mouseClick(info->actionMenu()->entryButton(QStringLiteral("deleteAction")), Qt::LeftButton);
        QTRY_COMPARE(ModalLayer::openOver(info).size(), 1);
        ModalLayer* sheet = ModalLayer::openOver(info).first();
        QCOMPARE(sheet->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Atenção"));
        QCOMPARE(sheet->findChild<QLabel*>(QStringLiteral("message"))->text(),
                 QStringLiteral("Ao excluir, todos os dados desta faca serão perdidos."));
        sheet->findChild<QPushButton*>(confirm ? QStringLiteral("confirmButton") : QStringLiteral("cancelButton"))
            ->click();
        // The sheet closes in every case before the outcome is checked.
        QTRY_COMPARE(ModalLayer::openOver(info).size(), 0);
        if (!confirm) {
            // A short wait, so a request sent anyway would have been recorded.
            QTest::qWait(100);
            QVERIFY(deleteRequests().isEmpty());
            QCOMPARE(m_app->navigator()->history(), QStringList({"/home", "/knifes_info"}));
            return;
        }
        QTRY_VERIFY(!deleteRequests().isEmpty());
        // The delete goes to the user's knife collection path and names the knife by id in the
        // JSON body, not in the path.
        QCOMPARE(deleteRequests().first().path, QStringLiteral("/knifes/u1"));
        QCOMPARE(QJsonDocument::fromJson(deleteRequests().first().body).object()["id"].toString(),
                 QStringLiteral("k1"));
        // On success the whole stack returns to the list. On refusal the detail stays open and a
        // snackbar asks the user to try again.
        if (closes) {
            QTRY_COMPARE(m_app->navigator()->history(), QStringList{"/home"});
        } else {
            QTRY_COMPARE(Snackbar::currentText(info),
                         QStringLiteral("Não foi possível excluir a faca. Tente novamente."));
            QCOMPARE(m_app->navigator()->history(), QStringList({"/home", "/knifes_info"}));
        }
        // The progress overlay ends hidden whether the delete succeeded or failed.
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Hidden);
    }

    void aDeletedKnifeLeavesTheList()
    {
        // Flips once the server has seen a delete, so the next list request answers with no
        // knives.
        bool deleted = false;
        const QByteArray listed =
            QByteArray("{\"knifes\": [") + QByteArray::fromStdString(fullKnife()->toJson().dump()) + "]}";
        // Any DELETE succeeds. The list GET returns the knife until then and an empty list
        // afterwards, and everything else is refused.
        m_server.script = [&deleted, listed](const RecordedRequest& r) {
            if (r.method == "DELETE") {
                deleted = true;
                return ScriptedResponse{200, "{\"message\": \"ok\"}"};
            }
            if (r.method == "GET" && r.path == QLatin1String("/knifes/u1"))
                return ScriptedResponse{200, deleted ? QByteArray("{\"knifes\": []}") : listed};
            return ScriptedResponse{404, "{}"};
        };
        m_app->navigator()->replaceAll(QStringLiteral("/home"), m_args);
        KnifePage* list = m_app->navigator()->top()->findChild<KnifePage*>();
        QVERIFY(list);
        QTRY_COMPARE(list->allKnives().size(), 1);
        QTest::mouseClick(list->table()->viewport(), Qt::LeftButton, {}, list->table()->codePoint(0));
        QTRY_VERIFY(qobject_cast<KnifeInfoPage*>(m_app->navigator()->top()));
        auto* info = qobject_cast<KnifeInfoPage*>(m_app->navigator()->top());
        QTest::mouseClick(info->actionMenu()->toggleButton(), Qt::LeftButton);
        QTest::mouseClick(info->actionMenu()->entryButton(QStringLiteral("deleteAction")), Qt::LeftButton);
        QTRY_COMPARE(ModalLayer::openOver(info).size(), 1);
        ModalLayer::openOver(info).first()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
        // After confirming, the detail closes back to the list.
        QTRY_COMPARE(m_app->navigator()->history(), QStringList{"/home"});
        // The list asks the server again instead of showing the knife that is gone.
        QTRY_VERIFY(deleted && list->allKnives().isEmpty() && !list->isLoading());
    }
};

// Builds the test program's main, which creates the application object and runs this class's
// slots.
QTEST_MAIN(TestKnifeInfo)
#include "test_knife_info.moc"
