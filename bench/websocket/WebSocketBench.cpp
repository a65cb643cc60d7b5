#include "websocket/WebSocketConnectionHybie.h"
#include "websocket/WebSocketFunctions.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
constexpr qsizetype Mensagem = 64 << 20;
constexpr qsizetype Leitura = 4096;
constexpr qsizetype Fragmentos = 16384;

// Keeps the delivered message and copies what is sent, as a socket's write buffer would.
class TSinkMedicao : public IWebSocketSink {
public:
    void Send(QByteArrayView bytes) override {
        Enviado.insert(Enviado.end(), bytes.begin(), bytes.end());
    }
    void Close() override {}
    void DeliverMessage(QByteArray message) override { Recebida = std::move(message); }

    std::vector<char> Enviado;
    QByteArray Recebida;
};

const TWebSocketHeaders& Headers() {
    static const TWebSocketHeaders headers =
        TWebSocketFunctions::ParseHeaders("GET / HTTP/1.1\r\nSec-WebSocket-Key: k\r\n\r\n");
    return headers;
}

QByteArray ClientFrames(qsizetype quantos) {
    const QByteArray texto(Mensagem / quantos, 'q');
    QByteArray fluxo;
    for (qsizetype i = 0; i < quantos; ++i) {
        TWebSocketFrameHybie frame(i == 0 ? 1 : 0, texto);
        frame.Fin = i + 1 == quantos ? 1 : 0;
        frame.Masked = 1;
        frame.MaskingKey = {0x37, 0xFA, 0x21, 0x3D};
        fluxo.append(frame.Encode());
    }
    return fluxo;
}

void ReceberEmLeituras(benchmark::State& state, const QByteArray& fluxo) {
    for (auto _ : state) {
        TSinkMedicao sink;
        TWebSocketConnectionHybie conexao(sink, Headers());
        for (qsizetype i = 0; i < fluxo.size(); i += Leitura) {
            conexao.ProcessData(
                QByteArrayView(fluxo).sliced(i, std::min(Leitura, fluxo.size() - i)));
        }
        if (sink.Recebida.size() != Mensagem) {
            state.SkipWithError("message not assembled");
        }
        benchmark::DoNotOptimize(sink.Recebida.data());
    }
    state.SetBytesProcessed(state.iterations() * fluxo.size());
}

void BM_MaskedMessageIn4KiBReads(benchmark::State& state) {
    static const QByteArray fluxo = ClientFrames(1);
    ReceberEmLeituras(state, fluxo);
}

void BM_MaskedMessageAs16384Fragments(benchmark::State& state) {
    static const QByteArray fluxo = ClientFrames(Fragmentos);
    ReceberEmLeituras(state, fluxo);
}

void BM_Encode64MiBReply(benchmark::State& state) {
    const QByteArray resposta(Mensagem, 'r');
    TSinkMedicao sink;
    sink.Enviado.reserve(Mensagem + 16);
    TWebSocketConnectionHybie conexao(sink, Headers());
    for (auto _ : state) {
        sink.Enviado.clear();
        conexao.Send(resposta);
        benchmark::DoNotOptimize(sink.Enviado.data());
    }
    state.SetBytesProcessed(state.iterations() * Mensagem);
}
}  // namespace

BENCHMARK(BM_MaskedMessageIn4KiBReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskedMessageAs16384Fragments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode64MiBReply)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
