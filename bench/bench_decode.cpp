// Decoding a large knife list: the bytes of a "knifes" envelope of 10,000 fully
// filled knives (about 1.7 KB each) into a ResponseAPI.
// BENCH_DUMP=1 also writes the bytes to /tmp/knifes-10000.json, so the same
// input can be timed elsewhere; BENCH_PYTHON=1 writes them and prints the time
// of Python's json.loads on them after the benchmarks, as a yardstick.

#include "models/knife.h"
#include "models/response_api.h"
#include "nlohmann_envelope_reader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Every decode benchmark checks that the decoded list holds exactly this many knives and marks the
// run as an error if it does not.
constexpr int knifeCount = 10000;

// The prefix followed by n zero-padded to 19 digits: oid("k", 42) gives "k", then seventeen zeros,
// then "42", which is 20 characters and well inside the 32-byte buffer.
std::string oid(const char* prefix, int n)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%019d", prefix, n);
    return buffer;
}

// The fields are derived from n: the year runs from 2020 to 2024, the month from 1 to 12 and the
// day from 1 to 28, so every value is a real calendar day. The seconds come from n * 7 and the
// milliseconds from n % 1000, so neighbouring knives get different timestamps.
std::string date(int n)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "20%02d-%02d-%02dT%02d:%02d:%02d.%03dZ", 20 + n % 5, 1 + n % 12, 1 + n % 28,
                  n % 24, n % 60, (n * 7) % 60, n % 1000);
    return buffer;
}

// Only 50 distinct users exist because every field comes from n % 50. Each knife still carries its
// own full copy, so the decoder meets the same nested object 10,000 times.
Json user(int n)
{
    Json u = Json::object();
    u["_id"] = {{"$oid", oid("u", n % 50)}};
    u["uid"] = "Fb8kQ2mZ1xYtR4sW9vLp" + std::to_string(n % 50);
    u["email"] = "cuteleiro" + std::to_string(n % 50) + "@exemplo.com.br";
    u["provider_sign_in"] = {"password", "google.com"};
    u["admin"] = false;
    u["created"] = {{"$date", date(n)}};
    return u;
}

// Every field is filled. The numbers vary with n, and integer and floating values are mixed:
// purchaseValueBRL is an integer while the prices are doubles. The supplier cycles over 200
// values, the classification over 12, and publishedAt is a plain string rather than a "$date"
// object.
Json knife(int n)
{
    Json k = Json::object();
    k["_id"] = {{"$oid", oid("k", n)}};
    k["auth_user"] = user(n);
    // The supplier's "updated" is null, so the decoder's null path runs for every knife.
    k["supplier"] = {{"_id", {{"$oid", oid("s", n % 200)}}},
                     {"firstName", "Fornecedor"},
                     {"lastName", "Número " + std::to_string(n % 200)},
                     {"city", "Franca"},
                     {"state", "SP"},
                     {"created", {{"$date", date(n + 2)}}},
                     {"updated", nullptr}};
    k["classification"] = {{"_id", {{"$oid", oid("c", n % 12)}}},
                           {"name", "Faca de caça"},
                           {"acronym", "FC"},
                           {"description", "huntingKnife"},
                           {"created", {{"$date", date(n + 4)}}}};
    k["model"] = "Bowie Sertaneja " + std::to_string(n);
    k["knifeCode"] = "BW-" + std::to_string(n);
    k["steelType"] = "Aço carbono 1095";
    k["constructionType"] = "Full tang, forjada à mão";
    k["totalLength"] = "33,5 cm";
    k["bladeLength"] = "20 cm";
    k["bladeWidth"] = "4,2 cm";
    k["spineThickness"] = "6 mm";
    k["handleMaterial"] = "Ipê com guarda de latão";
    k["sheath"] = "Couro legítimo costurado à mão";
    k["knifeMakerName"] = "José da Silva";
    k["purchaseDate"] = "2024-03-05";
    k["notes"] = "Comprada na feira de cutelaria.\nAfiação feita em março.";
    k["purchaseValueBRL"] = 1500 + n % 900;
    k["usdExchangeRate"] = 4.97 + (n % 30) / 100.0;
    k["purchaseValueUSD"] = 301.81 + n % 180;
    k["status"] = "inStock";
    k["sellingPrice"] = 2100.5 + n % 500;
    Json photos = Json::array();
    // Four photo addresses per knife, each built from the knife's own id, so no two knives share a
    // string.
    for (int i = 1; i <= 4; ++i)
        photos.push_back("https://img.example.com/" + oid("k", n) + "-" + std::to_string(i) + ".jpg");
    k["photos"] = std::move(photos);
    k["isPublic"] = n % 2 == 0;
    k["publicTitle"] = "Bowie Sertaneja " + std::to_string(n);
    k["publicDescription"] = "Faca artesanal forjada, cabo de ipê, bainha de couro.";
    k["publicSlug"] = "bw-" + std::to_string(n);
    k["showPrice"] = true;
    k["highlighted"] = n % 10 == 0;
    k["viewsCount"] = n % 1000;
    k["publishedAt"] = date(n + 6);
    k["created"] = {{"$date", date(n + 7)}};
    k["updated"] = {{"$date", date(n + 8)}};
    return k;
}

// The envelope is built and serialised once, on the first call, as a function-local static. Each
// benchmark calls this before its timed loop, so generating 10,000 knives never counts in a
// measurement.
const std::string& payload()
{
    static const std::string bytes = [] {
        Json knifes = Json::array();
        for (int n = 0; n < knifeCount; ++n)
            knifes.push_back(knife(n));
        Json envelope = Json::object();
        envelope["message"] = "ok";
        envelope["knifes"] = std::move(knifes);
        // dump() with no indent gives compact output, with no whitespace between tokens.
        return envelope.dump();
    }();
    return bytes;
}

// Times only building the tree from the bytes; the byte count turns the result into a throughput
// figure.
void BM_Parse(benchmark::State& state)
{
    const std::string& bytes = payload();
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// The parse happens once, outside the loop, so only the conversion from tree to ResponseAPI is
// timed. No byte count is set because the input is already a tree.
void BM_FromJson(benchmark::State& state)
{
    const Json parsed = Json::parse(payload());
    for (auto _ : state)
        benchmark::DoNotOptimize(ResponseAPI::fromJson(parsed));
}

// Bytes to tree to ResponseAPI in each iteration, the sum of the two benchmarks above.
void BM_ParseAndDecode(benchmark::State& state)
{
    const std::string& bytes = payload();
    for (auto _ : state) {
        const ResponseAPI envelope = ResponseAPI::fromJson(Json::parse(bytes));
        // The check runs inside the timed loop, so a decoder that loses or drops knives is
        // reported as an error instead of as a fast time.
        if (!envelope.knifes || envelope.knifes->size() != knifeCount)
            state.SkipWithError("wrong knife count");
        benchmark::DoNotOptimize(envelope);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// The nlohmann decoder the application used before: SAX, each list element a tree.
void BM_DecodeBytesNlohmann(benchmark::State& state)
{
    const std::string& bytes = payload();
    for (auto _ : state) {
        const ResponseAPI envelope = NlohmannEnvelopeReader::read(bytes);
        if (!envelope.knifes || envelope.knifes->size() != knifeCount)
            state.SkipWithError("wrong knife count");
        benchmark::DoNotOptimize(envelope);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// The application's decoding: simdjson, records read straight from its index.
void BM_DecodeBytes(benchmark::State& state)
{
    const std::string& bytes = payload();
    for (auto _ : state) {
        const ResponseAPI envelope = ResponseAPI::fromBytes(bytes);
        if (!envelope.knifes || envelope.knifes->size() != knifeCount)
            state.SkipWithError("wrong knife count");
        benchmark::DoNotOptimize(envelope);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

} // namespace

BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBytesNlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBytes)->Unit(benchmark::kMillisecond);

namespace {

// Only the exact value "1" counts: an unset, empty or other value such as "true" leaves the option
// off.
bool envSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && std::string(value) == "1";
}

// The same bytes through Python's json.loads: the best of seven runs, in wall
// time and in processor time (to set beside the benchmarks' Time and CPU).
void timePython(const char* path)
{
    // The Python program goes inside single quotes for the shell, with its line breaks kept. wall
    // and cpu start at 1e9 so the first run always replaces them, and each of the seven runs keeps
    // the smaller time. The results are printed in milliseconds.
    const std::string command = std::string("python3 -c 'import json, time\n"
                                            "data = open(\"") +
                                path +
                                "\", \"rb\").read()\n"
                                "wall = cpu = 1e9\n"
                                "for _ in range(7):\n"
                                "    w, c = time.perf_counter(), time.process_time()\n"
                                "    json.loads(data)\n"
                                "    wall = min(wall, time.perf_counter() - w)\n"
                                "    cpu = min(cpu, time.process_time() - c)\n"
                                "print(\"python3 json.loads: %.0f ms wall, %.0f ms CPU\" % (wall * 1e3, cpu * 1e3))'";
    // A missing python3 or a failing script gives a non-zero status, which only prints a message;
    // main still returns 0.
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "python3 could not be run\n");
}

} // namespace

int main(int argc, char** argv)
{
    // The same file serves both flags, so BENCH_PYTHON also leaves the dump behind.
    const char* path = "/tmp/knifes-10000.json";
    if (envSet("BENCH_DUMP") || envSet("BENCH_PYTHON")) {
        // Writing happens before the benchmarks start, so the payload is already built when they
        // first ask for it. The temporary stream is flushed and closed at the end of this
        // statement.
        std::ofstream(path, std::ios::binary) << payload();
        std::fprintf(stderr, "wrote %s (%zu bytes)\n", path, payload().size());
    }
    benchmark::Initialize(&argc, argv);
    // Flags the benchmark library did not consume end the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // This runs after Shutdown, so the Python line is printed below the benchmark table.
    if (envSet("BENCH_PYTHON"))
        timePython(path);
    return 0;
}
