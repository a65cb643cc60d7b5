#pragma once

#include "WebSocketFrame.h"
#include "WebSocketMask.h"

#include <QByteArrayView>
#include <memory>

// An RFC 6455 frame. Received frames are read in two steps: the header, then the payload, which
// may span several reads.
class TWebSocketFrameHybie final : public TWebSocketFrame {
public:
    TWebSocketFrameHybie(quint8 opcode, QByteArray payload);

    QByteArray Encode() const override;
    const QByteArray& GetPayload() const override { return Payload; }
    quint8 GetOpcode() const { return Opcode; }
    // Throws "WebSocketFrameSizeMismatch" when more was received than announced.
    bool IsComplete() const override;
    void Write(IWebSocketSink& sink) const override;

    // Reads a frame header from the front of bytes; nullptr when bytes end inside it. used is set
    // to the header's size. The length is read in full 64 bits.
    static std::unique_ptr<TWebSocketFrameHybie> ParseHeader(QByteArrayView bytes, qsizetype& used);
    // Takes as much of the rest of the payload as bytes hold off their front and appends it,
    // unmasked, to target: the frame's own Payload, or the text of the message it belongs to.
    void ReadPayload(QByteArrayView& bytes, QByteArray& target);

    quint8 Fin = 1;
    quint8 Rsv1 = 0;
    quint8 Rsv2 = 0;
    quint8 Rsv3 = 0;
    quint8 Opcode;
    // Masked frames are encoded with MaskingKey (the agent's own frames are never masked).
    quint8 Masked = 0;
    quint64 PayloadLength;
    TMaskingKey MaskingKey{};
    QByteArray Payload;
    quint64 Received = 0;

private:
    QByteArray EncodeHeader() const;
};
