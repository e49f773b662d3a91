// The client list with 5,000 contacts: from the bytes of the server's answer
// to the first rows drawn, scrolling to the end a screen at a time (the
// slowest frame is what a person feels), searching, and the memory held.
// Runs offscreen; the page's own requests go to a closed port.

#include "list_bench_support.h"

#include "helpers/localization.h"
#include "models/client.h"
#include "models/json_support.h"
#include "models/response_api.h"
#include "views/clients/client_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int contactCount = 5000;

// A client with every field filled, as the server sends it.
Json client(int n)
{
    static const char* firstNames[] = {"Ana", "Bruno", "Cláudia", "Diego", "Érica", "Fábio", "Gustavo", "Helena"};
    static const char* cities[] = {"São Paulo", "Curitiba", "Ribeirão Preto", "Franca", "Belo Horizonte"};
    const std::string number = std::to_string(n);
    Json c = Json::object();
    c["_id"] = {{"$oid", oid("c", n)}};
    c["auth_user"] = {{"_id", {{"$oid", oid("u", 1)}}}, {"uid", "Fb8kQ2mZ1xYtR4sW9vLp"}};
    c["firstName"] = firstNames[n % 8];
    c["lastName"] = "Souza " + number;
    c["documentType"] = "CPF";
    c["documentNumber"] = "529.982.247-25";
    c["stateRegistration"] = "1234567890";
    c["email"] = "cliente" + number + "@exemplo.com.br";
    c["website"] = "www.exemplo.com.br";
    c["facebook"] = "cliente" + number;
    c["instagram"] = "@cliente" + number;
    c["phone"] = "(11) 3333-4444";
    c["mobile"] = "(11) 98888-7777";
    c["street"] = "Avenida Paulista";
    c["number"] = number;
    c["complement"] = "Sala 12";
    c["neighborhood"] = "Bela Vista";
    c["city"] = cities[n % 5];
    c["state"] = "SP";
    c["postalCode"] = "01310-100";
    c["country"] = "Brasil";
    c["photo"] = n % 2 ? Json("http://127.0.0.1:9/photos/" + number + ".jpg") : Json(nullptr);
    c["notes"] = "Prefere facas de cozinha; entrega às sextas.";
    c["created"] = {{"$date", "2024-03-15T10:00:00.000Z"}};
    c["updated"] = {{"$date", "2024-03-16T10:00:00.000Z"}};
    return c;
}

const std::string& responseBytes()
{
    static const std::string bytes = [] {
        Json list = Json::array();
        for (int i = 0; i < contactCount; ++i)
            list.push_back(client(i));
        return Json({{"clients", list}}).dump();
    }();
    malloc_trim(0);
    return bytes;
}

std::unique_ptr<ClientPage> newPage()
{
    auto page = std::make_unique<ClientPage>(nullptr);
    page->resize(1100, 800);
    page->show();
    QTest::qWait(50);
    return page;
}

QList<ContactPtr> decode(const std::string& bytes)
{
    return asContacts(ResponseAPI::fromBytes(bytes).clients.value_or(QList<std::shared_ptr<Client>>()));
}

void BM_ResponseToFirstRows(benchmark::State& state)
{
    const std::string& bytes = responseBytes();
    auto page = newPage();
    for (auto _ : state) {
        page->showContacts(decode(bytes));
        const QPixmap drawn = page->grab();
        benchmark::DoNotOptimize(drawn.cacheKey());
    }
    state.counters["contacts"] = double(page->model()->totalCount());
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_ResponseToFirstRows)->Unit(benchmark::kMillisecond)->Iterations(5);

// The page's own share of the above: decoded records to the first rows drawn.
void BM_DecodedToFirstRows(benchmark::State& state)
{
    const QList<ContactPtr> contacts = decode(responseBytes());
    auto page = newPage();
    for (auto _ : state) {
        page->showContacts(contacts);
        const QPixmap drawn = page->grab();
        benchmark::DoNotOptimize(drawn.cacheKey());
    }
}
BENCHMARK(BM_DecodedToFirstRows)->Unit(benchmark::kMillisecond);

// One screen further down per frame, to the end; the slowest frame is reported.
void BM_ScrollToEnd(benchmark::State& state)
{
    auto page = newPage();
    page->showContacts(decode(responseBytes()));
    QListView* view = page->listView();
    QScrollBar* bar = view->verticalScrollBar();
    double slowestMs = 0;
    int frames = 0;
    for (auto _ : state) {
        bar->setValue(0);
        QElapsedTimer frame;
        while (bar->value() < bar->maximum()) {
            frame.start();
            bar->setValue(bar->value() + bar->pageStep());
            const QPixmap drawn = view->viewport()->grab();
            benchmark::DoNotOptimize(drawn.cacheKey());
            slowestMs = std::max(slowestMs, frame.nsecsElapsed() / 1e6);
            ++frames;
        }
    }
    state.counters["frames"] = frames / double(state.iterations());
    state.counters["slowestFrameMs"] = slowestMs;
}
BENCHMARK(BM_ScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Search(benchmark::State& state)
{
    auto page = newPage();
    page->showContacts(decode(responseBytes()));
    auto* search = page->findChild<QLineEdit*>(QStringLiteral("clientSearch"));
    const QStringList typed = {QStringLiteral("s"), QStringLiteral("sa"), QStringLiteral("sao"),
                               QStringLiteral("sao p"), QStringLiteral("")};
    for (auto _ : state) {
        for (const QString& text : typed) {
            search->setText(text);
            const QPixmap drawn = page->listView()->viewport()->grab();
            benchmark::DoNotOptimize(drawn.cacheKey());
        }
    }
    state.counters["keystrokes"] = double(typed.size());
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

void BM_ResidentMemory(benchmark::State& state)
{
    const long before = rssKiB();
    std::unique_ptr<ClientPage> page;
    for (auto _ : state) {
        page = newPage();
        page->showContacts(decode(responseBytes()));
        page->listView()->scrollToBottom();
        const QPixmap drawn = page->grab();
        benchmark::DoNotOptimize(drawn.cacheKey());
    }
    malloc_trim(0);
    state.counters["rssMiB"] = rssKiB() / 1024.0;
    state.counters["pageMiB"] = (rssKiB() - before) / 1024.0;
}
BENCHMARK(BM_ResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runListBench(argc, argv, [] {
        std::printf("response: %.1f MB for %d contacts\n", double(responseBytes().size()) / 1e6, contactCount);
    });
}
