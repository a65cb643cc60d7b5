#pragma once

#include "WebSocketHeaders.h"

#include <QByteArray>
#include <QByteArrayView>

// The pure computations of the opening handshake.
class TWebSocketFunctions {
public:
    // The header lines of a request, in arrival order: folded continuation lines joined, the
    // request line as GET=target, every other line as name=value.
    static TWebSocketHeaders ParseHeaders(QByteArrayView text);
    // Sec-WebSocket-Accept for a Sec-WebSocket-Key: base64 of SHA-1 of the key and the GUID.
    static QByteArray AcceptKey(QByteArrayView key);
    // The 16 response bytes of a Hixie-76 handshake. Throws std::runtime_error when a key has no
    // space, is not divisible by its space count, or its digits are no signed 64-bit number.
    static QByteArray HixieResponseKey(QByteArrayView key1, QByteArrayView key2,
                                       QByteArrayView key3);
};
