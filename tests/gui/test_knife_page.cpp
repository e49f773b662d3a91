// The knife list: loading, sorting, paging, selection, the action menu, the
// publication dialog and the list document, against a recording server.

#include "coro_test.h"
#include "fake_documents.h"
#include "fake_session.h"
#include "gui_test_app.h"
#include "recording_server.h"

#include "models/auth_users.h"
#include "models/json_support.h"
#include "platform/paths.h"
#include "utils/deployment_settings.h"
#include "views/home_page.h"
#include "views/knifes/knife_action_menu.h"
#include "views/knifes/knife_page.h"
#include "views/knifes/knife_photo_cache.h"
#include "views/knifes/knife_publication_dialog.h"
#include "views/knifes/knife_table_view.h"
#include "widgets/toggle_switch.h"
#include "widgets/modal_layer.h"
#include "widgets/progress_overlay.h"
#include "widgets/show_modal_dialog.h"
#include "widgets/snackbar.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QString kCatalog = QStringLiteral("https://catalogo.example.com");

struct KnifeRow
{
    QString id;
    QString code;
    QString model;
    QString classification; // description key
    QString status;
    bool isPublic = false;
    QString photo; // URL of the first photo
};

Json knifeJson(const KnifeRow& row)
{
    Json k = Json::object();
    k["_id"] = {{"$oid", row.id.toStdString()}};
    k["auth_user"] = {{"_id", {{"$oid", "u1"}}}, {"uid", "uid-123"}};
    if (!row.code.isNull())
        k["knifeCode"] = row.code.toStdString();
    if (!row.model.isNull())
        k["model"] = row.model.toStdString();
    if (!row.classification.isNull())
        k["classification"] = {{"_id", {{"$oid", "c1"}}}, {"description", row.classification.toStdString()}};
    if (!row.status.isNull())
        k["status"] = row.status.toStdString();
    k["isPublic"] = row.isPublic;
    if (!row.photo.isEmpty())
        k["photos"] = {row.photo.toStdString()};
    return k;
}

QList<KnifeRow> numbered(int count)
{
    QList<KnifeRow> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("k%1").arg(i), QStringLiteral("FX-%1").arg(i, 4, 10, QLatin1Char('0')),
                     QStringLiteral("Modelo %1").arg(i)});
    return rows;
}

// A picture that looks a little like a blade on a coloured background.
QByteArray photo(int n)
{
    QImage image(640, 420, QImage::Format_RGB32);
    const QColor colours[] = {QColor(0x5D, 0x40, 0x37), QColor(0x37, 0x47, 0x4F), QColor(0x26, 0x32, 0x38),
                              QColor(0x4E, 0x34, 0x2E), QColor(0x1B, 0x5E, 0x20), QColor(0x3E, 0x27, 0x23),
                              QColor(0x21, 0x21, 0x21), QColor(0x6D, 0x4C, 0x41)};
    image.fill(colours[n % 8]);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xCF, 0xD8, 0xDC));
    QPolygonF blade;
    blade << QPointF(80, 230) << QPointF(420, 180) << QPointF(560, 200) << QPointF(420, 250) << QPointF(80, 250);
    p.drawPolygon(blade);
    p.setBrush(QColor(0x8D, 0x6E, 0x63));
    p.drawRoundedRect(QRectF(20, 222, 110, 40), 12, 12);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

Json body(const RecordedRequest& request)
{
    return request.body.isEmpty() ? Json() : Json::parse(request.body.toStdString());
}

} // namespace

class TestKnifePage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("VORAK_BACKEND_URL", m_server.baseUrl().toUtf8());
        QCOMPARE(DeploymentSettings::current().backendBaseUrl, m_server.baseUrl());
        m_server.script = [this](const RecordedRequest& request) { return answer(request); };
    }

    void init()
    {
        m_env = std::make_unique<GuiTestEnvironment>();
        m_paths = std::make_shared<TempPaths>();
        m_env->registry.provide<Paths>(m_paths);
        m_server.requests.clear();
        m_knives = numbered(3);
        m_storeSlug = QStringLiteral("loja-a");
        m_refused.clear();
        m_pdfStatus = 200;
        m_listAnswer.reset();
    }

    void cleanup()
    {
        m_page = nullptr;
        m_window.reset();
        ProgressOverlay::dismiss();
        m_env.reset();
    }

    // The paging rules themselves are checked on KnifeListState; here the drop-downs drive them.
    void thousandAndOneKnivesInThreePages()
    {
        m_knives = numbered(1001);
        KnifePage* page = open();
        QCOMPARE(page->pageSizeBox()->currentText(), QStringLiteral("500"));
        QCOMPARE(page->pageBox()->count(), 3);

        QTest::keyClick(page->pageBox(), Qt::Key_End);
        QCOMPARE(page->currentPage(), 3);
        QCOMPARE(codes(page), (QStringList{"FX-1001"}));
        const auto* range = page->findChild<QLabel*>(QStringLiteral("rangeText"));
        QCOMPARE(range->text(), QStringLiteral("Mostrando 1001\u20131001 de 1001 resultados "));

        // A new page size returns to page 1; another page keeps the size.
        QTest::keyClick(page->pageSizeBox(), Qt::Key_Home); // 10
        QCOMPARE(page->pageSize(), 10);
        QCOMPARE(page->pageBox()->currentText(), QStringLiteral("1"));
        QCOMPARE(page->pageBox()->count(), 101);
        QTest::keyClick(page->pageBox(), Qt::Key_Down);
        QCOMPARE(page->currentPage(), 2);
        QCOMPARE(page->pageSizeBox()->currentText(), QStringLiteral("10"));
        QCOMPARE(codes(page).first(), QStringLiteral("FX-0011"));
        QCOMPARE(range->text(), QStringLiteral("Mostrando 11\u201320 de 1001 resultados "));
    }

    void sortingTogglesAndReloadReturnsToCode()
    {
        m_knives = {{QStringLiteral("k1"), QStringLiteral("C-1"), QStringLiteral("beta"), QStringLiteral("z")},
                    {QStringLiteral("k2"), QStringLiteral("A-1"), QStringLiteral("Álamo"), QStringLiteral("y")},
                    {QStringLiteral("k3"), QStringLiteral("B-1"), QStringLiteral("gama"), QStringLiteral("x")}};
        KnifePage* page = open();
        KnifeTableView* table = page->table();
        QCOMPARE(page->sortColumnIndex(), 0);

        // Wide: code 0, photo 1, model 2, classification 3, catalogue 4.
        QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          table->headerPoint(KnifeTableModel::Column::Model));
        QCOMPARE(page->sortColumnIndex(), 2);
        QVERIFY(page->sortAscending());
        QCOMPARE(codes(page), (QStringList{"A-1", "C-1", "B-1"}));
        QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          table->headerPoint(KnifeTableModel::Column::Model));
        QVERIFY(!page->sortAscending());
        QCOMPARE(codes(page), (QStringList{"B-1", "C-1", "A-1"}));

        // Another column starts ascending; the photo column does not sort.
        QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          table->headerPoint(KnifeTableModel::Column::Classification));
        QCOMPARE(page->sortColumnIndex(), 3);
        QVERIFY(page->sortAscending());
        QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          table->headerPoint(KnifeTableModel::Column::Photo));
        QCOMPARE(page->sortColumnIndex(), 3);

        // Narrow: the same column, at its narrow position.
        m_window->resize(650, 800);
        QTRY_VERIFY(!page->isWide());
        QCOMPARE(page->sortColumnIndex(), 2);

        runTask(page->getKnifes());
        QCOMPARE(page->sortColumnIndex(), 0);
        QVERIFY(page->sortAscending());
        QCOMPARE(codes(page), (QStringList{"A-1", "B-1", "C-1"}));
    }

    // The header box and the tick boxes drive the selection; that it survives paging
    // and sorting is checked on KnifeListState.
    void selectAllThenUntickOne()
    {
        m_knives = numbered(12);
        KnifePage* page = open();
        QTest::keyClick(page->pageSizeBox(), Qt::Key_Home); // 10 a page
        KnifeTableView* table = page->table();
        QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          table->headerPoint(KnifeTableModel::Column::Select));
        QCOMPARE(page->selectedKnives(), page->pageKnives());
        QCOMPARE(table->header()->selectAllState(), Qt::Checked);

        const KnifePtr third = page->pageKnives().at(2);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->tickPoint(2));
        QCOMPARE(page->selectedKnives().size(), 9);
        QVERIFY(!page->selectedKnives().contains(third));
        QCOMPARE(page->pageKnives().at(2), third); // still shown
        QCOMPARE(table->header()->selectAllState(), Qt::PartiallyChecked);
        const auto* model = table->model();
        QCOMPARE(model->data(model->index(2, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(model->data(model->index(3, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));

        // Another page shows its own state in the header box.
        QTest::keyClick(page->pageBox(), Qt::Key_Down);
        QCOMPARE(page->selectedKnives().size(), 9);
        QCOMPARE(table->header()->selectAllState(), Qt::Unchecked);
        QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          table->headerPoint(KnifeTableModel::Column::Code));
        QCOMPARE(page->selectedKnives().size(), 9);
        // Descending: page 1 now also holds two knives that were never ticked.
        QCOMPARE(table->header()->selectAllState(), Qt::PartiallyChecked);
    }

    void actionMenuEntries_data()
    {
        QTest::addColumn<int>("ticked");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("one") << 1 << QStringList{"Publicar", "Ocultar", "Copiar link", "Excluir", "Imprimir"};
        QTest::newRow("two") << 2 << QStringList{"Publicar", "Ocultar", "Excluir", "Imprimir"};
    }
    void actionMenuEntries()
    {
        QFETCH(int, ticked);
        QFETCH(QStringList, labels);
        KnifePage* page = open();
        QVERIFY(page->addButton()->isVisible());
        tick(page, ticked);
        QVERIFY(!page->addButton()->isVisible());
        QVERIFY(page->actionMenu()->isVisible());
        QTest::mouseClick(page->actionMenu()->toggleButton(), Qt::LeftButton);
        QVERIFY(page->actionMenu()->isOpen());
        QCOMPARE(page->actionMenu()->entryLabels(), labels);
    }

    void copyLink_data()
    {
        QTest::addColumn<QString>("storeSlug");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("message");
        QTest::newRow("store with slug") << "loja-a" << kCatalog + "/loja/loja-a/faca/fx-0001"
                                         << "Link copiado";
        QTest::newRow("no store slug") << ""
                                       << ""
                                       << "Configure a loja e o código/slug da faca";
    }
    void copyLink()
    {
        QFETCH(QString, storeSlug);
        QFETCH(QString, clipboard);
        QFETCH(QString, message);
        m_storeSlug = storeSlug;
        KnifePage* page = open();
        tick(page, 1);
        chooseAction(page, QStringLiteral("copyLinkAction"));
        QCOMPARE(m_env->clipboard->content, clipboard);
        QCOMPARE(Snackbar::currentText(page), message);
        QCOMPARE(page->selectedKnives().size(), 1); // copying keeps the selection
    }

    void publishSendsModelAsTitleAndSlug()
    {
        m_knives = {{QStringLiteral("k1"), QStringLiteral("Faca Ação Ñ 01"), QStringLiteral("Bowie")},
                    {QStringLiteral("k2"), QStringLiteral("ZZ-2"), QStringLiteral("Tanto")}};
        KnifePage* page = open();
        tick(page, 2);
        m_refused = {QStringLiteral("/knives/k2/publish")};
        m_server.requests.clear();
        chooseAction(page, QStringLiteral("publishAction"));
        QTRY_VERIFY(page->selectedKnives().isEmpty() && !page->isLoading() &&
                    ProgressOverlay::mode() == ProgressOverlay::Mode::Hidden);

        // One request at a time, in the order of ticking, then the reload.
        QCOMPARE(paths(), (QStringList{"PUT /knives/k1/publish", "PUT /knives/k2/publish", "GET /knifes/u1"}));
        const Json sent = body(m_server.requests.at(0));
        QVERIFY(sent["isPublic"] == true);
        QVERIFY(sent["publicTitle"] == "Bowie");
        QVERIFY(sent["publicSlug"] == "faca-acao-01");
        // The refused one is reported.
        QCOMPARE(Snackbar::currentText(page), QStringLiteral("Não foi possível concluir para 1 de 2 facas."));
    }

    void hideSendsUnpublishOnly()
    {
        KnifePage* page = open();
        tick(page, 2);
        m_server.requests.clear();
        chooseAction(page, QStringLiteral("hideAction"));
        QTRY_VERIFY(page->selectedKnives().isEmpty() && !page->isLoading() &&
                    ProgressOverlay::mode() == ProgressOverlay::Mode::Hidden);
        QCOMPARE(paths(), (QStringList{"PUT /knives/k1/unpublish", "PUT /knives/k2/unpublish", "GET /knifes/u1"}));
        QVERIFY(m_server.requests.at(0).body.isEmpty());
        QCOMPARE(Snackbar::currentText(page), QString());
    }

    void deletingTheSelectionAsksFirst()
    {
        KnifePage* page = open();
        tick(page, 2);
        m_server.requests.clear();

        chooseAction(page, QStringLiteral("deleteAction"));
        auto* sheet = m_window->findChild<ShowModalDialog*>(QStringLiteral("confirmSheet"));
        QVERIFY(sheet);
        QCOMPARE(sheet->titleLabel()->text(), QStringLiteral("Atenção"));
        QVERIFY(sheet->messageLabel()->text().contains(QStringLiteral("2")));
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<ShowModalDialog*>(QStringLiteral("confirmSheet")));
        QVERIFY(m_server.requests.isEmpty());
        QCOMPARE(page->selectedKnives().size(), 2);

        m_refused = {QStringLiteral("DELETE k1")};
        chooseAction(page, QStringLiteral("deleteAction"));
        sheet = m_window->findChild<ShowModalDialog*>(QStringLiteral("confirmSheet"));
        QVERIFY(sheet);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(page->selectedKnives().isEmpty() && !page->isLoading() &&
                    ProgressOverlay::mode() == ProgressOverlay::Mode::Hidden);
        QCOMPARE(paths(), (QStringList{"DELETE /knifes/u1", "DELETE /knifes/u1", "GET /knifes/u1"}));
        QVERIFY(body(m_server.requests.at(0)) == Json({{"id", "k1"}}));
        QVERIFY(body(m_server.requests.at(1)) == Json({{"id", "k2"}}));
        QCOMPARE(Snackbar::currentText(page), QStringLiteral("Não foi possível concluir para 1 de 2 facas."));
    }

    void printSendsTheListDocumentRequest_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withoutPurchasePrice");
        QTest::newRow("yes") << "printYesButton" << 200 << false;
        QTest::newRow("no") << "printNoButton" << 200 << true;
        QTest::newRow("server fails") << "printYesButton" << 500 << false;
    }
    void printSendsTheListDocumentRequest()
    {
        QFETCH(QString, button);
        QFETCH(int, status);
        QFETCH(bool, withoutPurchasePrice);
        m_pdfStatus = status;
        KnifePage* page = open();
        tick(page, 2);
        m_server.requests.clear();
        chooseAction(page, QStringLiteral("printAction"));
        auto* choice = m_window->findChild<QPushButton*>(button);
        QVERIFY(choice);
        QTest::mouseClick(choice, Qt::LeftButton);
        QTRY_COMPARE(m_server.requests.size(), 1);
        const RecordedRequest& request = m_server.requests.first();
        QCOMPARE(request.path, QStringLiteral("/generate-pdf"));
        const Json sent = body(request);
        QCOMPARE(int(sent["knife_list"].size()), 2);
        QVERIFY(sent["knife_list"][0]["id"] == "k1");
        QVERIFY(sent["without_price_purchase"] == withoutPurchasePrice);
        QVERIFY(sent["locale"] == "pt");
        if (status == 200) {
            QTRY_COMPARE(m_env->files->opened.size(), 1);
            QVERIFY(m_env->files->opened.first().endsWith(QStringLiteral("/knifes_list.pdf")));
        } else {
            QTRY_COMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Error);
            QCOMPARE(ProgressOverlay::text(), QStringLiteral("Erro ao gerar PDF"));
            QVERIFY(m_env->files->opened.isEmpty());
        }
        QCOMPARE(page->selectedKnives().size(), 2); // printing keeps the selection
    }

    void publicationDialogSwitchedOffSendsOnlyUnpublish()
    {
        m_knives = {{QStringLiteral("k1"), QStringLiteral("FX-01"), QStringLiteral("Bowie"), {}, {}, true}};
        KnifePage* page = open();
        auto* dialog = openPublication(page, 0);
        QVERIFY(dialog->publishSwitch()->isChecked());
        QCOMPARE(dialog->titleField()->text(), QStringLiteral("Bowie")); // no title yet: the model
        QVERIFY(dialog->codeLabel()->text().endsWith(QStringLiteral("fx-01")));
        QVERIFY(dialog->linkButton());
        QCOMPARE(dialog->linkButton()->text(), kCatalog + "/loja/loja-a/faca/fx-01");

        QTest::mouseClick(dialog->publishSwitch(), Qt::LeftButton);
        dialog->titleField()->setText(QStringLiteral("Outro título"));
        QTest::mouseClick(dialog->highlightChip(), Qt::LeftButton);
        m_server.requests.clear();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->isLoading() && ProgressOverlay::mode() == ProgressOverlay::Mode::Hidden &&
                    m_server.requests.size() == 2);
        QCOMPARE(paths(), (QStringList{"PUT /knives/k1/unpublish", "GET /knifes/u1"}));
        QVERIFY(m_server.requests.first().body.isEmpty());
    }

    void publicationDialogSavesTheCopy()
    {
        m_knives = {{QStringLiteral("k1"), QStringLiteral("FX-01"), QStringLiteral("Bowie")}};
        KnifePage* page = open();
        auto* dialog = openPublication(page, 0);
        QVERIFY(!dialog->publishSwitch()->isChecked());

        // Copying the link keeps the dialog open.
        QTest::mouseClick(dialog->copyLinkButton(), Qt::LeftButton);
        QCOMPARE(m_env->clipboard->content, kCatalog + "/loja/loja-a/faca/fx-01");
        QCOMPARE(ModalLayer::openOver(m_window.get()).size(), 1);
        QTest::mouseClick(dialog->linkButton(), Qt::LeftButton);
        QTRY_COMPARE(m_env->urls->launched.size(), 1);
        QCOMPARE(m_env->urls->launched.first().toString(), kCatalog + "/loja/loja-a/faca/fx-01");

        QTest::mouseClick(dialog->publishSwitch(), Qt::LeftButton);
        dialog->titleField()->clear();
        dialog->descriptionField()->setPlainText(QStringLiteral("Aço 52100\nCabo de ébano"));
        QTest::mouseClick(dialog->showPriceChip(), Qt::LeftButton);
        m_server.requests.clear();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->isLoading() && m_server.requests.size() == 2);
        QCOMPARE(paths(), (QStringList{"PUT /knives/k1/publish", "GET /knifes/u1"}));
        const Json expected = {
            {"isPublic", true},      {"publicTitle", "Bowie"}, {"publicDescription", "Aço 52100\nCabo de ébano"},
            {"publicSlug", "fx-01"}, {"showPrice", true},      {"highlighted", false}};
        QVERIFY(body(m_server.requests.first()) == expected);
    }

    void cancellingThePublicationChangesNothing()
    {
        m_knives = {{QStringLiteral("k1"), QStringLiteral("FX-01"), QStringLiteral("Bowie")}};
        KnifePage* page = open();
        const KnifePtr knife = page->pageKnives().first();
        auto* dialog = openPublication(page, 0);
        QTest::mouseClick(dialog->publishSwitch(), Qt::LeftButton);
        m_server.requests.clear();
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(ModalLayer::openOver(m_window.get()).isEmpty());
        QVERIFY(!knife->isPublic);
        QVERIFY(m_server.requests.isEmpty());
    }

    void layoutsAndChips()
    {
        m_knives = {{QStringLiteral("k1"), QStringLiteral("A"), QStringLiteral("m"), QStringLiteral("hunting"),
                     QStringLiteral("sold"), true},
                    {QStringLiteral("k2"), QStringLiteral("B"), {}, {}, QStringLiteral("reserved")},
                    {QStringLiteral("k3"), QStringLiteral("C"), {}, {}, QStringLiteral("inStock")}};
        KnifePage* page = open();
        QVERIFY(page->isWide());
        QCOMPARE(page->table()->model()->columnCount(), 6); // tick boxes and five columns
        const auto labels = [](const KnifePtr& knife) {
            QStringList list;
            for (const KnifeChip& chip : catalogStatusChips(*knife))
                list << chip.label;
            return list;
        };
        QCOMPARE(labels(page->pageKnives().at(0)), (QStringList{"Publicado", "Vendido"}));
        QCOMPARE(labels(page->pageKnives().at(1)), (QStringList{"Oculto", "Reservado"}));
        QCOMPARE(labels(page->pageKnives().at(2)), (QStringList{"Oculto"}));

        m_window->resize(700, 800);
        QTRY_VERIFY(!page->isWide());
        QCOMPARE(page->table()->model()->columnCount(), 4); // tick boxes, code, model with chips, classification
        // The catalogue chip sits under the model now and still opens the dialog.
        openPublication(page, 1);
    }

    void photosLoadOnceForTheLifeOfThePage()
    {
        const QString url = m_server.baseUrl() + "/photos/1.jpg";
        m_knives = {{"k1", "A", "m", {}, {}, false, url}, {"k2", "B", "n", {}, {}, false, url}, {"k3", "C", "o"}};
        KnifePage* page = open();
        QTRY_VERIFY(!page->photoCache()->photo(url).isNull());
        // Redrawing, paging and sorting show the kept thumbnail; nothing is fetched again.
        QTest::mouseClick(page->table()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          page->table()->headerPoint(KnifeTableModel::Column::Model));
        QTest::keyClick(page->pageSizeBox(), Qt::Key_Home);
        page->table()->viewport()->repaint();
        QTest::qWait(100);
        int fetched = 0;
        for (const auto& r : m_server.requests)
            fetched += r.path == QLatin1String("/photos/1.jpg") ? 1 : 0;
        QCOMPARE(fetched, 1);
        QCOMPARE(page->photoCache()->photo(url).deviceIndependentSize(), QSizeF(80, 80));
    }

    void languageChangeRedrawsAndReloadsKeepingTheSelection()
    {
        KnifePage* page = open();
        tick(page, 1);
        m_server.requests.clear();
        Localization::instance().setLocale(QStringLiteral("en_US"));
        QTRY_VERIFY(!page->isLoading() && paths() == QStringList{"GET /knifes/u1"});
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("rangeText"))->text(),
                 QStringLiteral("Showing 1\u20133 of 3 results "));
        QCOMPARE(page->table()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Knife code"));
        QCOMPARE(page->addButton()->text(), QStringLiteral("Add"));
        // The reload brings new records; the ticked knife stays ticked.
        QCOMPARE(page->selectedKnives().size(), 1);
        QCOMPARE(page->selectedKnives().first(), page->pageKnives().first());
        QCOMPARE(page->selectedKnives().first()->id, QStringLiteral("k1"));
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
    }

    void classificationShowsItsDescriptionInTheLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("shown");
        QTest::newRow("key in English") << "en_US"
                                        << "huntingKnife"
                                        << "Hunting knife";
        QTest::newRow("key in Portuguese") << "pt_BR"
                                           << "huntingKnife"
                                           << "Faca de caça";
        QTest::newRow("an older record's sentence as it is") << "en_US"
                                                             << "Faca de caça"
                                                             << "Faca de caça";
    }
    void classificationShowsItsDescriptionInTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, description);
        QFETCH(QString, shown);
        const auto restore = qScopeGuard([] { Localization::instance().setLocale(QStringLiteral("pt_BR")); });
        Localization::instance().setLocale(locale);
        m_knives = {{QStringLiteral("k1"), QStringLiteral("FX-1"), QStringLiteral("Bowie"), description}};
        KnifePage* page = open();
        auto* model = qobject_cast<KnifeTableModel*>(page->table()->model());
        const int section = model->sectionOf(KnifeTableModel::Column::Classification);
        QCOMPARE(model->data(model->index(0, section)).toString(), shown);
    }

    void emptyListInvitesToAdd()
    {
        m_knives.clear();
        KnifePage* page = open();
        auto* text = page->findChild<QLabel*>(QStringLiteral("emptyKnivesText"));
        QVERIFY(text->isVisible());
        QCOMPARE(text->text(), QStringLiteral("Para adicionar uma nova faca, clique no botão Adicionar."));
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("knifeBottomBar"))->isVisible());
        QVERIFY(!page->loadFailed());
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("knivesLoadFailed"))->isVisible());
    }

    void aFailedLoadSaysSoAndTriesAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("refused") << 500 << QByteArray("{}");
        QTest::newRow("malformed") << 200 << QByteArray("{\"knifes\": 7}");
    }
    void aFailedLoadSaysSoAndTriesAgain()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_listAnswer = ScriptedResponse{status, body};
        KnifePage* page = open();
        QVERIFY(page->loadFailed());
        QVERIFY(!page->findChild<QLabel*>(QStringLiteral("emptyKnivesText"))->isVisible());
        auto* failed = page->findChild<QWidget*>(QStringLiteral("knivesLoadFailed"));
        QVERIFY(failed->isVisible());
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("knivesLoadFailedText"))->text(),
                 QStringLiteral("Não foi possível carregar suas facas. Verifique a conexão e tente novamente."));
        if (const QString dir = qEnvironmentVariable("VORAK_SHOTS_DIR"); !dir.isEmpty())
            m_window->grab().save(dir + QStringLiteral("/knives-load-failed.png"));

        m_listAnswer.reset();
        m_server.requests.clear();
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("retryKnivesButton")), Qt::LeftButton);
        QTRY_VERIFY(!page->isLoading() && paths() == QStringList{"GET /knifes/u1"});
        QVERIFY(!page->loadFailed());
        QVERIFY(!failed->isVisible());
        QCOMPARE(page->allKnives().size(), 3);
        QVERIFY(page->table()->isVisible());

        // A later failure keeps the list in hand and says the reload failed.
        m_listAnswer = ScriptedResponse{500, "{}"};
        runTask(page->getKnifes());
        QCOMPARE(page->allKnives().size(), 3);
        QVERIFY(page->table()->isVisible());
        QCOMPARE(Snackbar::currentText(page),
                 QStringLiteral("Não foi possível carregar suas facas. Verifique a conexão e tente novamente."));
    }

    // Pictures of the list for a person to look at: VORAK_SHOTS_DIR=/some/dir.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("VORAK_SHOTS_DIR");
        if (dir.isEmpty())
            QSKIP("VORAK_SHOTS_DIR not set");
        QDir().mkpath(dir);
        const QString base = m_server.baseUrl();
        m_knives = {
            {"k1", "FX-0001", "Bowie Caçador 10\"", "Caça", "sold", true, base + "/photos/1.jpg"},
            {"k2", "FX-0002", "Faca do Chef Gyuto 240 mm com cabo de ébano e virola de bronze", "Cozinha", "", false,
             base + "/photos/2.jpg"},
            {"k3", "FX-0003", "Tanto Urbano", "Tática", "reserved", false, base + "/photos/3.jpg"},
            {"k4", "FX-0004", "Skinner Clássica", "Caça", "inStock", true},
            {"k5", "FX-0005", "Campeira Gaúcha", "", "collection", false, base + "/photos/5.jpg"},
            {"k6", "FX-0006", "Nessmuk", "Bushcraft", "", true, base + "/photos/6.jpg"},
            {"k7", "FX-0007", "Sax Viking", "", "sold", false},
            {"k8", "FX-0008", "Puukko", "Bushcraft", "", false, base + "/photos/8.jpg"},
        };
        for (int i = 9; i <= 1001; ++i)
            m_knives.append({QStringLiteral("k%1").arg(i), QStringLiteral("FX-%1").arg(i, 4, 10, QLatin1Char('0')),
                             QStringLiteral("Modelo %1").arg(i)});
        for (const QString& locale : {QStringLiteral("pt_BR"), QStringLiteral("en_US")}) {
            Localization::instance().setLocale(locale);
            const QString tag = locale.left(2);
            for (const int width : {1100, 640}) {
                const QString name =
                    dir + QStringLiteral("/knife-list-%1-%2").arg(tag, width > 700 ? "wide" : "narrow");
                KnifePage* page = openHome(width);
                QTest::qWait(600); // thumbnails
                m_window->grab().save(name + ".png");
                tick(page, 2);
                QTest::mouseClick(page->actionMenu()->toggleButton(), Qt::LeftButton);
                QTest::qWait(100);
                m_window->grab().save(name + "-menu.png");
                QTest::mouseClick(page->actionMenu()->toggleButton(), Qt::LeftButton);
                tick(page, 1); // untick the first: one knife, so "Copiar link" shows
                QTest::mouseClick(page->actionMenu()->toggleButton(), Qt::LeftButton);
                QTest::qWait(100);
                m_window->grab().save(name + "-menu-one.png");
                QTest::mouseClick(page->actionMenu()->toggleButton(), Qt::LeftButton);
                openPublication(page, 0);
                QTest::qWait(300);
                m_window->grab().save(name + "-publication.png");
                closeModal(m_window->findChild<KnifePublicationDialog*>());
                QTRY_VERIFY(ModalLayer::openOver(m_window.get()).isEmpty());
                if (width > 700) {
                    chooseAction(page, QStringLiteral("deleteAction"));
                    QTest::qWait(300);
                    m_window->grab().save(name + "-delete.png");
                    QTest::mouseClick(m_window->findChild<ShowModalDialog*>()->cancelButton(), Qt::LeftButton);
                    QTRY_VERIFY(ModalLayer::openOver(m_window.get()).isEmpty());
                    chooseAction(page, QStringLiteral("printAction"));
                    QTest::qWait(300);
                    m_window->grab().save(name + "-print.png");
                    closeModal(m_window->findChild<QPushButton*>(QStringLiteral("printNoButton")));
                    QTRY_VERIFY(ModalLayer::openOver(m_window.get()).isEmpty());
                }
                m_page = nullptr;
                m_window.reset();
            }
        }
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
    }

private:
    KnifePage* openHome(int width)
    {
        auto arguments = std::make_shared<ScreenArguments>();
        arguments->authUser = std::make_shared<AuthUsers>();
        arguments->authUser->id = QStringLiteral("u1");
        auto* home = new HomePage(arguments);
        m_window.reset(home);
        ProgressOverlay::install(home);
        home->resize(width, 860);
        home->show();
        m_page = home->findChild<KnifePage*>();
        [this] { QTRY_VERIFY_WITH_TIMEOUT(!m_page->isLoading() && m_page->storeProfile(), 10000); }();
        return m_page;
    }

    KnifePage* open()
    {
        auto arguments = std::make_shared<ScreenArguments>();
        arguments->authUser = std::make_shared<AuthUsers>();
        arguments->authUser->id = QStringLiteral("u1");
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_page = new KnifePage(arguments, m_window.get());
        layout->addWidget(m_page);
        ProgressOverlay::install(m_window.get());
        m_window->resize(1000, 800);
        m_window->show();
        // The list, and beside it the store profile for the public links.
        [this] { QTRY_VERIFY_WITH_TIMEOUT(!m_page->isLoading() && m_page->storeProfile(), 10000); }();
        return m_page;
    }

    void tick(KnifePage* page, int count)
    {
        for (int row = 0; row < count; ++row)
            QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {}, page->table()->tickPoint(row));
        QCOMPARE(page->selectedKnives().size(), count);
    }

    void chooseAction(KnifePage* page, const QString& name)
    {
        KnifeActionMenu* menu = page->actionMenu();
        if (!menu->isOpen())
            QTest::mouseClick(menu->toggleButton(), Qt::LeftButton);
        QPushButton* entry = menu->entryButton(name);
        QVERIFY(entry);
        QTest::mouseClick(entry, Qt::LeftButton);
    }

    KnifePublicationDialog* openPublication(KnifePage* page, int row)
    {
        QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {}, page->table()->catalogueChipPoint(row));
        KnifePublicationDialog* dialog = nullptr;
        [&] { QTRY_VERIFY((dialog = m_window->findChild<KnifePublicationDialog*>()) != nullptr); }();
        return dialog;
    }

    // The codes the table shows, top to bottom.
    static QStringList codes(KnifePage* page)
    {
        const QAbstractItemModel* model = page->table()->model();
        const int column = qobject_cast<const KnifeTableModel*>(model)->sectionOf(KnifeTableModel::Column::Code);
        QStringList list;
        for (int row = 0; row < model->rowCount(); ++row)
            list << model->data(model->index(row, column)).toString();
        return list;
    }

    QStringList paths() const
    {
        QStringList list;
        for (const auto& r : m_server.requests) {
            if (r.path == QLatin1String("/store-profile/me") || r.path == QLatin1String("/public/catalog-config"))
                continue;
            list << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path;
        }
        return list;
    }

    ScriptedResponse answer(const RecordedRequest& request)
    {
        const QString key = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        if (request.path == QLatin1String("/knifes/u1") && request.method == "GET" && m_listAnswer)
            return *m_listAnswer;
        if (request.path == QLatin1String("/knifes/u1") && request.method == "GET") {
            Json list = Json::array();
            for (const KnifeRow& row : std::as_const(m_knives))
                list.push_back(knifeJson(row));
            return {200, QByteArray::fromStdString(Json({{"knifes", list}}).dump())};
        }
        if (request.path == QLatin1String("/public/catalog-config"))
            return {200, QByteArray::fromStdString(Json({{"catalogBaseUrl", kCatalog.toStdString()}}).dump())};
        if (request.path == QLatin1String("/store-profile/me"))
            return {200,
                    QByteArray::fromStdString(Json({{"storeProfile", {{"slug", m_storeSlug.toStdString()}}}}).dump())};
        if (request.path.startsWith(QLatin1String("/photos/")))
            return {200, photo(request.path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0).toInt()),
                    "image/jpeg"};
        if (request.path == QLatin1String("/generate-pdf"))
            return {m_pdfStatus, m_pdfStatus == 200 ? QByteArray("%PDF-1.4\n%%EOF\n") : QByteArray("no"),
                    m_pdfStatus == 200 ? QByteArray("application/pdf") : QByteArray("text/plain")};
        if (request.method == "DELETE") {
            const QString id = QString::fromStdString(body(request).value("id", std::string()));
            if (m_refused.contains(QStringLiteral("DELETE ") + id))
                return {500, "{}"};
            return {200, "{\"message\": \"ok\"}"};
        }
        if (m_refused.contains(request.path) || m_refused.contains(key))
            return {500, "{}"};
        return {200, "{\"message\": \"ok\"}"};
    }

    RecordingServer m_server;
    FakeSession m_session;
    std::shared_ptr<TempPaths> m_paths;
    std::unique_ptr<GuiTestEnvironment> m_env;
    std::unique_ptr<QWidget> m_window;
    KnifePage* m_page = nullptr;
    QList<KnifeRow> m_knives;
    QString m_storeSlug;
    QStringList m_refused;
    int m_pdfStatus = 200;
    std::optional<ScriptedResponse> m_listAnswer; // the list's answer when not the knives above
};

QTEST_MAIN(TestKnifePage)
#include "test_knife_page.moc"
