// Drawing the label sheet as the knife list prints it: 24, 240 and 1000 labels,
// three of every four with a QR code of a public link, written to PDF in memory.

#include "helpers/label_sheet.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

QList<LabelSheet::Label> labels(int count)
{
    QList<LabelSheet::Label> list;
    for (int n = 1; n <= count; ++n) {
        LabelSheet::Label label{QStringLiteral("FX-%1").arg(n, 4, 10, QLatin1Char('0')),
                                QStringLiteral("Faca campeira de lâmina forjada, modelo %1").arg(n), std::nullopt};
        if (n % 4 != 0)
            label.link = QStringLiteral("https://catalogo.example.com/loja/cutelaria-ferreira/faca/fx-%1")
                             .arg(n, 4, 10, QLatin1Char('0'));
        list << label;
    }
    return list;
}

void BM_LabelSheet(benchmark::State& state)
{
    const QList<LabelSheet::Label> list = labels(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = LabelSheet::renderPdf(list);
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["pdf_kB"] = double(bytes) / 1024;
}
BENCHMARK(BM_LabelSheet)->Arg(24)->Arg(240)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
