#include "WebSocketConnectionHixie.h"

#include "WebSocketFunctions.h"
#include "WebSocketMessageHixie.h"

TWebSocketConnectionHixie::TWebSocketConnectionHixie(IWebSocketSink& socket,
                                                     QByteArray handshakeText,
                                                     const TWebSocketHeaders& headers,
                                                     quint64 messageLimit)
    : TWebSocketConnection(socket, headers),
      HandshakeText(std::move(handshakeText)),
      MessageLimit(messageLimit) {}

bool TWebSocketConnectionHixie::Handshake() {
    const QByteArray chave = TWebSocketFunctions::HixieResponseKey(
        Headers.Value("Sec-Websocket-Key1"), Headers.Value("Sec-Websocket-Key2"),
        HandshakeText.right(8));
    Socket.Send(
        "HTTP/1.1 101 WebSocket Protocol Handshake\r\n"
        "Upgrade: WebSocket\r\n"
        "Connection: Upgrade\r\n"
        "Sec-WebSocket-Origin: " +
        Headers.Value("Origin") +
        "\r\n"
        "Sec-WebSocket-Location: ws://" +
        Headers.Value("Host") + GetResource() + "\r\n\r\n" + chave);
    return true;
}

void TWebSocketConnectionHixie::ProcessData(QByteArrayView bytes) {
    while (!bytes.isEmpty() && !Closed) {
        std::unique_ptr<TWebSocketFrame76> frame =
            TWebSocketFrame76::Parse(bytes, std::move(PendingFrame));
        if (!frame || quint64(frame->Payload.size()) > MessageLimit) {
            Close();
            return;
        }
        if (!frame->IsComplete()) {
            PendingFrame = std::move(frame);
            return;
        }
        if (frame->Payload.isEmpty()) {
            Close();
            return;
        }
        TWebSocketMessageHixie mensagem;
        mensagem.AddFrame(std::move(frame));
        Socket.DeliverMessage(mensagem.GetData());
    }
}

void TWebSocketConnectionHixie::Send(QByteArrayView text) {
    // The message refers to the caller's bytes: a large reply is not copied to be framed.
    const TWebSocketMessageHixie mensagem(QByteArray::fromRawData(text.data(), text.size()));
    SendMessage(mensagem);
}

void TWebSocketConnectionHixie::Close() {
    if (Closed) {
        return;
    }
    Closed = true;
    Socket.Close();
}
