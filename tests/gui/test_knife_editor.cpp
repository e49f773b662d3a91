// The knife editor, driven as a user drives it, against a recording server.

#include "coro_test.h"
#include "knife_editor_fixture.h"

#include "helpers/localization.h"
#include "main/my_app.h"
#include "models/auth_users.h"
#include "models/classification.h"
#include "models/knife.h"
#include "models/store_profile.h"
#include "models/supplier.h"
#include "main/widget_plugins.h"
#include "platform/plugin_registrar.h"
#include "router/navigator.h"
#include "router/page.h"
#include "router/route_generator.h"
#include "services/catalog_config_service.h"
#include "utils/deployment_settings.h"
#include "views/knifes/knife_add_page.h"
#include "views/knifes/knife_widgets.h"
#include "widgets/custom_elevated_button.h"
#include "widgets/custom_text_form_field.h"
#include "widgets/modal_layer.h"
#include "widgets/progress_overlay.h"
#include "widgets/snackbar.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QApplication>
#include <QTest>
#include <QToolButton>

namespace {

QJsonObject bodyOf(const RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Every free-text field of the editor, with the knife key it is sent under.
const QList<QPair<const char*, const char*>> kTextFields = {
    {"modelField", "model"},
    {"knifeCodeField", "knifeCode"},
    {"steelTypeField", "steelType"},
    {"constructionTypeField", "constructionType"},
    {"totalLengthField", "totalLength"},
    {"bladeLengthField", "bladeLength"},
    {"bladeWidthField", "bladeWidth"},
    {"spineThicknessField", "spineThickness"},
    {"handleMaterialField", "handleMaterial"},
    {"sheathField", "sheath"},
    {"knifeMakerNameField", "knifeMakerName"},
    {"notesField", "notes"},
    {"publicTitleField", "publicTitle"},
    {"publicDescriptionField", "publicDescription"},
};

// Where a widget is drawn, in the coordinates of `ancestor`.
QRect rectIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

} // namespace

class TestKnifeEditor : public KnifeEditorFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(setUpOnce()); }
    void init() { startApp(); }
    void cleanup() { stopApp(); }

    void newKnifeStartsEmpty()
    {
        KnifeAddPage* editor = openEditor(nullptr);
        QCOMPARE(title(editor), QStringLiteral("Nova faca"));
        QCOMPARE(editor->status(), QStringLiteral("inStock"));
        QCOMPARE(combo(editor, "statusChoice")->currentText(), QStringLiteral("Em estoque"));
        QVERIFY(editor->photoBytes().isEmpty());
        QVERIFY(field(editor, "publicSlugField")->text().isEmpty());
        QVERIFY(editor->findChild<QWidget*>(QStringLiteral("linkButtons"))->isHidden());
        QVERIFY(!editor->findChild<QWidget*>(QStringLiteral("initErrorBanner"))->isVisible());
        QCOMPARE(editor->findChild<CustomElevatedButton*>(QStringLiteral("saveButton"))->accessibleName(),
                 QStringLiteral("Salvar"));
        // The suppliers in order, then the entry that adds one.
        QComboBox* suppliers = combo(editor, "supplierChoice");
        QCOMPARE(suppliers->count(), 3);
        QCOMPARE(suppliers->itemText(0), QStringLiteral("Ana Lima"));
        QCOMPARE(suppliers->itemText(1), QStringLiteral("Rui "));
        QCOMPARE(suppliers->itemText(2), QStringLiteral("Adicionar fornecedor"));
        QCOMPARE(suppliers->currentIndex(), -1);
        QCOMPARE(combo(editor, "classificationChoice")->itemText(0), QStringLiteral("CC - Caça"));
        QStringList paths;
        for (const auto& request : std::as_const(m_server.requests))
            paths << request.path;
        QVERIFY(paths.contains("/public/catalog-config"));
        QVERIFY(paths.contains("/store-profile/me"));
        QVERIFY(paths.contains("/suppliers/u1"));
        QVERIFY(paths.contains("/classifications"));
    }

    void codeGivesThePublicCode()
    {
        KnifeAddPage* editor = openEditor(nullptr);
        CustomTextFormField* code = field(editor, "knifeCodeField");
        QTest::keyClicks(code->lineEdit(), QStringLiteral("faca 01"));
        QCOMPARE(code->text(), QStringLiteral("FACA 01"));
        QCOMPARE(field(editor, "publicSlugField")->text(), QStringLiteral("faca-01"));
        QCOMPARE(editor->knifePublicUrl().value_or(QString()),
                 CatalogConfigService::catalogBaseUrl() + QStringLiteral("/loja/loja-da-ana/faca/faca-01"));
        QVERIFY(!editor->findChild<QWidget*>(QStringLiteral("linkButtons"))->isHidden());
        // Cleared, the code leaves the public code as it was.
        code->lineEdit()->selectAll();
        QTest::keyClick(code->lineEdit(), Qt::Key_Backspace);
        QVERIFY(code->text().isEmpty());
        QCOMPARE(field(editor, "publicSlugField")->text(), QStringLiteral("faca-01"));
    }

    void dollarValueFollowsReaisAndRate_data()
    {
        QTest::addColumn<QString>("reaisDigits");
        QTest::addColumn<QString>("rateDigits");
        QTest::addColumn<QString>("reais");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("dollars");
        QTest::newRow("1.000,00 at 5,00") << "100000"
                                          << "500"
                                          << "R$ 1.000,00"
                                          << "$ 5,00"
                                          << "$ 200,00";
        QTest::newRow("100,00 at 3,00") << "10000"
                                        << "300"
                                        << "R$ 100,00"
                                        << "$ 3,00"
                                        << "$ 33,33";
        QTest::newRow("rate zero") << "100000"
                                   << ""
                                   << "R$ 1.000,00"
                                   << "$ 0,00"
                                   << "$ 0,00";
    }
    void dollarValueFollowsReaisAndRate()
    {
        QFETCH(QString, reaisDigits);
        QFETCH(QString, rateDigits);
        QFETCH(QString, reais);
        QFETCH(QString, rate);
        QFETCH(QString, dollars);
        KnifeAddPage* editor = openEditor(nullptr);
        QTest::keyClicks(field(editor, "purchaseValueBRLField")->lineEdit(), reaisDigits);
        QTest::keyClicks(field(editor, "usdExchangeRateField")->lineEdit(), rateDigits);
        QCOMPARE(field(editor, "purchaseValueBRLField")->text(), reais);
        QCOMPARE(field(editor, "usdExchangeRateField")->text(), rate);
        QCOMPARE(field(editor, "purchaseValueUSDField")->text(), dollars);
        QVERIFY(field(editor, "purchaseValueUSDField")->isReadOnly());
    }

    void fourPhotosAtMostAndRemovalAsksFirst()
    {
        KnifeAddPage* editor = openEditor(nullptr);
        auto* add = editor->findChild<QToolButton*>(QStringLiteral("addPhotoButton"));
        for (const char* name : {"a", "b", "c", "d"})
            m_picker->answers << QStringList{m_files.filePath(QString::fromLatin1(name) + QStringLiteral(".png"))};
        for (int i = 1; i <= 4; ++i) {
            QVERIFY(add->isVisible());
            QTest::mouseClick(add, Qt::LeftButton);
            QTRY_COMPARE(editor->photoBytes().size(), i);
        }
        QVERIFY(add->isHidden());
        // Each photo came back as a JPEG.
        QVERIFY(editor->photoBytes().first().startsWith("\xFF\xD8"));
        const QByteArray second = editor->photoBytes().at(1);

        // Cancelling the confirmation keeps the photo and the photo dialog.
        QTest::mouseClick(editor->findChild<PhotoTile*>(QStringLiteral("photoTile0")), Qt::LeftButton);
        QPushButton* remove = findInModals<QPushButton>(editor, "removePhotoButton");
        QVERIFY(remove);
        // The shared photo viewer, with the removal centred under the picture.
        QCOMPARE(remove->parentWidget()->objectName(), QStringLiteral("photoDialog"));
        auto* picture = remove->parentWidget()->findChild<PictureView*>();
        QVERIFY(picture);
        QTRY_VERIFY(remove->y() > picture->geometry().bottom());
        QTest::mouseClick(remove, Qt::LeftButton);
        QPushButton* cancel = findInModals<QPushButton>(editor, "cancelButton");
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_COMPARE(ModalLayer::openOver(editor).size(), 1);
        QCOMPARE(editor->photoBytes().size(), 4);

        QTest::mouseClick(remove, Qt::LeftButton);
        QTest::mouseClick(findInModals<QPushButton>(editor, "confirmButton"), Qt::LeftButton);
        QTRY_COMPARE(editor->photoBytes().size(), 3);
        QTRY_COMPARE(ModalLayer::openOver(editor).size(), 0);
        QCOMPARE(editor->photoBytes().first(), second);
        QVERIFY(add->isVisible());
    }

    void checksShowTheirMessages()
    {
        KnifeAddPage* editor = openEditor(nullptr);
        QTest::keyClicks(field(editor, "steelTypeField")->lineEdit(), QStringLiteral("ab"));
        QTest::keyClicks(field(editor, "modelField")->lineEdit(), QStringLiteral("Bowie"));
        clickSave(editor);
        QCOMPARE(Snackbar::currentText(editor), QStringLiteral("Verifique os campos destacados"));
        auto* photos = editor->findChild<QLabel*>(QStringLiteral("photosError"));
        QVERIFY(photos->isVisible());
        QCOMPARE(photos->text(), QStringLiteral("Adicione pelo menos uma imagem"));
        QCOMPARE(field(editor, "steelTypeField")->errorText(), QStringLiteral("Insira o tipo de aço"));
        QCOMPARE(field(editor, "knifeCodeField")->errorText(), QStringLiteral("Insira o código da faca"));
        QVERIFY(!field(editor, "modelField")->hasError());
        // Empty optional rows pass.
        QVERIFY(!field(editor, "constructionTypeField")->hasError());
        QVERIFY(!field(editor, "notesField")->hasError());
        QCOMPARE(editor->findChild<QLabel*>(QStringLiteral("supplierChoiceError"))->text(),
                 QStringLiteral("Selecione um fornecedor"));
        QCOMPARE(editor->findChild<QLabel*>(QStringLiteral("classificationChoiceError"))->text(),
                 QStringLiteral("Selecione uma classificação"));
        QVERIFY(!hasRequest("POST"));

        field(editor, "steelTypeField")->lineEdit()->clear();
        clickSave(editor);
        QVERIFY(!field(editor, "steelTypeField")->hasError());
    }

    // "Duplicar": a new knife filled from another, posted without id and photos,
    // and the next new knife starts empty again.
    void aCopyIsPostedAsANewKnife()
    {
        m_args->knifeToCopy = storedKnife();
        KnifeAddPage* editor = openEditor(nullptr);
        QVERIFY(!editor->isEditMode() && editor->form().isCopy());
        QVERIFY(!m_args->knifeToCopy);
        QCOMPARE(field(editor, "modelField")->text(), QStringLiteral("Velha"));
        QCOMPARE(field(editor, "knifeCodeField")->text(), QString());
        QVERIFY(editor->photoBytes().isEmpty());
        QTest::keyClicks(field(editor, "knifeCodeField")->lineEdit(), QStringLiteral("faca 02"));
        // Its own photo, as every knife needs one.
        m_picker->answers << QStringList{m_files.filePath(QStringLiteral("e.png"))};
        QTest::mouseClick(editor->findChild<QToolButton*>(QStringLiteral("addPhotoButton")), Qt::LeftButton);
        QTRY_COMPARE(editor->photoBytes().size(), 1);
        clickSave(editor);
        QTRY_COMPARE(m_app->navigator()->history(), QStringList{"/home"});
        const QJsonObject body = bodyOf(lastRequest("POST"));
        QVERIFY(!body.contains("id"));
        QCOMPARE(body["model"].toString(), QStringLiteral("Velha"));
        QCOMPARE(body["knifeCode"].toString(), QStringLiteral("FACA 02"));
        QCOMPARE(body["publicSlug"].toString(), QStringLiteral("faca-02"));
        QCOMPARE(body["supplier"].toString(), QStringLiteral("s7"));
        QVERIFY(!body["isPublic"].toBool());
        QCOMPARE(body["photos"].toArray().size(), 1); // the new one only

        KnifeAddPage* next = openEditor(nullptr);
        QVERIFY(!next->form().isCopy());
        QCOMPARE(field(next, "modelField")->text(), QString());
    }

    void aNewKnifeIsPostedAndTheKnivesTabShows()
    {
        KnifeAddPage* editor = openEditor(nullptr);
        fillRequired(editor);
        QTest::keyClicks(field(editor, "purchaseValueBRLField")->lineEdit(), QStringLiteral("100000"));
        QTest::keyClicks(field(editor, "usdExchangeRateField")->lineEdit(), QStringLiteral("500"));
        clickSave(editor);
        QTRY_COMPARE(m_app->navigator()->history(), QStringList{"/home"});
        const RecordedRequest post = lastRequest("POST");
        QCOMPARE(post.path, QStringLiteral("/knifes/u1"));
        const QJsonObject body = bodyOf(post);
        QVERIFY(!body.contains("id"));
        QCOMPARE(body["model"].toString(), QStringLiteral("Bowie"));
        QCOMPARE(body["knifeCode"].toString(), QStringLiteral("FACA 01"));
        QCOMPARE(body["supplier"].toString(), QStringLiteral("s2"));
        QCOMPARE(body["classification"].toString(), QStringLiteral("c1"));
        QCOMPARE(body["status"].toString(), QStringLiteral("inStock"));
        QCOMPARE(body["purchaseValueUSD"].toDouble(), 200.0);
        QCOMPARE(body["publicSlug"].toString(), QStringLiteral("faca-01"));
        QCOMPARE(body["publicTitle"].toString(), QStringLiteral("Bowie"));
        QCOMPARE(body["photos"].toArray().size(), 1);
        const QByteArray jpeg = QByteArray::fromBase64(body["photos"][0].toString().toLatin1());
        QCOMPARE(QImage::fromData(jpeg).width(), 900);
        QCOMPARE(m_args->tabIndex.value_or(-1), 1);
        QVERIFY(!m_args->knife);
        QCOMPARE(m_app->navigator()->top()->screenArguments(), m_args);
    }

    void aRefusedSaveKeepsTheInput()
    {
        m_saveStatus = 500;
        KnifeAddPage* editor = openEditor(nullptr);
        fillRequired(editor);
        clickSave(editor);
        QTRY_VERIFY(hasRequest("POST"));
        QTRY_COMPARE(Snackbar::currentText(editor),
                     QStringLiteral("Não foi possível salvar a faca. Seus dados continuam no formulário; "
                                    "tente novamente."));
        QCOMPARE(m_app->navigator()->history(), QStringList({"/home", "/knifes_add"}));
        QCOMPARE(field(editor, "modelField")->text(), QStringLiteral("Bowie"));
        QCOMPARE(editor->photoBytes().size(), 1);
        // A second try goes out again.
        m_saveStatus = 200;
        clickSave(editor);
        QTRY_COMPARE(m_app->navigator()->history(), QStringList{"/home"});
    }

    // The overlay stands while the knife is on its way; a second press meanwhile sends nothing more.
    void aSecondPressWhileSavingSendsOnce()
    {
        m_holdSave = true;
        KnifeAddPage* editor = openEditor(nullptr);
        fillRequired(editor);
        clickSave(editor);
        QTRY_COMPARE(m_server.heldCount(), 1);
        QVERIFY(editor->isBusy());
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Progress);
        clickSave(editor);
        QTest::qWait(50);
        m_server.releaseHeld(ScriptedResponse{200, "{\"message\": \"ok\"}"});
        QTRY_COMPARE(m_app->navigator()->history(), QStringList{"/home"});
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Hidden);
        int posts = 0;
        for (const auto& request : std::as_const(m_server.requests))
            posts += request.method == "POST" ? 1 : 0;
        QCOMPARE(posts, 1);
    }

    void aSaveAnswerOfTheWrongShapeIsReported()
    {
        m_saveBody = "{\"knife\": 5}";
        KnifeAddPage* editor = openEditor(nullptr);
        fillRequired(editor);
        clickSave(editor);
        QTRY_VERIFY(Snackbar::currentText(editor).startsWith(QStringLiteral("Erro: ")));
        QCOMPARE(m_app->navigator()->history(), QStringList({"/home", "/knifes_add"}));
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Hidden);
    }

    void editingKeepsWhatTheKnifeHolds_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("sold") << "sold"
                              << "Vendida";
        QTest::newRow("reserved, outside the offered ones") << "reserved"
                                                            << "Reservada";
    }
    void editingKeepsWhatTheKnifeHolds()
    {
        QFETCH(QString, status);
        QFETCH(QString, shown);
        auto knife = storedKnife();
        knife->status = status;
        KnifeAddPage* editor = openEditor(knife);
        QCOMPARE(title(editor), QStringLiteral("Editar faca"));
        QCOMPARE(combo(editor, "statusChoice")->currentText(), shown);
        // The supplier the list lacks comes first, selected.
        QComboBox* suppliers = combo(editor, "supplierChoice");
        QCOMPARE(suppliers->count(), 4);
        QCOMPARE(suppliers->itemText(0), QStringLiteral("Zé Antigo"));
        QCOMPARE(suppliers->currentIndex(), 0);
        QCOMPARE(combo(editor, "classificationChoice")->currentText(), QStringLiteral("CH - Chef"));
        QCOMPARE(field(editor, "purchaseDateField")->text(), QStringLiteral("05/03/2024"));
        QCOMPARE(field(editor, "purchaseValueBRLField")->text(), QStringLiteral("R$ 1.234,50"));
        QCOMPARE(field(editor, "publicSlugField")->text(), QStringLiteral("faca-velha"));
        QCOMPARE(field(editor, "publicTitleField")->text(), QStringLiteral("Velha"));
        QCOMPARE(editor->photoBytes().size(), 1);
        QVERIFY(editor->isPublicationExpanded());

        clickSave(editor);
        QTRY_COMPARE(m_app->navigator()->history(), QStringList{"/home"});
        const RecordedRequest put = lastRequest("PUT");
        const QJsonObject body = bodyOf(put);
        QCOMPARE(body["id"].toString(), QStringLiteral("k1"));
        QCOMPARE(body["status"].toString(), status);
        QCOMPARE(body["supplier"].toString(), QStringLiteral("s7"));
        QCOMPARE(body["purchaseDate"].toString(), QStringLiteral("2024-03-05"));
        QCOMPARE(body["isPublic"].toBool(), true);
    }

    void aSupplierCreatedOnTheSpotComesBackSelected_data()
    {
        QTest::addColumn<bool>("created");
        QTest::newRow("created") << true;
        QTest::newRow("cancelled") << false;
    }
    void aSupplierCreatedOnTheSpotComesBackSelected()
    {
        QFETCH(bool, created);
        KnifeAddPage* editor = openEditor(nullptr);
        QTest::keyClicks(field(editor, "modelField")->lineEdit(), QStringLiteral("Typed before"));
        chooseEntry(combo(editor, "supplierChoice"), 0);
        QCOMPARE(editor->selectedSupplier()->id.value_or(QString()), QStringLiteral("s1"));
        m_args->isEdit = true;

        chooseEntry(combo(editor, "supplierChoice"), 2);
        QTRY_COMPARE(m_app->navigator()->history(), QStringList({"/home", "/knifes_add", "/suppliers_add"}));
        auto* standIn = m_app->navigator()->top();
        QCOMPARE(standIn->screenArguments(), m_args);
        QCOMPARE(m_args->isEdit, std::optional<bool>(false));
        QVERIFY(!m_args->supplier);

        if (created) {
            m_suppliers.chop(1);
            m_suppliers +=
                QStringLiteral(", {\"_id\": {\"$oid\": \"s9\"}, \"firstName\": \"Nova\", \"lastName\": \"Forja\"}]");
            m_args->supplier = std::make_shared<Supplier>();
            m_args->supplier->id = QStringLiteral("s9");
            m_app->navigator()->pop(m_args);
            QTRY_COMPARE(editor->selectedSupplier() ? editor->selectedSupplier()->id.value_or(QString()) : QString(),
                         QStringLiteral("s9"));
            QCOMPARE(combo(editor, "supplierChoice")->currentText(), QStringLiteral("Nova Forja"));
        } else {
            m_app->navigator()->pop();
            QCOMPARE(m_app->navigator()->history(), QStringList({"/home", "/knifes_add"}));
            QTRY_VERIFY(!editor->selectedSupplier());
            QCOMPARE(combo(editor, "supplierChoice")->currentIndex(), -1);
        }
        QCOMPARE(field(editor, "modelField")->text(), QStringLiteral("Typed before"));
    }

    void publicationAndItsLinks()
    {
        KnifeAddPage* editor = openEditor(nullptr);
        QVERIFY(!editor->isPublicationExpanded());
        editor->findChild<QToolButton*>(QStringLiteral("publicationHeader"))->click();
        QVERIFY(editor->isPublicationExpanded());
        QTest::keyClicks(field(editor, "modelField")->lineEdit(), QStringLiteral("Faca X"));
        // Switched on with an empty title and public code: both are filled from the model.
        editor->findChild<ToggleSwitch*>(QStringLiteral("isPublicSwitch"))->click();
        QCOMPARE(field(editor, "publicTitleField")->text(), QStringLiteral("Faca X"));
        QCOMPARE(field(editor, "publicSlugField")->text(), QStringLiteral("faca-x"));
        const QString link = editor->knifePublicUrl().value_or(QString());
        QVERIFY(link.endsWith(QStringLiteral("/loja/loja-da-ana/faca/faca-x")));

        // Below the fold: pressed as a keyboard user would.
        editor->findChild<QPushButton*>(QStringLiteral("copyLinkButton"))->click();
        QCOMPARE(m_env->clipboard->content, link);
        QCOMPARE(Snackbar::currentText(editor), QStringLiteral("Link copiado"));
        editor->findChild<QPushButton*>(QStringLiteral("openLinkButton"))->click();
        QTRY_COMPARE(m_env->urls->launched, QList<QUrl>{QUrl(link)});
        editor->findChild<QPushButton*>(QStringLiteral("shareWhatsAppButton"))->click();
        QTRY_COMPARE(m_share->shared.size(), 1);
        QCOMPARE(m_share->shared.first().first, QStringLiteral("Olá, tenho interesse na faca Faca X.\nLink: ") + link);
    }

    void aStoreWithoutSlugHasNoLinks()
    {
        m_storeSlug.clear();
        KnifeAddPage* editor = openEditor(nullptr);
        QTest::keyClicks(field(editor, "knifeCodeField")->lineEdit(), QStringLiteral("abc"));
        QCOMPARE(field(editor, "publicSlugField")->text(), QStringLiteral("abc"));
        QVERIFY(!editor->knifePublicUrl());
        QVERIFY(editor->findChild<QWidget*>(QStringLiteral("linkButtons"))->isHidden());
    }

    void scrollingOverADropDownKeepsTheChoice()
    {
        KnifeAddPage* editor = openEditor(nullptr);
        auto* combo = editor->findChild<QComboBox*>(QStringLiteral("classificationChoice"));
        QVERIFY(combo && combo->count() > 1);
        combo->setCurrentIndex(0);
        editor->setFocus();
        const QPoint centre = combo->rect().center();
        QWheelEvent wheel(centre, combo->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(!wheel.isAccepted()); // left to the form, which scrolls
        // Also the drop-down just chosen from, which keeps the focus.
        combo->setFocus();
        QApplication::sendEvent(combo, &wheel);
        QCOMPARE(combo->currentIndex(), 0);
    }

    void datePickerInItsRange()
    {
        KnifeAddPage* editor = openEditor(nullptr);
        CustomTextFormField* date = field(editor, "purchaseDateField");
        QVERIFY(date->isReadOnly());
        const QDate today = QDate::currentDate();

        QTest::mouseClick(date->lineEdit(), Qt::LeftButton);
        auto* calendar = findInModals<QCalendarWidget>(editor, "datePickerCalendar");
        QVERIFY(calendar);
        QCOMPARE(calendar->minimumDate(), QDate(today.year() - 1, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(today.year() + 1, 1, 1));
        QCOMPARE(calendar->selectedDate(), today);
        QCOMPARE(calendar->locale().language(), QLocale::Portuguese);
        QTest::mouseClick(findInModals<QPushButton>(editor, "datePickerCancel"), Qt::LeftButton);
        QTRY_COMPARE(ModalLayer::openOver(editor).size(), 0);
        QVERIFY(date->text().isEmpty());

        QTest::mouseClick(date->lineEdit(), Qt::LeftButton);
        calendar = findInModals<QCalendarWidget>(editor, "datePickerCalendar");
        calendar->setSelectedDate(QDate(today.year(), 2, 9));
        QTest::mouseClick(findInModals<QPushButton>(editor, "datePickerOk"), Qt::LeftButton);
        QTRY_COMPARE(date->text(), QStringLiteral("09/02/%1").arg(today.year()));
        QCOMPARE(editor->selectedDate(), std::optional<QDate>(QDate(today.year(), 2, 9)));
    }

    void aFailedStartShowsTheBannerAndTriesAgain()
    {
        m_classifications = QStringLiteral("\"not a list\"");
        KnifeAddPage* editor = openEditor(nullptr);
        QVERIFY(editor->initError().has_value());
        auto* banner = editor->findChild<QWidget*>(QStringLiteral("initErrorBanner"));
        QVERIFY(banner->isVisible());
        // What could be loaded is there.
        QCOMPARE(combo(editor, "supplierChoice")->count(), 3);
        chooseEntry(combo(editor, "supplierChoice"), 1);

        m_classifications = QStringLiteral("[{\"_id\": {\"$oid\": \"c1\"}, \"name\": \"Caça\", \"acronym\": \"CC\"}]");
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("retryButton")), Qt::LeftButton);
        QTRY_VERIFY(!editor->isLoading());
        QVERIFY(!editor->initError());
        QVERIFY(!banner->isVisible());
        QCOMPARE(combo(editor, "classificationChoice")->count(), 1);
        // The suppliers came again as new records: the one chosen before is still the one shown and kept.
        QCOMPARE(editor->selectedSupplier()->id.value_or(QString()), QStringLiteral("s2"));
        QCOMPARE(combo(editor, "supplierChoice")->currentIndex(), 1);
    }

    // As a person does it: an empty editor on screen, then two pictures through the file picker.
    void pickedPhotosCanBeSeenAndTapped_data()
    {
        QTest::addColumn<bool>("desktopDialog");
        QTest::newRow("scripted picker") << false;
        QTest::newRow("desktop file dialog") << true;
    }
    void pickedPhotosCanBeSeenAndTapped()
    {
        QFETCH(bool, desktopDialog);
        if (desktopDialog) {
            PluginRegistrar registrar(QStringLiteral("file_picker"), m_env->registry, m_app.get());
            registerFilePickerPlugin(registrar);
        }
        KnifeAddPage* editor = openEditor(nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
        QTest::qWait(50); // laid out
        auto* add = editor->findChild<QToolButton*>(QStringLiteral("addPhotoButton"));
        int picked = 0;
        for (const char* name : {"a", "b"}) {
            const QString path = m_files.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
            if (!desktopDialog)
                m_picker->answers << QStringList{path};
            QTest::mouseClick(add, Qt::LeftButton);
            if (desktopDialog) {
                QFileDialog* dialog = nullptr;
                QTRY_VERIFY((dialog = m_app->findChild<QFileDialog*>()) && dialog->isVisible());
                dialog->selectFile(path);
                static_cast<QDialog*>(dialog)->accept(); // as the Open button does
            }
            ++picked;
            QTRY_COMPARE(editor->photoBytes().size(), picked);
        }
        auto* strip = editor->findChild<QScrollArea*>(QStringLiteral("photoStrip"));
        QTRY_VERIFY(strip->isVisible() && strip->width() >= 2 * 200 && strip->height() >= 200);
        for (int i = 0; i < 2; ++i) {
            // What is drawn at the middle of the tile's place is the tile itself: seen, and a tap reaches it.
            PhotoTile* tile = nullptr;
            QTRY_VERIFY((tile = editor->findChild<PhotoTile*>(QStringLiteral("photoTile%1").arg(i))) &&
                        tile->isVisible() && tile->size() == QSize(200, 200) &&
                        strip->viewport()->rect().contains(rectIn(tile, strip->viewport())) &&
                        m_app->childAt(rectIn(tile, m_app.get()).center()) == tile);
            QCOMPARE(tile->accessibleName(), QStringLiteral("Foto %1").arg(i + 1));
        }
        const QImage shown = m_app->grab().toImage();
        auto* second = editor->findChild<PhotoTile*>(QStringLiteral("photoTile1"));
        const QPoint middle = rectIn(second, m_app.get()).center();
        QCOMPARE(shown.pixelColor(middle).rgb(), second->picture().pixelColor(30, 20).rgb());
    }

    void typedTextSurvivesUntilSave_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("start ends after typing began") << "start";
        QTest::newRow("start run again") << "retry";
        QTest::newRow("supplier handed back") << "supplier";
        QTest::newRow("language switched") << "language";
    }
    void typedTextSurvivesUntilSave()
    {
        QFETCH(QString, event);
        const bool editing = event == QLatin1String("start") || event == QLatin1String("retry");
        std::shared_ptr<Knife> knife;
        if (editing) {
            knife = storedKnife();
            knife->notes = QStringLiteral("Nota antiga");
        }
        if (event == QLatin1String("start"))
            m_holdPhotos = true;
        if (event == QLatin1String("retry"))
            m_classifications = QStringLiteral("\"not a list\"");
        m_args->knife = knife;
        m_app->navigator()->open(QStringLiteral("/knifes_add"), m_args);
        auto* editor = qobject_cast<KnifeAddPage*>(m_app->navigator()->top());
        QVERIFY(editor);
        if (event == QLatin1String("start")) {
            QTRY_COMPARE(m_server.heldCount(), 1);
            QVERIFY(editor->isLoading());
        } else {
            QTRY_VERIFY(!editor->isLoading());
        }
        if (!editing)
            fillRequired(editor);
        if (!editor->isPublicationExpanded())
            editor->findChild<QToolButton*>(QStringLiteral("publicationHeader"))->click();

        QHash<QString, QString> typed;
        for (const auto& [name, key] : kTextFields) {
            CustomTextFormField* f = field(editor, name);
            const QString text = QStringLiteral("typed %1").arg(QString::fromLatin1(key));
            if (f->isMultiline()) {
                f->plainTextEdit()->setFocus();
                f->plainTextEdit()->selectAll();
                QTest::keyClicks(f->plainTextEdit(), text);
            } else {
                f->lineEdit()->setFocus();
                f->lineEdit()->selectAll();
                QTest::keyClicks(f->lineEdit(), text);
            }
            typed.insert(QString::fromLatin1(key),
                         QString::fromLatin1(key) == QLatin1String("knifeCode") ? text.toUpper() : text);
        }

        if (event == QLatin1String("start")) {
            m_server.releaseHeld(ScriptedResponse{200, pictureBytes(Qt::darkCyan, QSize(60, 40)), "image/png"});
            QTRY_VERIFY(!editor->isLoading());
        } else if (event == QLatin1String("retry")) {
            m_classifications = QStringLiteral("[{\"_id\": {\"$oid\": \"c2\"}, \"name\": \"Chef\"}]");
            QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("retryButton")), Qt::LeftButton);
            QTRY_VERIFY(!editor->isLoading());
            QVERIFY(!editor->initError());
        } else if (event == QLatin1String("supplier")) {
            chooseEntry(combo(editor, "supplierChoice"), 2);
            QTRY_COMPARE(m_app->navigator()->history(), QStringList({"/home", "/knifes_add", "/suppliers_add"}));
            m_suppliers.chop(1);
            m_suppliers +=
                QStringLiteral(", {\"_id\": {\"$oid\": \"s9\"}, \"firstName\": \"Nova\", \"lastName\": \"Forja\"}]");
            m_args->supplier = std::make_shared<Supplier>();
            m_args->supplier->id = QStringLiteral("s9");
            m_app->navigator()->pop(m_args);
            QTRY_VERIFY(editor->selectedSupplier());
        } else {
            Localization::instance().setLocale(QStringLiteral("en_US"));
            QTRY_COMPARE(field(editor, "notesField")->label(), QStringLiteral("Notes"));
        }
        for (const auto& [name, key] : kTextFields)
            QCOMPARE(field(editor, name)->text(), typed.value(QString::fromLatin1(key)));

        clickSave(editor);
        QTRY_COMPARE(m_app->navigator()->history(), QStringList{"/home"});
        const QJsonObject body = bodyOf(lastRequest(editing ? "PUT" : "POST"));
        for (const auto& [name, key] : kTextFields)
            QCOMPARE(body[QString::fromLatin1(key)].toString(), typed.value(QString::fromLatin1(key)));
    }

    void aPhotoThatDidNotLoadIsNamedRetriedAndAskedAbout_data()
    {
        QTest::addColumn<bool>("saveWithout");
        QTest::newRow("loaded again") << false;
        QTest::newRow("saved without it") << true;
    }
    void aPhotoThatDidNotLoadIsNamedRetriedAndAskedAbout()
    {
        QFETCH(bool, saveWithout);
        auto knife = storedKnife();
        knife->photos = QStringList{m_server.baseUrl() + QStringLiteral("/photos/1.png"),
                                    m_server.baseUrl() + QStringLiteral("/photos/2.png"),
                                    m_server.baseUrl() + QStringLiteral("/photos/3.png")};
        m_failedPhotos = {QStringLiteral("/photos/2.png")};
        KnifeAddPage* editor = openEditor(knife);
        QCOMPARE(editor->photoBytes().size(), 2);
        QCOMPARE(editor->missingPhotos(), QStringList{knife->photos->at(1)});
        // Said on the strip, by name, with a way to try again.
        auto* notice = editor->findChild<QLabel*>(QStringLiteral("missingPhotosText"));
        QVERIFY(notice && notice->isVisible());
        QVERIFY(notice->text().contains(QStringLiteral("Foto 2")));
        auto* placeholder = editor->findChild<QWidget*>(QStringLiteral("missingPhoto0"));
        QVERIFY(placeholder && placeholder->isVisible());
        QCOMPARE(placeholder->accessibleName(), QStringLiteral("Foto 2"));
        // In its place, between the first and the third.
        QTRY_VERIFY(placeholder->x() > editor->findChild<PhotoTile*>(QStringLiteral("photoTile0"))->x() &&
                    placeholder->x() < editor->findChild<PhotoTile*>(QStringLiteral("photoTile1"))->x());
        auto* reload = editor->findChild<QPushButton*>(QStringLiteral("reloadPhotosButton"));
        QVERIFY(reload && reload->isVisible());

        // Still failing: still named.
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(reload->isEnabled());
        QCOMPARE(editor->missingPhotos().size(), 1);

        // Saving now asks first; cancelling sends nothing.
        clickSave(editor);
        QPushButton* cancel = nullptr;
        QTRY_VERIFY((cancel = findInModals<QPushButton>(editor, "cancelButton")) != nullptr);
        QVERIFY(findInModals<QLabel>(editor, "message")->text().contains(QStringLiteral("Foto 2")));
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_COMPARE(ModalLayer::openOver(editor).size(), 0);
        QVERIFY(!hasRequest("PUT"));

        if (saveWithout) {
            // The sheet just cancelled hands its answer back on the next turn of the loop: press until asked.
            QPushButton* confirm = nullptr;
            QTRY_VERIFY((clickSave(editor), confirm = findInModals<QPushButton>(editor, "confirmButton")) != nullptr);
            QCOMPARE(confirm->text(), QStringLiteral("Salvar sem elas"));
            QTest::mouseClick(confirm, Qt::LeftButton);
            QTRY_COMPARE(m_app->navigator()->history(), QStringList{"/home"});
            QCOMPARE(bodyOf(lastRequest("PUT"))["photos"].toArray().size(), 2);
            return;
        }
        m_failedPhotos.clear();
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_COMPARE(editor->photoBytes().size(), 3);
        QVERIFY(editor->missingPhotos().isEmpty());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QImage::fromData(editor->photoBytes().at(i)).pixel(0, 0),
                     photoColour(QStringLiteral("/photos/%1.png").arg(i + 1)).rgb());
        QVERIFY(!notice->isVisible());
        clickSave(editor); // nothing is missing: no question
        QTRY_COMPARE(m_app->navigator()->history(), QStringList{"/home"});
        QCOMPARE(bodyOf(lastRequest("PUT"))["photos"].toArray().size(), 3);
    }

    void aRefusedSaveIsSeenAndTheButtonStaysClear_data()
    {
        QTest::addColumn<bool>("serverRefuses");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused by the server") << true << "saveMessage";
        QTest::newRow("fields to check") << false << "photosError";
    }
    void aRefusedSaveIsSeenAndTheButtonStaysClear()
    {
        QFETCH(bool, serverRefuses);
        QFETCH(QString, message);
        m_app->resize(800, 640);
        KnifeAddPage* editor = openEditor(nullptr);
        if (serverRefuses) {
            m_saveStatus = 500;
            fillRequired(editor);
        }
        // The person is at the bottom of the form, by the button.
        auto* scroll = editor->findChild<QScrollArea*>(QStringLiteral("formScroll"));
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        auto* save = editor->findChild<CustomElevatedButton*>(QStringLiteral("saveButton"));
        clickSave(editor);
        if (serverRefuses)
            QTRY_VERIFY(hasRequest("POST"));
        QTRY_VERIFY(!Snackbar::currentText(editor).isEmpty());

        auto* shown = editor->findChild<QLabel*>(message);
        QVERIFY(shown);
        QTRY_VERIFY(shown->isVisible());
        // Within the part of the screen that is seen.
        QWidget* seen = scroll->viewport()->isAncestorOf(shown) ? scroll->viewport() : editor;
        QTRY_VERIFY(seen->rect().contains(rectIn(shown, seen)));
        QVERIFY(!shown->text().isEmpty());
        // The button is on screen and the snack bar keeps clear of it.
        QVERIFY(save->isVisible());
        QVERIFY(editor->rect().contains(rectIn(save, editor)));
        auto* bar = editor->findChild<QWidget*>(QStringLiteral("snackbar"));
        QVERIFY(bar && bar->isVisible());
        QVERIFY(!rectIn(bar, editor).intersects(rectIn(save, editor)));
    }

private:
    bool hasRequest(const QByteArray& method) const
    {
        for (const auto& request : m_server.requests) {
            if (request.method == method)
                return true;
        }
        return false;
    }

    RecordedRequest lastRequest(const QByteArray& method) const
    {
        for (auto it = m_server.requests.crbegin(); it != m_server.requests.crend(); ++it) {
            if (it->method == method)
                return *it;
        }
        return {};
    }

    static QString title(QWidget* page) { return page->findChild<QLabel*>(QStringLiteral("appBarTitle"))->text(); }
};

QTEST_MAIN(TestKnifeEditor)
#include "test_knife_editor.moc"
