#pragma once

#include "WebSocketConnection.h"

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

// What the bytes gathered from a client without a connection hold so far.
struct TExameHandshake {
    enum class TEstado {
        Incompleto,  // more bytes may complete a handshake
        Recusado,    // no handshake can come of these bytes: drop them
        Completo,    // a complete request of Tamanho bytes; the bytes after it are data
    };
    enum class TVariante { Nenhuma, Hybie, Hixie };

    TEstado Estado = TEstado::Incompleto;
    // The kind of connection CreateConnection makes of the request; Nenhuma: none, no response.
    TVariante Variante = TVariante::Nenhuma;
    qsizetype Tamanho = 0;
    // The Origin header (or Sec-WebSocket-Origin) that a browser sends.
    bool TemOrigem = false;
    QByteArray Origem;
};

class TWebSocketConnectionFactory {
public:
    // A handshake is gathered across reads up to this many bytes.
    static constexpr qsizetype LimiteHandshake = 16 * 1024;

    // Judges the bytes a client has sent so far. They can become a handshake only when they begin
    // with "GET " (or are a shorter part of it); a request is complete at its first empty line,
    // and a Hixie-76 request after the 8 key bytes that follow that line. A request whose header
    // block does not end within LimiteHandshake bytes, a flash policy-file request and bytes of
    // anything else are Recusado.
    static TExameHandshake Examinar(QByteArrayView bytes);

    // Makes the connection for a complete request (Examinar's Tamanho bytes) and sends its
    // handshake response; nullptr, with nothing sent, for a policy-file request or a request with
    // neither key header. Errors of the Hixie-76 keys are thrown, and no connection remains.
    static std::unique_ptr<IWebSocketConnection> CreateConnection(IWebSocketSink& socket,
                                                                  QByteArrayView bytes);
};
