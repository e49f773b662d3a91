// The knife list without a screen: sort keys and direction, paging and the
// range text, the selection across paging, sorting and reloads.

#include "helpers/localization.h"
#include "models/classification.h"
#include "models/knife_list_state.h"
#include "models/supplier.h"

#include <QTest>

Q_DECLARE_METATYPE(KnifeListState::SortColumn)
Q_DECLARE_METATYPE(KnifeFilter)

namespace {

using SortColumn = KnifeListState::SortColumn;

KnifePtr knife(const QString& id, const QString& code, const QString& model = {}, const QString& classification = {})
{
    auto k = std::make_shared<Knife>();
    if (!id.isNull())
        k->id = id;
    if (!code.isNull())
        k->knifeCode = code;
    if (!model.isNull())
        k->model = model;
    if (!classification.isNull()) {
        k->classification = std::make_shared<Classification>();
        k->classification->description = classification;
    }
    return k;
}

// k1 … kN with the codes FX-0001 … in that order.
QList<KnifePtr> numbered(int count)
{
    QList<KnifePtr> list;
    for (int i = 1; i <= count; ++i)
        list.append(knife(QStringLiteral("k%1").arg(i), QStringLiteral("FX-%1").arg(i, 4, 10, QLatin1Char('0'))));
    return list;
}

QStringList ids(const QList<KnifePtr>& knives)
{
    QStringList list;
    for (const KnifePtr& k : knives)
        list << k->id.value_or(QStringLiteral("?"));
    return list;
}

// A small collection with every field the search and the filters read.
QList<KnifePtr> collection()
{
    const auto supplier = [](const QString& id, const QString& first, const QString& last) {
        auto s = std::make_shared<Supplier>();
        s->id = id;
        s->firstName = first;
        s->lastName = last;
        return s;
    };
    const auto classification = [](const QString& id, const QString& description) {
        auto c = std::make_shared<Classification>();
        c->id = id;
        c->description = description;
        return c;
    };
    const auto ana = supplier(QStringLiteral("s1"), QStringLiteral("Ana"), QStringLiteral("Souza"));
    const auto joao = supplier(QStringLiteral("s2"), QStringLiteral("João"), QStringLiteral("Peçanha"));
    const auto bowie = classification(QStringLiteral("c1"), QStringLiteral("Bowie"));
    const auto chef = classification(QStringLiteral("c2"), QStringLiteral("Chef"));
    const auto make = [&](const QString& id, const QString& code, const QString& model, const QString& steel,
                          const QString& handle, const QString& maker, const QString& notes,
                          const std::shared_ptr<Supplier>& s, const std::shared_ptr<Classification>& c,
                          const QString& status, bool isPublic, std::optional<double> brl, std::optional<double> usd,
                          std::optional<double> selling) {
        auto k = knife(id, code, model);
        k->steelType = steel;
        k->handleMaterial = handle;
        k->knifeMakerName = maker;
        k->notes = notes;
        k->supplier = s;
        k->classification = c;
        if (!status.isEmpty())
            k->status = status;
        k->isPublic = isPublic;
        k->purchaseValueBRL = brl;
        k->purchaseValueUSD = usd;
        k->sellingPrice = selling;
        return k;
    };
    return {
        make("k1", "BW-01", "Bowie Damasco", "Aço Damasco", "Jacarandá", "Zé Ferreiro", "vendida em 2025", ana, bowie,
             "sold", true, 1500.50, 300, 2500),
        make("k2", "CH-02", "Chef Gyuto", "VG-10", "Micarta", "Kato", "", joao, chef, "inStock", false, 800, 160.25,
             std::nullopt),
        make("k3", "BW-03", "Bowie Caçador", "1095", "Osso", "Zé Ferreiro", "presente do pai", joao, bowie,
             "collection", true, std::nullopt, std::nullopt, 4000),
        make("k4", "XX-04", "Canivete", "440C", "Madeira", "", "", nullptr, nullptr, "", false, 99.99, 20, 150),
    };
}

QString range(const KnifeListState& state)
{
    return state.rangeText(QStringLiteral("showing"), QStringLiteral("of"), QStringLiteral("results"));
}

} // namespace

class TestKnifeListState : public QObject
{
    Q_OBJECT
private slots:
    void initialState()
    {
        const KnifeListState state;
        QCOMPARE(state.pageSize(), 500);
        QCOMPARE(state.currentPage(), 1);
        QCOMPARE(state.totalCount(), 0);
        QVERIFY(state.pageNumbers().isEmpty());
        QCOMPARE(state.sortColumn(), SortColumn::Code);
        QVERIFY(state.sortAscending());
        QCOMPARE(KnifeListState::pageSizes(), (QList<int>{10, 50, 100, 200, 300, 400, 500, 1000, 2000}));
    }

    void paging_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("shownPage");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("firstAndLast");
        QTest::addColumn<QString>("rangeText");
        QTest::newRow("1001 by 500, last page")
            << 1001 << 500 << 3 << 3 << 3 << QStringList{"k1001", "k1001"} << "showing 1001\u20131001 of 1001 results ";
        QTest::newRow("1001 by 10, second page")
            << 1001 << 10 << 2 << 2 << 101 << QStringList{"k11", "k20"} << "showing 11\u201320 of 1001 results ";
        QTest::newRow("a full first page")
            << 12 << 10 << 1 << 1 << 2 << QStringList{"k1", "k10"} << "showing 1\u201310 of 12 results ";
        QTest::newRow("past the end goes to the last page")
            << 25 << 10 << 9 << 3 << 3 << QStringList{"k21", "k25"} << "showing 21\u201325 of 25 results ";
        QTest::newRow("no knives") << 0 << 500 << 1 << 1 << 0 << QStringList() << "showing 1\u20130 of 0 results ";
    }
    void paging()
    {
        QFETCH(int, count);
        QFETCH(int, pageSize);
        QFETCH(int, page);
        QFETCH(int, shownPage);
        QFETCH(int, pages);
        QFETCH(QStringList, firstAndLast);
        QFETCH(QString, rangeText);
        KnifeListState state;
        state.reload(numbered(count));
        state.setPageSize(pageSize);
        state.setPage(page);
        QCOMPARE(state.currentPage(), shownPage);
        QCOMPARE(state.pageCount(), pages);
        QList<int> numbers;
        for (int n = 1; n <= pages; ++n)
            numbers << n;
        QCOMPARE(state.pageNumbers(), numbers);
        QCOMPARE(state.totalCount(), count);
        const QStringList shown = ids(state.pageItems());
        const QStringList ends = shown.isEmpty() ? QStringList() : QStringList{shown.first(), shown.last()};
        QCOMPARE(ends, firstAndLast);
        QCOMPARE(range(state), rangeText);
    }

    void pageSizeReturnsToFirstPagePageKeepsSize()
    {
        KnifeListState state;
        state.reload(numbered(1001));
        state.setPage(3);
        QCOMPARE(state.currentPage(), 3);
        state.setPageSize(10);
        QCOMPARE(state.currentPage(), 1);
        state.setPage(2);
        QCOMPARE(state.pageSize(), 10);
        QCOMPARE(state.pageItems().first()->knifeCode, QStringLiteral("FX-0011"));
        // Sorting and reloading return to page 1 too.
        state.sort(SortColumn::Code, false);
        QCOMPARE(state.currentPage(), 1);
        state.setPage(5);
        state.reload(numbered(30));
        QCOMPARE(state.currentPage(), 1);
        QCOMPARE(state.pageSize(), 10);
    }

    void sortKeys_data()
    {
        QTest::addColumn<SortColumn>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("texts"); // of the column, for k1, k2, k3
        QTest::addColumn<QStringList>("order");
        QTest::newRow("codes normalised, by character codes")
            << SortColumn::Code << true << QStringList{"ab-12", "AB 11", "áb(10)"} << QStringList{"k3", "k2", "k1"};
        QTest::newRow("descending reverses")
            << SortColumn::Code << false << QStringList{"ab-12", "AB 11", "áb(10)"} << QStringList{"k1", "k2", "k3"};
        QTest::newRow("no collation: digits before letters")
            << SortColumn::Code << true << QStringList{"b", "a", "9"} << QStringList{"k3", "k2", "k1"};
        QTest::newRow("an absent code first")
            << SortColumn::Code << true << QStringList{"a", QString(), "b"} << QStringList{"k2", "k1", "k3"};
        QTest::newRow("model, accents folded")
            << SortColumn::Model << true << QStringList{"beta", "Álamo", "gama"} << QStringList{"k2", "k1", "k3"};
        QTest::newRow("classification by its shown text")
            << SortColumn::Classification << true << QStringList{"zeta", "Caça", "bushcraft"}
            << QStringList{"k3", "k2", "k1"};
    }
    void sortKeys()
    {
        QFETCH(SortColumn, column);
        QFETCH(bool, ascending);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, order);
        QList<KnifePtr> knives;
        for (int i = 0; i < texts.size(); ++i) {
            const QString id = QStringLiteral("k%1").arg(i + 1);
            const QString& text = texts.at(i);
            knives << (column == SortColumn::Code    ? knife(id, text)
                       : column == SortColumn::Model ? knife(id, QString(), text)
                                                     : knife(id, QString(), QString(), text));
        }
        KnifeListState state;
        state.reload(knives);
        if (column != SortColumn::Code || !ascending)
            state.sort(column, ascending);
        // Descending on a column other than the sorted one needs a second tap.
        if (column != SortColumn::Code && !ascending)
            state.sort(column, ascending);
        QCOMPARE(ids(state.allKnives()), order);
    }

    void sortDirectionRules()
    {
        KnifeListState state;
        state.reload({knife("k1", "C-1", "beta"), knife("k2", "A-1", "Álamo"), knife("k3", "B-1", "gama")});
        QCOMPARE(ids(state.allKnives()), (QStringList{"k2", "k3", "k1"}));

        // Another column starts ascending, whatever the header proposes.
        state.sort(SortColumn::Model, false);
        QCOMPARE(state.sortColumn(), SortColumn::Model);
        QVERIFY(state.sortAscending());
        QCOMPARE(ids(state.allKnives()), (QStringList{"k2", "k1", "k3"}));
        // The sorted column takes the proposed direction.
        state.sort(SortColumn::Model, false);
        QVERIFY(!state.sortAscending());
        QCOMPARE(ids(state.pageItems()), (QStringList{"k3", "k1", "k2"}));
        state.sort(SortColumn::Classification, false);
        QCOMPARE(state.sortColumn(), SortColumn::Classification);
        QVERIFY(state.sortAscending());

        // A reload returns to code ascending.
        state.reload({knife("k1", "C-1", "beta"), knife("k2", "A-1", "Álamo"), knife("k3", "B-1", "gama")});
        QCOMPARE(state.sortColumn(), SortColumn::Code);
        QVERIFY(state.sortAscending());
        QCOMPARE(ids(state.pageItems()), (QStringList{"k2", "k3", "k1"}));
    }

    void selectAllThenUntickOne()
    {
        KnifeListState state;
        state.reload(numbered(12));
        state.setPageSize(10);
        QCOMPARE(state.pageCheckState(), Qt::Unchecked);

        // A knife ticked on page 2 is dropped when page 1 is selected as a whole.
        state.setPage(2);
        state.toggle(state.pageItems().first());
        QCOMPARE(state.pageCheckState(), Qt::PartiallyChecked);
        state.setPage(1);
        QCOMPARE(state.pageCheckState(), Qt::Unchecked);
        state.toggleSelectAllOnPage();
        QCOMPARE(state.selectedKnives(), state.pageItems());
        QCOMPARE(state.pageCheckState(), Qt::Checked);

        const KnifePtr third = state.pageItems().at(2);
        state.toggle(third);
        QCOMPARE(state.selectedKnives().size(), 9);
        QVERIFY(!state.isSelected(third.get()));
        QCOMPARE(state.pageItems().at(2), third); // still shown
        QCOMPARE(state.pageCheckState(), Qt::PartiallyChecked);

        // The selection survives paging and sorting.
        state.setPage(2);
        QCOMPARE(state.selectedKnives().size(), 9);
        QCOMPARE(state.pageCheckState(), Qt::Unchecked);
        state.setPageSize(50);
        QCOMPARE(state.selectedKnives().size(), 9);
        state.setPageSize(10);
        state.sort(SortColumn::Code, false);
        QCOMPARE(state.selectedKnives().size(), 9);
        // Descending: page 1 now also holds two knives that were never ticked.
        QCOMPARE(ids(state.pageItems()).mid(0, 2), (QStringList{"k12", "k11"}));
        QCOMPARE(state.pageCheckState(), Qt::PartiallyChecked);

        // A partly ticked page is selected by the box; a fully ticked one emptied.
        state.toggleSelectAllOnPage();
        QCOMPARE(state.selectedKnives(), state.pageItems());
        state.toggleSelectAllOnPage();
        QVERIFY(state.selectedKnives().isEmpty());
        QCOMPARE(state.pageCheckState(), Qt::Unchecked);
    }

    void selectionKeepsTheOrderOfTicking()
    {
        KnifeListState state;
        state.reload(numbered(3));
        const QList<KnifePtr> page = state.pageItems();
        state.select(page.at(2));
        state.select(page.at(0));
        state.select(page.at(2)); // already in
        QCOMPARE(ids(state.selectedKnives()), (QStringList{"k3", "k1"}));
        state.deselect(page.at(2).get());
        QCOMPARE(ids(state.selectedKnives()), (QStringList{"k1"}));
        state.clearSelection();
        QVERIFY(state.selectedKnives().isEmpty());
        QVERIFY(!state.isSelected(page.at(0).get()));
    }

    void reloadKeepsTheSelectionById()
    {
        KnifeListState state;
        QList<KnifePtr> first = numbered(3);
        first.append(knife(QString(), QStringLiteral("FX-0000")));
        state.reload(first);
        state.select(first.at(2));
        state.select(first.at(0));
        state.select(first.at(3)); // no id: cannot be found again
        state.select(first.at(1));

        // Fresh records; k2 is gone.
        const QList<KnifePtr> fresh{knife("k3", "FX-0003"), knife("k1", "FX-0001")};
        state.reload(fresh);
        QCOMPARE(ids(state.selectedKnives()), (QStringList{"k3", "k1"}));
        QCOMPARE(state.selectedKnives().first(), fresh.at(0)); // the new record, not the old one
        QVERIFY(state.isSelected(fresh.at(1).get()));
        QVERIFY(!state.isSelected(first.at(0).get()));
        QCOMPARE(state.pageCheckState(), Qt::Checked);
    }

    void searchAndChoices_data()
    {
        QTest::addColumn<KnifeFilter>("filter");
        QTest::addColumn<QStringList>("matches");
        const auto search = [](const QString& text) {
            KnifeFilter f;
            f.search = text;
            return f;
        };
        QTest::newRow("nothing") << KnifeFilter{} << QStringList{"k1", "k3", "k2", "k4"};
        QTest::newRow("model word") << search("bowie") << QStringList{"k1", "k3"};
        QTest::newRow("accents typed, none stored") << search("CAÇADOR") << QStringList{"k3"};
        QTest::newRow("no accents typed, stored with them") << search("jacaranda") << QStringList{"k1"};
        QTest::newRow("several words, all must match") << search("  bowie   damasco ") << QStringList{"k1"};
        QTest::newRow("words from different fields") << search("ferreiro osso") << QStringList{"k3"};
        QTest::newRow("one word missing") << search("bowie micarta") << QStringList{};
        QTest::newRow("code with separator") << search("ch-02") << QStringList{"k2"};
        QTest::newRow("steel") << search("vg10") << QStringList{"k2"};
        QTest::newRow("supplier full name") << search("joao pecanha") << QStringList{"k3", "k2"};
        QTest::newRow("notes") << search("presente") << QStringList{"k3"};
        QTest::newRow("not across two fields") << search("damascoaco") << QStringList{};
        QTest::newRow("only symbols searches nothing") << search(" -- ") << QStringList{"k1", "k3", "k2", "k4"};

        KnifeFilter sold;
        sold.status = "sold";
        QTest::newRow("status") << sold << QStringList{"k1"};
        KnifeFilter bowies;
        bowies.classificationId = "c1";
        QTest::newRow("classification") << bowies << QStringList{"k1", "k3"};
        KnifeFilter fromJoao;
        fromJoao.supplierId = "s2";
        QTest::newRow("supplier") << fromJoao << QStringList{"k3", "k2"};
        KnifeFilter published;
        published.publication = KnifeFilter::Publication::Published;
        QTest::newRow("published") << published << QStringList{"k1", "k3"};
        KnifeFilter hidden;
        hidden.publication = KnifeFilter::Publication::NotPublished;
        QTest::newRow("not published") << hidden << QStringList{"k2", "k4"};
        KnifeFilter combined = search("ze");
        combined.supplierId = "s2";
        combined.publication = KnifeFilter::Publication::Published;
        QTest::newRow("search and choices together") << combined << QStringList{"k3"};
    }

    void searchAndChoices()
    {
        QFETCH(KnifeFilter, filter);
        QFETCH(QStringList, matches);
        KnifeListState state;
        state.reload(collection());
        state.setFilter(filter);
        QCOMPARE(ids(state.matchingKnives()), matches);
        QCOMPARE(state.totalCount(), matches.size());
        QCOMPARE(ids(state.pageItems()), matches);
        QCOMPARE(state.allKnives().size(), 4);
    }

    void filterWorksWithSortingPagingAndReload()
    {
        KnifeListState state;
        state.setPageSize(10);
        QList<KnifePtr> knives = numbered(25);
        for (int i = 0; i < knives.size(); ++i)
            knives[i]->model = i % 2 ? QStringLiteral("Bowie %1").arg(i) : QStringLiteral("Chef %1").arg(i);
        state.reload(knives);
        KnifeFilter filter;
        filter.search = QStringLiteral("bowie");
        state.setFilter(filter);
        // 12 matches: two pages, and the range counts the matches.
        QCOMPARE(state.totalCount(), 12);
        QCOMPARE(state.pageCount(), 2);
        state.setPage(2);
        QCOMPARE(ids(state.pageItems()), (QStringList{"k22", "k24"}));
        QCOMPARE(range(state), QStringLiteral("showing 11\u201312 of 12 results "));
        state.sort(SortColumn::Code, false);
        QCOMPARE(ids(state.pageItems()).first(), QStringLiteral("k24"));

        // A reload (after a save, or another language) keeps the filter.
        state.reload(numbered(25) + QList<KnifePtr>{knife("k99", "ZZ", "Bowie novo")});
        QCOMPARE(state.filter(), filter);
        QCOMPARE(ids(state.matchingKnives()), QStringList{"k99"});
    }

    void aKnifeFilteredOutLeavesTheSelection()
    {
        KnifeListState state;
        state.reload(collection());
        state.selectAllOnPage(true);
        KnifeFilter filter;
        filter.search = QStringLiteral("bowie");
        state.setFilter(filter);
        QCOMPARE(ids(state.selectedKnives()), (QStringList{"k1", "k3"}));
        state.setFilter(KnifeFilter{});
        QCOMPARE(ids(state.selectedKnives()), (QStringList{"k1", "k3"}));
    }

    void totalsOfTheMatches()
    {
        Localization::instance().setLocale(QStringLiteral("en_US"));
        KnifeListState state;
        state.reload(collection());
        const KnifeTotals& all = state.totals();
        QCOMPARE(all.count, 4);
        // Hand-added: a knife without a value adds nothing.
        QCOMPARE(all.purchaseBRL, 1500.50 + 800 + 99.99);
        QCOMPARE(all.purchaseUSD, 300 + 160.25 + 20);
        QCOMPARE(all.sellingPrice, 2500.0 + 4000 + 150);
        using Count = KnifeTotals::Count;
        QCOMPARE(all.byStatus, (QList<Count>{{"sold", i18n("sold"), 1},
                                             {"inStock", i18n("inStock"), 1},
                                             {"collection", i18n("collection"), 1},
                                             {"", "", 1}}));
        QCOMPARE(all.byClassification, (QList<Count>{{"c1", i18n("Bowie"), 2}, {"c2", i18n("Chef"), 1}, {"", "", 1}}));

        KnifeFilter filter;
        filter.search = QStringLiteral("ferreiro");
        state.setFilter(filter);
        QCOMPARE(state.totals().count, 2);
        QCOMPARE(state.totals().purchaseBRL, 1500.50);
        QCOMPARE(state.totals().sellingPrice, 6500.0);
        QCOMPARE(state.totals().byStatus,
                 (QList<Count>{{"sold", i18n("sold"), 1}, {"collection", i18n("collection"), 1}}));

        filter.search = QStringLiteral("nada");
        state.setFilter(filter);
        QCOMPARE(state.totals().count, 0);
        QVERIFY(state.totals().byStatus.isEmpty());
        QCOMPARE(state.totals().purchaseBRL, 0.0);
    }

    void supplierChoicesByName()
    {
        const QList<KnifeChoice> choices = supplierChoices(collection());
        QCOMPARE(choices, (QList<KnifeChoice>{{"s1", "Ana Souza"}, {"s2", "João Peçanha"}}));
    }
};

QTEST_GUILESS_MAIN(TestKnifeListState)
#include "test_knife_list_state.moc"
