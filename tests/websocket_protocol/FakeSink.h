#pragma once

#include "websocket/WebSocketSink.h"

#include <QByteArray>
#include <QList>
#include <stdexcept>

// Records what a connection writes, closes and delivers.
class TFakeSink : public IWebSocketSink {
public:
    void Send(QByteArrayView bytes) override {
        if (FailSends) {
            throw std::runtime_error("socket gone");
        }
        Sent.append(bytes);
    }
    void Close() override { ++Closes; }
    void DeliverMessage(QByteArray message) override { Messages.append(std::move(message)); }

    bool FailSends = false;
    QByteArray Sent;
    int Closes = 0;
    QList<QByteArray> Messages;
};

// A client frame built independently of the code under test: first byte as given, the length in
// its shortest form, the mask bit and key when a key is given, the payload masked with it.
inline QByteArray ClientFrame(quint8 firstByte, const QByteArray& payload,
                              const QByteArray& key = "\x11\x22\x33\x44") {
    QByteArray frame(1, char(firstByte));
    const quint8 mascara = key.isEmpty() ? 0 : 0x80;
    const quint64 n = quint64(payload.size());
    if (n <= 125) {
        frame.append(char(mascara | n));
    } else if (n <= 0xFFFF) {
        frame.append(char(mascara | 126)).append(char(n >> 8)).append(char(n & 0xFF));
    } else {
        frame.append(char(mascara | 127));
        for (int i = 7; i >= 0; --i) {
            frame.append(char((n >> (8 * i)) & 0xFF));
        }
    }
    frame.append(key);
    for (qsizetype i = 0; i < payload.size(); ++i) {
        frame.append(key.isEmpty() ? payload[i] : char(payload[i] ^ key[i % 4]));
    }
    return frame;
}
