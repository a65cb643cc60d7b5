#include "WebSocketFrame76.h"

namespace {
constexpr char Inicio = '\x00';
constexpr char Fim = '\xFF';
}  // namespace

TWebSocketFrame76::TWebSocketFrame76(QByteArray payload, bool complete)
    : Payload(std::move(payload)), Complete(complete) {}

QByteArray TWebSocketFrame76::Encode() const {
    QByteArray bytes;
    bytes.reserve(Payload.size() + 2);
    bytes.append(Inicio).append(Payload).append(Fim);
    return bytes;
}

void TWebSocketFrame76::Write(IWebSocketSink& sink) const {
    if (Payload.size() <= OnePieceLimit) {
        sink.Send(Encode());
        return;
    }
    sink.Send(QByteArrayView(&Inicio, 1));
    sink.Send(Payload);
    sink.Send(QByteArrayView(&Fim, 1));
}

std::unique_ptr<TWebSocketFrame76> TWebSocketFrame76::Parse(
    QByteArrayView& bytes, std::unique_ptr<TWebSocketFrame76> partial) {
    if (!partial) {
        // The frame-type byte of a text frame is 0x00; like before, any byte but 0xFF starts one.
        if (bytes.isEmpty() || bytes[0] == Fim) {
            bytes = {};
            return nullptr;
        }
        partial = std::make_unique<TWebSocketFrame76>(QByteArray(), false);
        bytes = bytes.sliced(1);
    }
    const qsizetype fim = bytes.indexOf(Fim);
    if (fim < 0) {
        partial->Payload.append(bytes);
        bytes = {};
        return partial;
    }
    partial->Payload.append(bytes.first(fim));
    partial->Complete = true;
    bytes = bytes.sliced(fim + 1);
    return partial;
}
