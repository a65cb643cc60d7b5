#pragma once

#include "WebSocketFrame.h"

#include <QByteArrayView>
#include <memory>

// A Hixie-76 text frame: 0x00, the payload, 0xFF.
class TWebSocketFrame76 final : public TWebSocketFrame {
public:
    explicit TWebSocketFrame76(QByteArray payload, bool complete = true);

    QByteArray Encode() const override;
    const QByteArray& GetPayload() const override { return Payload; }
    bool IsComplete() const override { return Complete; }
    void Write(IWebSocketSink& sink) const override;

    // Reads one frame off the front of bytes, or continues the partial one: the payload runs up
    // to the next 0xFF; a frame cut off by the end of bytes comes back incomplete. nullptr when
    // bytes begin with 0xFF, the client's closing frame (bytes are then all consumed).
    static std::unique_ptr<TWebSocketFrame76> Parse(QByteArrayView& bytes,
                                                    std::unique_ptr<TWebSocketFrame76> partial);

    QByteArray Payload;
    bool Complete;
};
