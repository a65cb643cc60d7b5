// Edits on a 100 x 50 mm label that carries a picture of n x n pixels of noise (so it hardly
// compresses): a step costs time linear in the template, and the undo copies stay within their
// bound however many edits are made. Reports the template's size and the process's peak memory.
#include <sys/resource.h>
#include "labels/editor/DocumentoEditor.h"

#include <benchmark/benchmark.h>
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

namespace {

void ComFigura(TDocumentoEditor& documento, int lado) {
    QImage imagem(lado, lado, QImage::Format_RGB32);
    QRandomGenerator aleatorio(7);
    for (int y = 0; y < lado; ++y) {
        auto* linha = reinterpret_cast<quint32*>(imagem.scanLine(y));
        for (int x = 0; x < lado; ++x) {
            linha[x] = aleatorio.generate();
        }
    }
    QByteArray png;
    QBuffer saida(&png);
    saida.open(QIODevice::WriteOnly);
    imagem.save(&saida, "PNG");
    documento.Novo(100, 50);
    const QString nome = documento.Adicionar(TTipoObjetoFr3::Figura, 0, 0, {5, 5, 40, 40});
    // The designer's picture data: the class name with its length, then the file, in hex.
    documento.DefinirAtributo(nome, "Picture.PropData",
                              QString::fromLatin1("0954506E67496D616765" + png.toHex().toUpper()));
    documento.AdicionarCampo(TTipoObjetoFr3::Memo, "nome", 0, 0, {10, 5});
}

void Contadores(benchmark::State& estado, const TDocumentoEditor& documento) {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    estado.counters["modelo_MiB"] = documento.Salvar().size() / 1048576.0;
    estado.counters["pico_MiB"] = uso.ru_maxrss / 1024.0;
}

// Twice the undo bound in steps, each one kept only while the bytes allow; first, so the peak
// memory reported is its own.
void BM_CentoECinquentaEdicoes(benchmark::State& estado) {
    TDocumentoEditor documento;
    ComFigura(documento, static_cast<int>(estado.range(0)));
    for (auto _ : estado) {
        for (int i = 0; i < 150; ++i) {
            if (!documento.Mover("Memo1", {i % 2 ? 1.0 : -1.0, 0})) {
                estado.SkipWithError("a edição não foi feita");
            }
        }
    }
    Contadores(estado, documento);
}
BENCHMARK(BM_CentoECinquentaEdicoes)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MoverEDesfazer(benchmark::State& estado) {
    TDocumentoEditor documento;
    ComFigura(documento, static_cast<int>(estado.range(0)));
    for (auto _ : estado) {
        if (!documento.Mover("Memo1", {1, 0}) || !documento.Desfazer()) {
            estado.SkipWithError("a edição não foi feita");
            break;
        }
    }
    Contadores(estado, documento);
}
BENCHMARK(BM_MoverEDesfazer)->Arg(256)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
