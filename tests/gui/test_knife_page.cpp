// The knife list: loading, sorting, paging, selection, the action menu, the
// publication dialog and the list document, against a recording server.

#include "coro_test.h"
#include "knife_list_fixture.h"

#include "views/knifes/knife_filter_bar.h"
#include "views/knifes/knife_summary_view.h"
#include "widgets/thumbnail_cache.h"
#include "widgets/modal_layer.h"
#include "widgets/show_modal_dialog.h"
#include "widgets/snackbar.h"
#include "widgets/toggle_switch.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

// Drives the knife list page against the recording server. Each case sets the fixture's knives,
// refusals or scripted answers before calling open, so the page's first load already sees them.
class TestKnifePage : public QObject, public KnifeListFixture
{
    Q_OBJECT
private slots:
    // Started once for the whole class. The check confirms the page's backend is this server,
    // which every request assertion below relies on.
    void initTestCase()
    {
        startServer();
        QCOMPARE(DeploymentSettings::current().backendBaseUrl, m_server.baseUrl());
    }

    // init and cleanup run around every case and every data row.
    void init() { resetCase(); }
    void cleanup() { endCase(); }

    // The paging rules themselves are checked on KnifeListState; here the drop-downs drive them.
    void thousandAndOneKnivesInThreePages()
    {
        // 1001 knives at the default page size of 500 need ceil(1001/500) = 3 pages, and the last
        // page holds a single knife.
        m_knives = numbered(1001);
        KnifePage* page = open();
        QCOMPARE(page->pageSizeBox()->currentText(), QStringLiteral("500"));
        QCOMPARE(page->pageBox()->count(), 3);

        // End jumps the page box to its last entry, page 3, which shows only FX-1001, so the range
        // reads 1001–1001 of 1001.
        QTest::keyClick(page->pageBox(), Qt::Key_End);
        QCOMPARE(page->currentPage(), 3);
        QCOMPARE(codes(page), (QStringList{"FX-1001"}));
        const auto* range = page->findChild<QLabel*>(QStringLiteral("rangeText"));
        QCOMPARE(range->text(), QStringLiteral("Mostrando 1001\u20131001 de 1001 resultados "));

        // A new page size returns to page 1; another page keeps the size.
        QTest::keyClick(page->pageSizeBox(), Qt::Key_Home); // 10
        // Home selected the first size choice, 10. At that size 1001 knives need 101 pages, and
        // the page resets to 1.
        QCOMPARE(page->pageSize(), 10);
        QCOMPARE(page->pageBox()->currentText(), QStringLiteral("1"));
        QCOMPARE(page->pageBox()->count(), 101);
        // Down moves to page 2, which at 10 a page starts at the 11th knife, FX-0011, so the range
        // reads 11–20.
        QTest::keyClick(page->pageBox(), Qt::Key_Down);
        QCOMPARE(page->currentPage(), 2);
        QCOMPARE(page->pageSizeBox()->currentText(), QStringLiteral("10"));
        QCOMPARE(codes(page).first(), QStringLiteral("FX-0011"));
        QCOMPARE(range->text(), QStringLiteral("Mostrando 11\u201320 de 1001 resultados "));
    }

    void sortingTogglesAndReloadReturnsToCode()
    {
        // The codes are not in model order, so each sort shows a distinct order. By model, Álamo
        // sorts before beta and gama despite its accent, which gives A-1, C-1, B-1.
        m_knives = {{QStringLiteral("k1"), QStringLiteral("C-1"), QStringLiteral("beta"), QStringLiteral("z")},
                    {QStringLiteral("k2"), QStringLiteral("A-1"), QStringLiteral("Álamo"), QStringLiteral("y")},
                    {QStringLiteral("k3"), QStringLiteral("B-1"), QStringLiteral("gama"), QStringLiteral("x")}};
        KnifePage* page = open();
        KnifeTableView* table = page->table();
        // The page opens sorted by code, section 0.
        QCOMPARE(page->sortColumnIndex(), 0);

        // Wide: code 0, photo 1, model 2, classification 3, catalogue 4.
        QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          table->headerPoint(KnifeTableModel::Column::Model));
        QCOMPARE(page->sortColumnIndex(), 2);
        QVERIFY(page->sortAscending());
        QCOMPARE(codes(page), (QStringList{"A-1", "C-1", "B-1"}));
        // Clicking the same header again flips to descending: gama, beta, Álamo, so B-1, C-1, A-1.
        QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          table->headerPoint(KnifeTableModel::Column::Model));
        QVERIFY(!page->sortAscending());
        QCOMPARE(codes(page), (QStringList{"B-1", "C-1", "A-1"}));

        // Another column starts ascending; the photo column does not sort.
        QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          table->headerPoint(KnifeTableModel::Column::Classification));
        QCOMPARE(page->sortColumnIndex(), 3);
        QVERIFY(page->sortAscending());
        // Clicking the photo header is ignored, so classification stays the sort column.
        QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          table->headerPoint(KnifeTableModel::Column::Photo));
        QCOMPARE(page->sortColumnIndex(), 3);

        // Narrow: the same column, at its narrow position.
        m_window->resize(650, 800);
        // At 650 wide the page switches to its narrow layout, where classification sits at section
        // 2 instead of 3 and stays the sort column.
        QTRY_VERIFY(!page->isWide());
        QCOMPARE(page->sortColumnIndex(), 2);

        // Reloading resets the sort to code ascending.
        runTask(page->getKnifes());
        QCOMPARE(page->sortColumnIndex(), 0);
        QVERIFY(page->sortAscending());
        QCOMPARE(codes(page), (QStringList{"A-1", "B-1", "C-1"}));
    }

    // The header box and the tick boxes drive the selection; that it survives paging
    // and sorting is checked on KnifeListState.
    void selectAllThenUntickOne()
    {
        // Twelve knives at ten a page leave two on page 2, so ticking the header box affects only
        // the ten shown.
        m_knives = numbered(12);
        KnifePage* page = open();
        QTest::keyClick(page->pageSizeBox(), Qt::Key_Home); // 10 a page
        KnifeTableView* table = page->table();
        QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          table->headerPoint(KnifeTableModel::Column::Select));
        // Select-all ticks exactly the knives of the current page.
        QCOMPARE(page->selectedKnives(), page->pageKnives());
        QCOMPARE(table->header()->selectAllState(), Qt::Checked);

        const KnifePtr third = page->pageKnives().at(2);
        // Unticking the third row leaves 9 selected and the header partially checked; the row
        // stays on the page.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->tickPoint(2));
        QCOMPARE(page->selectedKnives().size(), 9);
        QVERIFY(!page->selectedKnives().contains(third));
        QCOMPARE(page->pageKnives().at(2), third); // still shown
        QCOMPARE(table->header()->selectAllState(), Qt::PartiallyChecked);
        const auto* model = table->model();
        // Column 0 carries the tick state through the check state role.
        QCOMPARE(model->data(model->index(2, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(model->data(model->index(3, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));

        // Another page shows its own state in the header box.
        QTest::keyClick(page->pageBox(), Qt::Key_Down);
        // Paging keeps the 9 ticked knives. Page 2's header box is unchecked because neither of
        // its two knives is ticked.
        QCOMPARE(page->selectedKnives().size(), 9);
        QCOMPARE(table->header()->selectAllState(), Qt::Unchecked);
        // Code is already the ascending sort column, so this click sorts the codes descending,
        // bringing FX-0012 and FX-0011 onto page 1.
        QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          table->headerPoint(KnifeTableModel::Column::Code));
        QCOMPARE(page->selectedKnives().size(), 9);
        // Descending: page 1 now also holds two knives that were never ticked.
        QCOMPARE(table->header()->selectAllState(), Qt::PartiallyChecked);
    }

    // One ticked knife offers copy link and duplicate, which need a single knife; two ticked
    // knives drop those two entries.
    void actionMenuEntries_data()
    {
        QTest::addColumn<int>("ticked");
        QTest::addColumn<QStringList>("labels");
        // clang-format off
        QTest::newRow("one") << 1 << QStringList{"Publicar", "Ocultar", "Copiar link", "Duplicar", "Excluir", "Imprimir", "Imprimir etiquetas", "Exportar planilha"};
        QTest::newRow("two") << 2 << QStringList{"Publicar", "Ocultar", "Excluir", "Imprimir", "Imprimir etiquetas", "Exportar planilha"};
        // clang-format on
    }
    void actionMenuEntries()
    {
        QFETCH(int, ticked);
        QFETCH(QStringList, labels);
        KnifePage* page = open();
        // The add button gives way to the action menu while any knife is ticked.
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
        // With a store slug, the copied link joins the catalog base, the store and the lowercased
        // knife code. Without one, nothing is copied and the snackbar says what to set up.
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
        // Set before open, so the page sees this store slug when it loads.
        m_storeSlug = storeSlug;
        KnifePage* page = open();
        tick(page, 1);
        chooseAction(page, QStringLiteral("copyLinkAction"));
        QCOMPARE(m_env->clipboard->content, clipboard);
        QCOMPARE(Snackbar::currentText(page), message);
        QCOMPARE(page->selectedKnives().size(), 1); // copying keeps the selection
    }

    // The ticked knives as a spreadsheet where the user chose; a cancelled dialog writes nothing.
    void exportWritesTheSelection()
    {
        // The temporary folder receives the file and is removed when the case ends.
        QTemporaryDir dir;
        auto saving = std::make_shared<SavingSelector>();
        // Registers the recording selector, so the export asks it for the destination instead of
        // showing a real dialog.
        m_env->registry.provide<FileSelector>(saving);
        KnifePage* page = open();
        tick(page, 2);
        chooseAction(page, QStringLiteral("exportAction"));
        // The first export has no answer set, which counts as cancelling: the selector was asked
        // once with the suggested name, and nothing is written.
        QTRY_COMPARE(saving->asked, 1);
        QCOMPARE(saving->suggested, QStringLiteral("facas.csv"));

        // The second run gets a path and writes there.
        saving->answer = dir.filePath(QStringLiteral("facas.csv"));
        chooseAction(page, QStringLiteral("exportAction"));
        QTRY_COMPARE(Snackbar::currentText(page), QStringLiteral("Planilha salva"));
        QFile file(*saving->answer);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file starts with the UTF-8 byte order mark.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(bytes.count("\r\n"), 3); // the header and the two knives
        // Exporting keeps the selection.
        QCOMPARE(page->selectedKnives().size(), 2);
    }

    // Five knives with suppliers, prices and statuses for the search and the totals.
    static QList<KnifeRow> stock()
    {
        // Fields are positional. The totals below add the ninth, tenth and eleventh values. k3
        // lacks the first two of these, and k2 lacks the third.
        return {
            {"k1", "BW-01", "Bowie Damasco", "Caça", "sold", true, {}, "Ana Souza", 1500.5, 300, 2500, "Damasco"},
            {"k2", "CH-02", "Chef Gyuto", "Cozinha", "inStock", false, {}, "João Peçanha", 800, 160, {}, "VG-10"},
            {"k3", "BW-03", "Bowie Caçador", "Caça", "collection", true, {}, "João Peçanha", {}, {}, 4000, "1095"},
            {"k4", "SK-04", "Skinner", "Caça", "inStock", false, {}, "Ana Souza", 200, 40, 350, "1070"},
            {"k5", "PK-05", "Puukko", "Bushcraft", "inStock", true, {}, {}, 100, 20, 180, "80CrV2"},
        };
    }

    void searchFiltersTotalsAndKeys()
    {
        m_knives = stock();
        KnifePage* page = open();
        KnifeFilterBar* bar = page->filterBar();
        const auto* range = page->findChild<QLabel*>(QStringLiteral("rangeText"));
        QVERIFY(page->totalsLine()->text().contains(QStringLiteral("5 facas")));
        // 1500.5 + 800 + 200 + 100 = 2600.50 in reais, and 300 + 160 + 40 + 20 = 520 in dollars;
        // k3 adds nothing to either.
        QVERIFY(page->totalsLine()->text().contains(QStringLiteral("R$ 2.600,50 / US$ 520,00")));
        // The sale figures 2500 + 4000 + 350 + 180 make 7030; k2 has none.
        QVERIFY(page->totalsLine()->text().contains(QStringLiteral("Venda R$ 7.030,00")));

        // Ctrl+F goes to the search; the words narrow the list as they are typed.
        page->table()->setFocus();
        // Ctrl+F is pressed while the table has focus, so the shortcut must move focus to the
        // search box from elsewhere on the page.
        QTest::keyClick(page->table(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->searchBox()->hasFocus());
        // The search ignores accents and case, so cacador finds only Bowie Caçador.
        QTest::keyClicks(bar->searchBox(), QStringLiteral("cacador"));
        QCOMPARE(codes(page), (QStringList{"BW-03"}));
        // Escape clears the search and brings back all five rows.
        QTest::keyClick(bar->searchBox(), Qt::Key_Escape);
        QCOMPARE(bar->searchBox()->text(), QString());
        QCOMPARE(codes(page).size(), 5);

        // joao matches a supplier's accented name, finding two knives, listed in code order.
        QTest::keyClicks(bar->searchBox(), QStringLiteral("joao"));
        QCOMPARE(codes(page), (QStringList{"BW-03", "CH-02"}));
        // The status filter adds to the search: in stock from João.
        bar->statusBox()->setFocus();
        // findData looks the entry up by its status key, so the case does not depend on the shown
        // text. Index 0 is the no-filter entry, hence the check for an index above 0.
        const int inStock = bar->statusBox()->findData(QStringLiteral("inStock"));
        QVERIFY(inStock > 0);
        // Arrow keys change the box as a user would, so its change handling runs at each step.
        while (bar->statusBox()->currentIndex() != inStock)
            QTest::keyClick(bar->statusBox(), Qt::Key_Down);
        // Status and search combine: of the two matches only CH-02 is in stock.
        QCOMPARE(codes(page), (QStringList{"CH-02"}));
        QCOMPARE(range->text(), QStringLiteral("Mostrando 1\u20131 de 1 resultados "));
        QVERIFY(page->totalsLine()->text().contains(QStringLiteral("1 faca")));
        QVERIFY(bar->clearButton()->isVisible());

        // Another language reloads the list: search and filter stay, the choices are translated.
        Localization::instance().setLocale(QStringLiteral("en_US"));
        // Changing the language triggers a reload. The search text and the status filter must
        // survive it, with the status now shown in English.
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(bar->searchBox()->text(), QStringLiteral("joao"));
        QCOMPARE(bar->statusBox()->currentText(), QStringLiteral("In stock"));
        QCOMPARE(codes(page), (QStringList{"CH-02"}));
        QVERIFY(page->totalsLine()->text().contains(QStringLiteral("1 knife")));
        Localization::instance().setLocale(QStringLiteral("pt_BR"));
        QTRY_VERIFY(!page->isLoading());

        // Nothing matches: said where the rows were, with the way back.
        QTest::keyClicks(bar->searchBox(), QStringLiteral(" puukko"));
        // The added word leaves no match, so an empty-result view replaces the table.
        QVERIFY(page->noMatchView()->isVisible());
        QVERIFY(!page->table()->isVisible());
        // Its clear button resets both the search and the status filter, restoring all five rows.
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("noMatchClearButton")), Qt::LeftButton);
        QCOMPARE(codes(page).size(), 5);
        QCOMPARE(bar->statusBox()->currentIndex(), 0);
        QVERIFY(page->table()->isVisible());
    }

    void exportWritesTheMatches()
    {
        m_knives = stock();
        QTemporaryDir dir;
        auto saving = std::make_shared<SavingSelector>();
        saving->answer = dir.filePath(QStringLiteral("facas.csv"));
        m_env->registry.provide<FileSelector>(saving);
        KnifePage* page = open();
        // bowie matches two knives, BW-01 and BW-03. With nothing ticked, the export button writes
        // the filtered matches.
        QTest::keyClicks(page->filterBar()->searchBox(), QStringLiteral("bowie"));
        QTest::mouseClick(page->filterBar()->exportButton(), Qt::LeftButton);
        QTRY_COMPARE(Snackbar::currentText(page), QStringLiteral("Planilha salva"));
        QFile file(*saving->answer);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QCOMPARE(text.count(QStringLiteral("\r\n")), 3); // the header and the two matches
        QVERIFY(text.contains(QStringLiteral("Bowie Caçador")) && !text.contains(QStringLiteral("Skinner")));
    }

    void summaryChartsCountTheMatches()
    {
        m_knives = stock();
        KnifePage* page = open();
        KnifeFilterBar* bar = page->filterBar();
        bar->classificationBox()->setFocus();
        // findText works on the shown classification; three of the five stock knives are Caça.
        const int hunting = bar->classificationBox()->findText(QStringLiteral("Caça"));
        QVERIFY(hunting > 0);
        while (bar->classificationBox()->currentIndex() != hunting)
            QTest::keyClick(bar->classificationBox(), Qt::Key_Down);
        QCOMPARE(codes(page).size(), 3);
        QTest::mouseClick(page->totalsLine()->summaryButton(), Qt::LeftButton);
        KnifeSummaryView* summary = nullptr;
        QTRY_VERIFY((summary = m_window->findChild<KnifeSummaryView*>()));
        const auto bars = [](QChartView* view) {
            QStringList values;
            const auto* series = qobject_cast<QAbstractBarSeries*>(view->chart()->series().first());
            const QBarSet* set = series->barSets().first();
            for (int i = 0; i < set->count(); ++i)
                values << QString::number(set->at(i));
            return values;
        };
        // Sold 1, in stock 1, collection 1; all three hunting knives.
        QCOMPARE(bars(summary->statusChart()), (QStringList{"1", "1", "1"}));
        // All three matches share one classification, so a single bar counts 3.
        QCOMPARE(bars(summary->classificationChart()), (QStringList{"3"}));
        // The purchase figures of the three matches are 1500.5, 200 and none for k3, making R$
        // 1.700,50.
        QCOMPARE(summary->findChild<QLabel*>(QStringLiteral("summaryFigure1"))->text(), QStringLiteral("R$ 1.700,50"));
        QTest::mouseClick(summary->findChild<QPushButton*>(QStringLiteral("closeSummaryButton")), Qt::LeftButton);
        // Closing the summary leaves no modal layer over the window.
        QTRY_VERIFY(ModalLayer::openOver(m_window.get()).isEmpty());
    }

    void publishSendsModelAsTitleAndSlug()
    {
        // Here the code holds accents and a lone letter. The slug expected below is faca-acao-01,
        // so accents fold to plain letters and the lone Ñ is dropped, while the title comes from
        // the model.
        m_knives = {{QStringLiteral("k1"), QStringLiteral("Faca Ação Ñ 01"), QStringLiteral("Bowie")},
                    {QStringLiteral("k2"), QStringLiteral("ZZ-2"), QStringLiteral("Tanto")}};
        KnifePage* page = open();
        tick(page, 2);
        // The fixture refuses this path, so one of the two publishes fails.
        m_refused = {QStringLiteral("/knives/k2/publish")};
        // Clearing the record drops the initial list load, so the paths below start with the
        // action.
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
        // Unpublishing sends no body.
        QVERIFY(m_server.requests.at(0).body.isEmpty());
        // With no failure, no snackbar text is shown.
        QCOMPARE(Snackbar::currentText(page), QString());
    }

    void deletingTheSelectionAsksFirst()
    {
        KnifePage* page = open();
        tick(page, 2);
        m_server.requests.clear();

        chooseAction(page, QStringLiteral("deleteAction"));
        // The delete asks first through a confirmation sheet whose message includes the number of
        // ticked knives.
        auto* sheet = m_window->findChild<ShowModalDialog*>(QStringLiteral("confirmSheet"));
        QVERIFY(sheet);
        QCOMPARE(sheet->titleLabel()->text(), QStringLiteral("Atenção"));
        QVERIFY(sheet->messageLabel()->text().contains(QStringLiteral("2")));
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<ShowModalDialog*>(QStringLiteral("confirmSheet")));
        // Cancelling sends nothing and keeps both knives ticked.
        QVERIFY(m_server.requests.isEmpty());
        QCOMPARE(page->selectedKnives().size(), 2);

        // The fixture refuses the first delete.
        m_refused = {QStringLiteral("DELETE k1")};
        chooseAction(page, QStringLiteral("deleteAction"));
        sheet = m_window->findChild<ShowModalDialog*>(QStringLiteral("confirmSheet"));
        QVERIFY(sheet);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(page->selectedKnives().isEmpty() && !page->isLoading() &&
                    ProgressOverlay::mode() == ProgressOverlay::Mode::Hidden);
        // Each delete goes to the same collection path and names its knife by id in the body, one
        // after the other, and then the list reloads once.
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
        // The status given to the PDF request; 500 stands for a server failure.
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
        // The server builds the PDF from the two ticked knives, sent in ticking order.
        QCOMPARE(int(sent["knife_list"].size()), 2);
        QVERIFY(sent["knife_list"][0]["id"] == "k1");
        // Answering no asks the server to leave out the purchase prices.
        QVERIFY(sent["without_price_purchase"] == withoutPurchasePrice);
        // The locale is sent as the language part of the current pt_BR locale.
        QVERIFY(sent["locale"] == "pt");
        if (status == 200) {
            QTRY_COMPARE(m_env->files->opened.size(), 1);
            QVERIFY(m_env->files->opened.first().endsWith(QStringLiteral("/knifes_list.pdf")));
        } else {
            // A failed request turns the overlay into an error with its message, and nothing is
            // opened.
            QTRY_COMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Error);
            QCOMPARE(ProgressOverlay::text(), QStringLiteral("Erro ao gerar PDF"));
            QVERIFY(m_env->files->opened.isEmpty());
        }
        QCOMPARE(page->selectedKnives().size(), 2); // printing keeps the selection
    }

    // Labels are drawn here, not by the server: the file opens with each knife's link as a code;
    // a folder that cannot be written is said, not left silent.
    void printLabelsOpensTheLabelSheet_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("written") << true;
        QTest::newRow("documents folder blocked") << false;
    }
    void printLabelsOpensTheLabelSheet()
    {
        QFETCH(bool, writable);
        if (!writable) {
            // Makes the parent folder, then puts a plain file where the documents folder would be,
            // so the sheet cannot be written.
            QVERIFY(QDir().mkpath(QFileInfo(m_paths->documentsPath()).absolutePath()));
            QFile blocker(m_paths->documentsPath()); // a file where the folder should be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            // Declares the warning as expected, so it is not reported as unexpected output; Qt
            // Test also fails the case if the warning never appears.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("label sheet could not be written")));
        }
        // Only the first knife is public, so only its label carries a code.
        m_knives[0].isPublic = true; // the second stays hidden: its label carries no code
        KnifePage* page = open();
        tick(page, 2);
        m_server.requests.clear();
        chooseAction(page, QStringLiteral("printLabelsAction"));
        if (writable) {
            // Drawing the sheet takes a while, hence the long timeout; only the public first knife
            // yields a QR code.
            QTRY_COMPARE_WITH_TIMEOUT(m_env->files->opened.size(), 1, 10000);
            QCOMPARE(m_env->files->opened.first(), m_paths->documentsPath() + QStringLiteral("/etiquetas.pdf"));
            QCOMPARE(scanQrCodes(m_env->files->opened.first()).codes,
                     (QStringList{kCatalog + "/loja/loja-a/faca/fx-0001"}));
            QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Hidden);
        } else {
            QTRY_COMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Error);
            QCOMPARE(ProgressOverlay::text(), QStringLiteral("Não foi possível gerar as etiquetas"));
            QVERIFY(m_env->files->opened.isEmpty());
        }
        // Labels are drawn locally, so no request reaches the server, and the selection stays.
        QVERIFY(m_server.requests.isEmpty());
        QCOMPARE(page->selectedKnives().size(), 2);
    }

    void givingUpTheLabelsOpensNothing()
    {
        KnifePage* page = open();
        tick(page, 3);
        chooseAction(page, QStringLiteral("printLabelsAction"));
        // The overlay shows progress right after the action is chosen, so giving up happens while
        // the worker is still running.
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Progress);
        giveUp();
        // The worker still finishes its file; nobody opens it.
        QTRY_VERIFY(QFile::exists(m_paths->documentsPath() + QStringLiteral("/etiquetas.pdf")));
        // A short wait after the file appears leaves time for an open that must not happen.
        QTest::qWait(200);
        QVERIFY(m_env->files->opened.isEmpty());
        QCOMPARE(page->selectedKnives().size(), 3);
    }

    // The long waits of the selection menu offer a way out, as the labels do.
    void givingUpTheSelectionStopsAfterTheKnifeInFlight()
    {
        KnifePage* page = open();
        tick(page, 2);
        m_server.requests.clear();
        chooseAction(page, QStringLiteral("publishAction"));
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Progress);
        giveUp();
        // Giving up lets the publish already sent finish, skips k2, and still reloads the list.
        QTRY_VERIFY(!page->isLoading() && paths().contains(QStringLiteral("GET /knifes/u1")));
        QCOMPARE(paths(), (QStringList{"PUT /knives/k1/publish", "GET /knifes/u1"}));
    }

    void givingUpThePrintOpensNothing()
    {
        KnifePage* page = open();
        tick(page, 2);
        m_server.requests.clear();
        chooseAction(page, QStringLiteral("printAction"));
        auto* yes = m_window->findChild<QPushButton*>(QStringLiteral("printYesButton"));
        QVERIFY(yes);
        // Makes the server hold the PDF answer until it is released, so giving up happens while
        // the request is pending.
        m_holdPdf = true;
        QTest::mouseClick(yes, Qt::LeftButton);
        QTRY_COMPARE(m_server.requests.size(), 1);
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Progress);
        giveUp();
        // The document still arrives; nobody opens it.
        m_server.releaseHeld({200, "%PDF-1.4\n%%EOF\n", "application/pdf"});
        // The held answer arrives after giving up. The wait lets it be handled; afterwards nothing
        // is opened and the overlay is hidden.
        QTest::qWait(300);
        QVERIFY(m_env->files->opened.isEmpty());
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Hidden);
    }

    void publicationDialogSwitchedOffSendsOnlyUnpublish()
    {
        // The sixth field makes this knife public, so the dialog opens switched on.
        m_knives = {{QStringLiteral("k1"), QStringLiteral("FX-01"), QStringLiteral("Bowie"), {}, {}, true}};
        KnifePage* page = open();
        auto* dialog = openPublication(page, 0);
        QVERIFY(dialog->publishSwitch()->isChecked());
        QCOMPARE(dialog->titleField()->text(), QStringLiteral("Bowie")); // no title yet: the model
        // The code label ends with the slug made from the code.
        QVERIFY(dialog->codeLabel()->text().endsWith(QStringLiteral("fx-01")));
        QVERIFY(dialog->linkButton());
        QCOMPARE(dialog->linkButton()->text(), kCatalog + "/loja/loja-a/faca/fx-01");

        // Switching off while also editing the title and the highlight: none of those edits are
        // sent, only an unpublish with an empty body followed by the reload.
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
        // A hidden knife opens the dialog with the switch off.
        QVERIFY(!dialog->publishSwitch()->isChecked());

        // Copying the link keeps the dialog open.
        QTest::mouseClick(dialog->copyLinkButton(), Qt::LeftButton);
        QCOMPARE(m_env->clipboard->content, kCatalog + "/loja/loja-a/faca/fx-01");
        // Still one modal layer, so the dialog stayed open.
        QCOMPARE(ModalLayer::openOver(m_window.get()).size(), 1);
        QTest::mouseClick(dialog->linkButton(), Qt::LeftButton);
        // The link button launches the catalog address through the URL launcher.
        QTRY_COMPARE(m_env->urls->launched.size(), 1);
        QCOMPARE(m_env->urls->launched.first().toString(), kCatalog + "/loja/loja-a/faca/fx-01");

        QTest::mouseClick(dialog->publishSwitch(), Qt::LeftButton);
        // An emptied title falls back to the model, Bowie, in the body that is sent.
        dialog->titleField()->clear();
        dialog->descriptionField()->setPlainText(QStringLiteral("Aço 52100\nCabo de ébano"));
        // Turns show price on, while highlighted stays false.
        QTest::mouseClick(dialog->showPriceChip(), Qt::LeftButton);
        m_server.requests.clear();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->isLoading() && m_server.requests.size() == 2);
        QCOMPARE(paths(), (QStringList{"PUT /knives/k1/publish", "GET /knifes/u1"}));
        // The publish body carries all six fields, with the slug fx-01 made from the code.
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
        // Cancelling leaves the loaded knife unchanged and sends nothing.
        QVERIFY(!knife->isPublic);
        QVERIFY(m_server.requests.isEmpty());
    }

    void layoutsAndChips()
    {
        // The first knife is public and sold, the second hidden and reserved, and the third hidden
        // and in stock.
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
        // The catalog chip comes first, followed by a status chip only for sold and reserved; in
        // stock adds none.
        QCOMPARE(labels(page->pageKnives().at(0)), (QStringList{"Publicado", "Vendido"}));
        QCOMPARE(labels(page->pageKnives().at(1)), (QStringList{"Oculto", "Reservado"}));
        QCOMPARE(labels(page->pageKnives().at(2)), (QStringList{"Oculto"}));

        m_window->resize(700, 800);
        QTRY_VERIFY(!page->isWide());
        // At 700 wide the narrow layout drops two columns, and the chips move under the model.
        QCOMPARE(page->table()->model()->columnCount(), 4); // tick boxes, code, model with chips, classification
        // The catalogue chip sits under the model now and still opens the dialog.
        openPublication(page, 1);
    }

    void photosLoadOnceForTheLifeOfThePage()
    {
        // Two knives share one photo URL, and the third has no photo.
        const QString url = m_server.baseUrl() + "/photos/1.jpg";
        m_knives = {{"k1", "A", "m", {}, {}, false, url}, {"k2", "B", "n", {}, {}, false, url}, {"k3", "C", "o"}};
        KnifePage* page = open();
        // Waits until the thumbnail is in the page's cache.
        QTRY_VERIFY(!page->photoCache()->photo(url).isNull());
        // Redrawing, paging and sorting show the kept thumbnail; nothing is fetched again.
        QTest::mouseClick(page->table()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          page->table()->headerPoint(KnifeTableModel::Column::Model));
        // Sorting, a new page size and a repaint must all reuse the cached thumbnail.
        QTest::keyClick(page->pageSizeBox(), Qt::Key_Home);
        page->table()->viewport()->repaint();
        QTest::qWait(100);
        int fetched = 0;
        for (const auto& r : m_server.requests)
            fetched += r.path == QLatin1String("/photos/1.jpg") ? 1 : 0;
        // The shared URL is fetched only once across both knives and all the redraws.
        QCOMPARE(fetched, 1);
        // Thumbnails are kept at 80 by 80 device-independent pixels.
        QCOMPARE(page->photoCache()->photo(url).deviceIndependentSize(), QSizeF(80, 80));
    }

    void languageChangeRedrawsAndReloadsKeepingTheSelection()
    {
        KnifePage* page = open();
        tick(page, 1);
        m_server.requests.clear();
        // A locale change redraws the texts and reloads the list once.
        Localization::instance().setLocale(QStringLiteral("en_US"));
        QTRY_VERIFY(!page->isLoading() && paths() == QStringList{"GET /knifes/u1"});
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("rangeText"))->text(),
                 QStringLiteral("Showing 1\u20133 of 3 results "));
        QCOMPARE(page->table()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Knife code"));
        QCOMPARE(page->addButton()->text(), QStringLiteral("Add"));
        // The reload brings new records; the ticked knife stays ticked.
        QCOMPARE(page->selectedKnives().size(), 1);
        // The selection follows the knife by id onto the reloaded record, which is the object now
        // shown on the page.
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
        // A description that is not a known key is shown unchanged in any language.
        QTest::newRow("an older record's sentence as it is") << "en_US"
                                                             << "Faca de caça"
                                                             << "Faca de caça";
    }
    void classificationShowsItsDescriptionInTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, description);
        QFETCH(QString, shown);
        // Restores pt_BR even if a comparison fails early.
        const auto restore = qScopeGuard([] { Localization::instance().setLocale(QStringLiteral("pt_BR")); });
        Localization::instance().setLocale(locale);
        m_knives = {{QStringLiteral("k1"), QStringLiteral("FX-1"), QStringLiteral("Bowie"), description}};
        KnifePage* page = open();
        auto* model = qobject_cast<KnifeTableModel*>(page->table()->model());
        // Asks the model for the classification section, so the check holds in either layout.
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
        // With an empty list the bottom bar is hidden, and an empty list does not count as a
        // failed load.
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("knifeBottomBar"))->isVisible());
        QVERIFY(!page->loadFailed());
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("knivesLoadFailed"))->isVisible());
    }

    void aFailedLoadSaysSoAndTriesAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("refused") << 500 << QByteArray("{}");
        // A 200 answer whose knifes field is not a list also counts as a failure.
        QTest::newRow("malformed") << 200 << QByteArray("{\"knifes\": 7}");
    }
    void aFailedLoadSaysSoAndTriesAgain()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // The list request gets this response instead of the fixture's knives.
        m_listAnswer = ScriptedResponse{status, body};
        KnifePage* page = open();
        QVERIFY(page->loadFailed());
        QVERIFY(!page->findChild<QLabel*>(QStringLiteral("emptyKnivesText"))->isVisible());
        auto* failed = page->findChild<QWidget*>(QStringLiteral("knivesLoadFailed"));
        QVERIFY(failed->isVisible());
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("knivesLoadFailedText"))->text(),
                 QStringLiteral("Não foi possível carregar suas facas. Verifique a conexão e tente novamente."));

        // Clearing the scripted answer lets the retry receive the three default knives.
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
        // A failure after a successful load keeps the three knives on screen and reports through
        // the snackbar instead of the failure view.
        runTask(page->getKnifes());
        QCOMPARE(page->allKnives().size(), 3);
        QVERIFY(page->table()->isVisible());
        QCOMPARE(Snackbar::currentText(page),
                 QStringLiteral("Não foi possível carregar suas facas. Verifique a conexão e tente novamente."));
    }
};

// Builds the test program's main, which runs this class's slots.
QTEST_MAIN(TestKnifePage)
#include "test_knife_page.moc"
