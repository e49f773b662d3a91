// The knife list with 10,000 knives: from the bytes of the server's answer to
// the first page drawn, re-sorting by each sortable column, switching to pages
// of 2000 and scrolling to the end, choosing another page, a keystroke in the
// search, the totals, the spreadsheet of every knife, and the memory held.
// Runs offscreen; the page's own start-up requests go to a closed port.

#include "list_bench_support.h"

#include "helpers/localization.h"
#include "models/csv_export.h"
#include "models/json_support.h"
#include "models/knife.h"
#include "models/response_api.h"
#include "views/knifes/knife_filter_bar.h"
#include "views/knifes/knife_page.h"
#include "views/knifes/knife_table_view.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <string>

namespace {

constexpr int knifeCount = 10000;

std::string date(int n)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "20%02d-%02d-%02dT%02d:%02d:00.000Z", 20 + n % 5, 1 + n % 12, 1 + n % 28,
                  n % 24, n % 60);
    return buffer;
}

// A fully filled knife as the server sends it; codes and models in mixed case,
// with accents and separators, so normalising the sort keys has work to do.
Json knife(int n)
{
    static const char* models[] = {
        "Bowie Caçador", "Faca do Chef Gyuto", "Tanto Urbano", "Skinner Clássica", "Campeira Gaúcha",
        "Nessmuk",       "Sax Viking",         "Puukko",       "Árabe Curva",      "Santoku (ébano)"};
    static const char* classes[] = {"hunting", "kitchen", "tactical", "bushcraft", "collection", "folding"};
    static const char* statuses[] = {"inStock", "sold", "collection", "reserved"};
    Json k = Json::object();
    k["_id"] = {{"$oid", oid("k", n)}};
    k["auth_user"] = {{"_id", {{"$oid", oid("u", 1)}}},
                      {"uid", "Fb8kQ2mZ1xYtR4sW9vLp"},
                      {"email", "cuteleiro@exemplo.com.br"},
                      {"provider_sign_in", {"password", "google.com"}},
                      {"created", {{"$date", date(1)}}}};
    k["supplier"] = {{"_id", {{"$oid", oid("s", n % 200)}}},
                     {"firstName", "Fornecedor"},
                     {"lastName", "Número " + std::to_string(n % 200)},
                     {"city", "Franca"},
                     {"state", "SP"},
                     {"created", {{"$date", date(n + 2)}}}};
    k["classification"] = {{"_id", {{"$oid", oid("c", n % 6)}}},
                           {"name", "Classe " + std::to_string(n % 6)},
                           {"acronym", "C" + std::to_string(n % 6)},
                           {"description", classes[n % 6]}};
    // Codes in an order unrelated to n, so the first sort really moves things.
    const int scrambled = int((long long)n * 7919 % knifeCount);
    k["model"] = std::string(models[n % 10]) + " " + std::to_string(scrambled % 977);
    k["knifeCode"] = (n % 3 == 0 ? "fx-" : n % 3 == 1 ? "FX " : "Fx(") + std::to_string(100000 + scrambled);
    k["steelType"] = "52100";
    k["constructionType"] = "Integral";
    k["totalLength"] = "32 cm";
    k["bladeLength"] = "20 cm";
    k["bladeWidth"] = "4,5 cm";
    k["spineThickness"] = "5 mm";
    k["handleMaterial"] = "Ébano com virola de bronze";
    k["sheath"] = "Couro";
    k["knifeMakerName"] = "Mestre Cuteleiro";
    k["purchaseDate"] = "2024-03-15";
    k["notes"] = "Lâmina forjada à mão, têmpera diferencial; acompanha certificado.";
    k["purchaseValueBRL"] = 1500.5 + n % 100;
    k["usdExchangeRate"] = 5.02;
    k["purchaseValueUSD"] = 299.1;
    k["status"] = statuses[n % 4];
    k["sellingPrice"] = 2500;
    k["photos"] = {"http://127.0.0.1:9/photos/" + std::to_string(n) + "-1.jpg",
                   "http://127.0.0.1:9/photos/" + std::to_string(n) + "-2.jpg"};
    k["isPublic"] = n % 2 == 0;
    k["publicTitle"] = nullptr;
    k["publicSlug"] = nullptr;
    k["showPrice"] = false;
    k["highlighted"] = n % 10 == 0;
    k["viewsCount"] = n % 50;
    k["created"] = {{"$date", date(n)}};
    k["updated"] = {{"$date", date(n + 1)}};
    return k;
}

const std::string& responseBytes()
{
    static const std::string bytes = [] {
        Json list = Json::array();
        for (int i = 0; i < knifeCount; ++i)
            list.push_back(knife(i));
        return Json({{"knifes", list}}).dump();
    }();
    // Hand the generator's scratch memory back, so it is not counted as the list's.
    malloc_trim(0);
    return bytes;
}

// A page in a window of the usual size, its start-up requests settled.
std::unique_ptr<KnifePage> newPage()
{
    auto page = std::make_unique<KnifePage>(nullptr);
    page->resize(1100, 800);
    page->show();
    QTest::qWait(50);
    return page;
}

QList<KnifePtr> decode(const std::string& bytes)
{
    return ResponseAPI::fromBytes(bytes).knifes.value_or(QList<KnifePtr>());
}

void BM_ResponseToFirstPage(benchmark::State& state)
{
    const std::string& bytes = responseBytes();
    auto page = newPage();
    for (auto _ : state) {
        page->showLoadedKnives(decode(bytes));
        const QPixmap drawn = page->grab();
        benchmark::DoNotOptimize(drawn.cacheKey());
    }
    state.counters["knives"] = double(page->totalCount());
}
BENCHMARK(BM_ResponseToFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

// The page's own share of the above: decoded records to the first page drawn.
void BM_DecodedToFirstPage(benchmark::State& state)
{
    const QList<KnifePtr> knives = decode(responseBytes());
    auto page = newPage();
    for (auto _ : state) {
        page->showLoadedKnives(knives);
        const QPixmap drawn = page->grab();
        benchmark::DoNotOptimize(drawn.cacheKey());
    }
}
BENCHMARK(BM_DecodedToFirstPage)->Unit(benchmark::kMillisecond);

// Position of each sortable column in the wide table: code 0, model 2, classification 3.
void BM_Resort(benchmark::State& state)
{
    auto page = newPage();
    page->showLoadedKnives(decode(responseBytes()));
    const int position = int(state.range(0));
    for (auto _ : state) {
        // Each tap flips the direction, so every sort reorders all 10,000.
        page->sortByHeader(position);
        const QPixmap drawn = page->table()->viewport()->grab();
        benchmark::DoNotOptimize(drawn.cacheKey());
    }
}
BENCHMARK(BM_Resort)->Arg(0)->Arg(2)->Arg(3)->ArgName("position")->Unit(benchmark::kMillisecond);

void BM_PageSize2000AndScrollToEnd(benchmark::State& state)
{
    auto page = newPage();
    page->showLoadedKnives(decode(responseBytes()));
    QComboBox* sizes = page->pageSizeBox();
    const int size2000 = sizes->findData(2000);
    const int size500 = sizes->findData(500);
    int rows = 0;
    for (auto _ : state) {
        emit sizes->activated(size2000);
        KnifeTableView* table = page->table();
        table->scrollToBottom();
        const QPixmap drawn = table->viewport()->grab();
        benchmark::DoNotOptimize(drawn.cacheKey());
        state.PauseTiming();
        rows = table->model()->rowCount();
        emit sizes->activated(size500);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PageSize2000AndScrollToEnd)->Unit(benchmark::kMillisecond);

void BM_ChooseAnotherPage(benchmark::State& state)
{
    auto page = newPage();
    page->showLoadedKnives(decode(responseBytes()));
    QComboBox* sizes = page->pageSizeBox();
    emit sizes->activated(sizes->findData(int(state.range(0))));
    QComboBox* pages = page->pageBox();
    int next = 1;
    for (auto _ : state) {
        emit pages->activated(next);
        const QPixmap drawn = page->table()->viewport()->grab();
        benchmark::DoNotOptimize(drawn.cacheKey());
        next = (next + 1) % pages->count();
    }
    state.counters["pages"] = double(pages->count());
}
BENCHMARK(BM_ChooseAnotherPage)->Arg(500)->Arg(2000)->ArgName("pageSize")->Unit(benchmark::kMillisecond);

// One keystroke in the search (a letter typed, then taken back) to the
// narrowed page drawn. The search texts are made on the first search; that
// first keystroke is measured on its own.
void BM_SearchKeystroke(benchmark::State& state)
{
    auto page = newPage();
    page->showLoadedKnives(decode(responseBytes()));
    QLineEdit* search = page->filterBar()->searchBox();
    QTest::keyClicks(search, QStringLiteral("bowie ca"));
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            QTest::keyClick(search, Qt::Key_Backspace);
        else
            QTest::keyClick(search, Qt::Key_C);
        typed = !typed;
        const QPixmap drawn = page->table()->viewport()->grab();
        benchmark::DoNotOptimize(drawn.cacheKey());
    }
    state.counters["matches"] = double(page->totalCount());
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_FirstSearchKeystroke(benchmark::State& state)
{
    const QList<KnifePtr> knives = decode(responseBytes());
    auto page = newPage();
    for (auto _ : state) {
        state.PauseTiming();
        page->filterBar()->clear();
        page->showLoadedKnives(knives);
        state.ResumeTiming();
        QTest::keyClick(page->filterBar()->searchBox(), Qt::Key_B);
        const QPixmap drawn = page->table()->viewport()->grab();
        benchmark::DoNotOptimize(drawn.cacheKey());
    }
}
BENCHMARK(BM_FirstSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_Totals(benchmark::State& state)
{
    const QList<KnifePtr> knives = decode(responseBytes());
    for (auto _ : state) {
        const KnifeTotals totals = KnifeTotals::of(knives);
        benchmark::DoNotOptimize(totals.purchaseBRL);
    }
}
BENCHMARK(BM_Totals)->Unit(benchmark::kMillisecond);

void BM_CsvExport(benchmark::State& state)
{
    const QList<KnifePtr> knives = decode(responseBytes());
    const auto format = CsvExport::Format::forLocale(QStringLiteral("pt_BR"));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray csv = CsvExport::knives(knives, format);
        bytes = csv.size();
        benchmark::DoNotOptimize(csv.constData());
    }
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond);

// The resident memory of the process with the list loaded and its first page drawn.
void BM_ResidentMemory(benchmark::State& state)
{
    const long before = rssKiB();
    std::unique_ptr<KnifePage> page;
    for (auto _ : state) {
        page = newPage();
        page->showLoadedKnives(decode(responseBytes()));
        benchmark::DoNotOptimize(page->grab().cacheKey());
    }
    state.counters["rss_MiB"] = double(rssKiB()) / 1024.0;
    state.counters["rss_before_MiB"] = double(before) / 1024.0;
}
BENCHMARK(BM_ResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runListBench(argc, argv, [] {
        std::printf("response: %.1f MB for %d knives\n", double(responseBytes().size()) / 1e6, knifeCount);
    });
}
