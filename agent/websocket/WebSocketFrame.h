#pragma once

#include "WebSocketSink.h"

#include <QByteArray>
#include <QList>

// One frame of either protocol version.
class TWebSocketFrame {
public:
    virtual ~TWebSocketFrame() = default;
    // The frame's bytes on the wire.
    virtual QByteArray Encode() const = 0;
    virtual const QByteArray& GetPayload() const = 0;
    // The whole payload has been received.
    virtual bool IsComplete() const = 0;
    // Writes Encode() to the sink; a large payload goes out from where it is instead of being
    // copied behind its header.
    virtual void Write(IWebSocketSink& sink) const = 0;

protected:
    // Payloads up to this size are written together with their framing in one piece.
    static constexpr qsizetype OnePieceLimit = 64 * 1024;
};

// The frames of a message, in order; the message owns them.
using TWebSocketFrameEnumerator = QList<const TWebSocketFrame*>;
