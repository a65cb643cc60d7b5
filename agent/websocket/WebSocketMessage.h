#pragma once

#include "WebSocketFrame.h"

#include <QByteArray>

// A message of either protocol version: the frames that carry it and its text.
class IWebSocketMessage {
public:
    virtual ~IWebSocketMessage() = default;
    virtual TWebSocketFrameEnumerator GetFrames() const = 0;
    virtual void SetData(QByteArray text) = 0;
    virtual QByteArray GetData() const = 0;
    virtual bool IsFinal() const = 0;
};
