#pragma once

#include <QByteArray>
#include <QByteArrayView>

// What a WebSocket connection needs from the client socket that carries it.
class IWebSocketSink {
public:
    virtual ~IWebSocketSink() = default;
    // Writes the bytes to the client as they are.
    virtual void Send(QByteArrayView bytes) = 0;
    // Closes the client once the current event handler has returned.
    virtual void Close() = 0;
    // A complete message arrived.
    virtual void DeliverMessage(QByteArray message) = 0;
};
