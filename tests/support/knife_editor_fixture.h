#pragma once

// The knife editor against a recording server that plays the backend: the
// store, suppliers, classifications and photos it answers, the save it
// accepts or refuses, and the steps a person takes on the editor. Shared by
// the editor's tests and its pictures.

#include "fake_documents.h"
#include "fake_session.h"
#include "gui_test_app.h"
#include "knife_test_support.h"
#include "recording_server.h"

#include "main/my_app.h"
#include "router/page.h"
#include "router/route_generator.h"
#include "services/catalog_config_service.h"
#include "utils/deployment_settings.h"
#include "views/knifes/knife_add_page.h"
#include "widgets/custom_elevated_button.h"
#include "widgets/custom_text_form_field.h"
#include "widgets/modal_layer.h"

#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// The supplier editor of these tests closes with the arguments it was given,
// after the test has written a supplier into them (or closes with nothing).
class StandInSupplierEditor : public Page
{
public:
    explicit StandInSupplierEditor(ScreenArgumentsPtr arguments) : Page(std::move(arguments))
    {
        setObjectName(QStringLiteral("SupplierAddPage"));
    }
};

// Each stored photo its own colour, by its number ("/photos/2.png").
inline QColor photoColour(const QString& path)
{
    const int number = path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0).toInt();
    return QColor::fromHsv(number * 90 % 360, 200, 160);
}

class KnifeEditorFixture : public QObject
{
public:
    // Once: the backend address and five small pictures to pick (a.png … e.png).
    bool setUpOnce()
    {
        qputenv("VORAK_BACKEND_URL", m_server.baseUrl().toUtf8());
        if (DeploymentSettings::current().backendBaseUrl != m_server.baseUrl())
            return false;
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            QFile file(m_files.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(pictureBytes(QColor::fromHsv(int(name[0]) * 40 % 360, 200, 200), QSize(60, 40)));
        }
        return true;
    }

    // Before each case: fakes, the default answers, the window on the home screen.
    void startApp()
    {
        m_env = std::make_unique<GuiTestEnvironment>();
        m_picker = std::make_shared<ScriptedFilePicker>();
        m_share = std::make_shared<RecordingShareSheet>();
        m_env->registry.provide<FilePicker>(m_picker);
        m_env->registry.provide<ShareSheet>(m_share);
        m_server.requests.clear();
        m_storeSlug = QStringLiteral("loja-da-ana");
        m_suppliers = QStringLiteral("[{\"_id\": {\"$oid\": \"s1\"}, \"firstName\": \"Ana\", \"lastName\": \"Lima\"},"
                                     " {\"_id\": {\"$oid\": \"s2\"}, \"firstName\": \"Rui\", \"lastName\": null}]");
        m_classifications = QStringLiteral("[{\"_id\": {\"$oid\": \"c1\"}, \"name\": \"Caça\", \"acronym\": \"CC\"},"
                                           " {\"_id\": {\"$oid\": \"c2\"}, \"name\": \"Chef\", \"acronym\": \"CH\"}]");
        m_saveStatus = 200;
        m_saveBody = "{\"message\": \"ok\"}";
        m_failedPhotos.clear();
        m_holdPhotos = false;
        m_holdSave = false;
        m_server.script = [this](const RecordedRequest& r) { return answer(r); };
        CatalogConfigService::reset();

        m_app = std::make_unique<MyApp>(nullptr, [](const RouteSettings& settings) -> Page* {
            if (settings.name == QStringLiteral("/suppliers_add")) {
                const auto* arguments = std::any_cast<ScreenArgumentsPtr>(&settings.arguments);
                return new StandInSupplierEditor(arguments ? *arguments : nullptr);
            }
            return RouteGenerator::generatorRoute(settings);
        });
        m_args = showHomeSignedIn(*m_app);
    }

    void stopApp()
    {
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
        m_app.reset();
        m_env.reset();
    }

protected:
    ScriptedResponse answer(const RecordedRequest& r)
    {
        const auto json = [](const QString& text) { return ScriptedResponse{200, text.toUtf8()}; };
        if (r.path == QStringLiteral("/public/catalog-config"))
            return json(QStringLiteral("{\"catalogBaseUrl\": \"https://catalogo.example\"}"));
        if (r.path == QStringLiteral("/store-profile/me"))
            return json(QStringLiteral("{\"storeProfile\": {\"slug\": \"%1\"}}").arg(m_storeSlug));
        if (r.path.startsWith(QStringLiteral("/suppliers/")))
            return json(QStringLiteral("{\"suppliers\": %1}").arg(m_suppliers));
        if (r.path == QStringLiteral("/classifications"))
            return json(QStringLiteral("{\"classifications\": %1}").arg(m_classifications));
        if (r.path.startsWith(QStringLiteral("/photos/"))) {
            if (m_failedPhotos.contains(r.path))
                return ScriptedResponse{404, "{}"};
            ScriptedResponse picture{200, pictureBytes(photoColour(r.path), QSize(60, 40)), "image/png"};
            picture.held = m_holdPhotos;
            return picture;
        }
        if (r.path.startsWith(QStringLiteral("/knifes/"))) {
            ScriptedResponse saved{m_saveStatus, m_saveBody};
            saved.held = m_holdSave && r.method != "GET";
            return saved;
        }
        return ScriptedResponse{404, "{}"};
    }

    std::shared_ptr<Knife> storedKnife()
    {
        auto knife = std::make_shared<Knife>();
        knife->id = QStringLiteral("k1");
        knife->authUser = m_args->authUser;
        knife->model = QStringLiteral("Velha");
        knife->knifeCode = QStringLiteral("FACA VELHA");
        knife->purchaseDate = QStringLiteral("2024-03-05");
        knife->purchaseValueBRL = 1234.5;
        knife->isPublic = true;
        knife->publicSlug = QStringLiteral("outra");
        knife->photos = QStringList{photoUrl(1)};
        auto supplier = std::make_shared<Supplier>();
        supplier->id = QStringLiteral("s7");
        supplier->firstName = QStringLiteral("Zé");
        supplier->lastName = QStringLiteral("Antigo");
        knife->supplier = supplier;
        auto classification = std::make_shared<Classification>();
        classification->id = QStringLiteral("c2");
        classification->name = QStringLiteral("Chef");
        knife->classification = classification;
        return knife;
    }

    QString photoUrl(int number) const { return m_server.baseUrl() + QStringLiteral("/photos/%1.png").arg(number); }

    KnifeAddPage* openEditor(std::shared_ptr<Knife> knife)
    {
        m_args->knife = std::move(knife);
        m_app->navigator()->open(QStringLiteral("/knifes_add"), m_args);
        auto* editor = qobject_cast<KnifeAddPage*>(m_app->navigator()->top());
        if (!editor)
            return nullptr;
        (void)QTest::qWaitFor([editor] { return !editor->isLoading(); }, 10000);
        return editor;
    }

    // A photo, the second supplier, the first classification, model "Bowie" and code "FACA 01".
    void fillRequired(KnifeAddPage* editor)
    {
        m_picker->answers << QStringList{m_files.filePath(QStringLiteral("e.png"))};
        QTest::mouseClick(editor->findChild<QToolButton*>(QStringLiteral("addPhotoButton")), Qt::LeftButton);
        (void)QTest::qWaitFor([editor] { return editor->photoBytes().size() == 1; }, 5000);
        chooseEntry(combo(editor, "supplierChoice"), 1);
        chooseEntry(combo(editor, "classificationChoice"), 0);
        QTest::keyClicks(field(editor, "modelField")->lineEdit(), QStringLiteral("Bowie"));
        QTest::keyClicks(field(editor, "knifeCodeField")->lineEdit(), QStringLiteral("faca 01"));
    }

    static void chooseEntry(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    static void clickSave(KnifeAddPage* editor)
    {
        editor->findChild<CustomElevatedButton*>(QStringLiteral("saveButton"))->click();
    }

    template <class T> static T* findInModals(QWidget* context, const char* name)
    {
        for (ModalLayer* modal : ModalLayer::openOver(context)) {
            if (auto* found = modal->findChild<T*>(QString::fromLatin1(name)))
                return found;
        }
        return nullptr;
    }

    static CustomTextFormField* field(QWidget* editor, const char* name)
    {
        return editor->findChild<CustomTextFormField*>(QString::fromLatin1(name));
    }
    static QComboBox* combo(QWidget* editor, const char* name)
    {
        return editor->findChild<QComboBox*>(QString::fromLatin1(name));
    }

    RecordingServer m_server;
    FakeSession m_session;
    QTemporaryDir m_files;
    std::unique_ptr<GuiTestEnvironment> m_env;
    std::shared_ptr<ScriptedFilePicker> m_picker;
    std::shared_ptr<RecordingShareSheet> m_share;
    std::unique_ptr<MyApp> m_app;
    ScreenArgumentsPtr m_args;
    QString m_storeSlug;
    QString m_suppliers;
    QString m_classifications;
    int m_saveStatus = 200;
    QByteArray m_saveBody;
    QStringList m_failedPhotos; // photo paths that answer 404
    bool m_holdPhotos = false;  // photo downloads wait for the test
    bool m_holdSave = false;    // the knife's POST or PUT waits for the test
};
