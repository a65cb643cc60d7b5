#include "WebSocketConnectionFactory.h"

#include "WebSocketConnectionHixie.h"
#include "WebSocketConnectionHybie.h"
#include "WebSocketFunctions.h"

namespace {
constexpr QByteArrayView PedidoPolitica = "<policy-file-request/>";
constexpr qsizetype TamanhoKey3 = 8;

// The size of the header block up to and including its empty line; -1 when not in bytes. Lines
// end in LF, with or without CR before it.
qsizetype HeaderBlockSize(QByteArrayView bytes) {
    qsizetype inicio = 0;
    for (qsizetype fim = bytes.indexOf('\n'); fim >= 0; fim = bytes.indexOf('\n', inicio)) {
        const qsizetype tamanho = fim - inicio;
        if (tamanho == 0 || (tamanho == 1 && bytes[inicio] == '\r')) {
            return fim + 1;
        }
        inicio = fim + 1;
    }
    return -1;
}

bool CouldBecome(QByteArrayView bytes, QByteArrayView inicio) {
    const qsizetype n = std::min(bytes.size(), inicio.size());
    return bytes.first(n) == inicio.first(n);
}
}  // namespace

TExameHandshake TWebSocketConnectionFactory::Examinar(QByteArrayView bytes) {
    using TEstado = TExameHandshake::TEstado;
    TExameHandshake exame;
    if (!CouldBecome(bytes, "GET ")) {
        exame.Estado = TEstado::Recusado;
        return exame;
    }
    const qsizetype bloco = HeaderBlockSize(bytes.first(std::min(bytes.size(), LimiteHandshake)));
    if (bloco < 0) {
        exame.Estado = bytes.size() >= LimiteHandshake ? TEstado::Recusado : TEstado::Incompleto;
        return exame;
    }
    const TWebSocketHeaders headers = TWebSocketFunctions::ParseHeaders(bytes.first(bloco));
    exame.Tamanho = bloco;
    if (!headers.Value("Sec-Websocket-Key1").isEmpty()) {
        exame.Variante = TExameHandshake::TVariante::Hixie;
        exame.Tamanho = bloco + TamanhoKey3;
        if (exame.Tamanho > LimiteHandshake) {
            exame.Estado = TEstado::Recusado;
            return exame;
        }
        if (bytes.size() < exame.Tamanho) {
            return exame;
        }
    } else if (!headers.Value("Sec-Websocket-Key").isEmpty()) {
        exame.Variante = TExameHandshake::TVariante::Hybie;
    }
    exame.Estado = TEstado::Completo;
    for (QByteArrayView nome : {"Origin", "Sec-WebSocket-Origin"}) {
        if (headers.Contains(nome)) {
            exame.TemOrigem = true;
            exame.Origem = headers.Value(nome);
            break;
        }
    }
    return exame;
}

std::unique_ptr<IWebSocketConnection> TWebSocketConnectionFactory::CreateConnection(
    IWebSocketSink& socket, QByteArrayView bytes) {
    const TWebSocketHeaders headers = TWebSocketFunctions::ParseHeaders(bytes);
    std::unique_ptr<IWebSocketConnection> conexao;
    if (!headers.Value("Sec-Websocket-Key1").isEmpty()) {
        conexao = std::make_unique<TWebSocketConnectionHixie>(socket, bytes.toByteArray(), headers);
    } else if (bytes.startsWith(PedidoPolitica)) {
        return nullptr;
    } else if (!headers.Value("Sec-Websocket-Key").isEmpty()) {
        conexao = std::make_unique<TWebSocketConnectionHybie>(socket, headers);
    } else {
        return nullptr;
    }
    conexao->Handshake();
    return conexao;
}
