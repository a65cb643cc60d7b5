#include "printing/CodigosBytes.h"

#include <benchmark/benchmark.h>

namespace {

// A 1 MiB job: 100 000 byte codes of every form among text lines, and one QR code.
QByteArray Trabalho() {
    const QByteArray codigos[] = {"#27", "#64", "#0356", "#13#10", "#000", "#1234", "#0", "#291"};
    QByteArray texto = "<QRC>https://cartorio.example/selo/ABC123</QRC>";
    int i = 0;
    for (int n = 0; n < 100000; ++n) {
        texto += codigos[i++ % std::size(codigos)];
        texto += "Linha";
    }
    while (texto.size() < 1024 * 1024) {
        texto += "Texto da etiqueta sem codigos\r\n";
    }
    return texto;
}

void ExpandirUmMegabyte(benchmark::State& estado) {
    const QByteArray texto = Trabalho();
    const TConfigQRCode config;
    for (auto _ : estado) {
        benchmark::DoNotOptimize(ExpandirCodigos(texto, config));
    }
    estado.SetBytesProcessed(estado.iterations() * texto.size());
}
BENCHMARK(ExpandirUmMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
