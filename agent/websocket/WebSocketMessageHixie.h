#pragma once

#include "WebSocketFrame76.h"
#include "WebSocketMessage.h"

#include <memory>

// A Hixie-76 message: exactly one frame.
class TWebSocketMessageHixie final : public IWebSocketMessage {
public:
    explicit TWebSocketMessageHixie(QByteArray text = {});

    TWebSocketFrameEnumerator GetFrames() const override;
    void SetData(QByteArray text) override;
    QByteArray GetData() const override;
    bool IsFinal() const override { return true; }
    void AddFrame(std::unique_ptr<TWebSocketFrame76> frame) { Frame = std::move(frame); }

private:
    std::unique_ptr<TWebSocketFrame76> Frame;
};
