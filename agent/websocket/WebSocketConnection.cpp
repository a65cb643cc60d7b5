#include "WebSocketConnection.h"

namespace {
// Adds the parts of the resource as a URL: PROTO, USER, PASSWORD, HOST, PORT and PATH, each
// only when not empty. A plain path ("/x") is an http URL with that path.
void AddUrlParts(TWebSocketHeaders& headers, QByteArrayView resource) {
    if (resource.isEmpty()) {
        return;
    }
    QByteArrayView protocolo = "http";
    QByteArrayView usuario, senha, host, porta, caminho = resource;
    const qsizetype esquema = resource.indexOf("://");
    if (esquema >= 0) {
        protocolo = resource.first(esquema);
        QByteArrayView resto = resource.sliced(esquema + 3);
        const qsizetype barra = resto.indexOf('/');
        QByteArrayView autoridade = barra < 0 ? resto : resto.first(barra);
        caminho = barra < 0 ? QByteArrayView() : resto.sliced(barra);
        const qsizetype arroba = autoridade.lastIndexOf('@');
        if (arroba >= 0) {
            const QByteArrayView credenciais = autoridade.first(arroba);
            const qsizetype doisPontos = credenciais.indexOf(':');
            usuario = doisPontos < 0 ? credenciais : credenciais.first(doisPontos);
            senha = doisPontos < 0 ? QByteArrayView() : credenciais.sliced(doisPontos + 1);
            autoridade = autoridade.sliced(arroba + 1);
        }
        const qsizetype doisPontos = autoridade.lastIndexOf(':');
        host = doisPontos < 0 ? autoridade : autoridade.first(doisPontos);
        porta = doisPontos < 0 ? QByteArrayView() : autoridade.sliced(doisPontos + 1);
    }
    const std::pair<const char*, QByteArrayView> partes[] = {
        {"PROTO", protocolo}, {"USER", usuario}, {"PASSWORD", senha},
        {"HOST", host},       {"PORT", porta},   {"PATH", caminho}};
    for (const auto& [nome, valor] : partes) {
        if (!valor.isEmpty()) {
            headers.Add(nome, valor);
        }
    }
}
}  // namespace

TWebSocketConnection::TWebSocketConnection(IWebSocketSink& socket, const TWebSocketHeaders& headers)
    : Socket(socket) {
    TWebSocketHeaders todos = headers.Sorted();
    AddUrlParts(todos, todos.Value("GET"));
    Headers = todos.Sorted();
}

bool TWebSocketConnection::SendFrame(const TWebSocketFrame& frame) {
    frame.Write(Socket);
    return true;
}

bool TWebSocketConnection::SendMessage(const IWebSocketMessage& message) {
    for (const TWebSocketFrame* frame : message.GetFrames()) {
        if (!SendFrame(*frame)) {
            return false;
        }
    }
    return true;
}
