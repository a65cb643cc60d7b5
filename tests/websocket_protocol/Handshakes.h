#pragma once

#include <QByteArray>

// The handshake examples of both protocol versions and their exact responses.
inline const QByteArray RequisicaoRfc =
    "GET /chat HTTP/1.1\r\n"
    "Host: 127.0.0.1:12345\r\n"
    "Upgrade: websocket\r\n"
    "Connection: Upgrade\r\n"
    "sec-websocket-key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
    "Sec-WebSocket-Protocol: chat, superchat\r\n"
    "Origin: http://localhost\r\n"
    "Sec-WebSocket-Version: 13\r\n\r\n";

inline const QByteArray RespostaRfc =
    "HTTP/1.1 101 WebSocket Protocol Handshake\r\n"
    "Upgrade: WebSocket\r\n"
    "Connection: Upgrade\r\n"
    "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";

inline QByteArray RequisicaoHixie(const QByteArray& extra = {}) {
    return "GET /demo HTTP/1.1\r\n"
           "Host: example.com\r\n"
           "Connection: Upgrade\r\n"
           "Sec-WebSocket-Key2: 12998 5 Y3 1  .P00\r\n"
           "Sec-WebSocket-Protocol: sample\r\n"
           "Upgrade: WebSocket\r\n"
           "Sec-WebSocket-Key1: 4 @1  46546xW%0l 1 5\r\n" +
           extra +
           "Origin: http://example.com\r\n"
           "\r\n"
           "^n:ds[4U";
}

inline const QByteArray RespostaHixie =
    "HTTP/1.1 101 WebSocket Protocol Handshake\r\n"
    "Upgrade: WebSocket\r\n"
    "Connection: Upgrade\r\n"
    "Sec-WebSocket-Origin: http://example.com\r\n"
    "Sec-WebSocket-Location: ws://example.com/demo\r\n"
    "\r\n"
    "8jKS'y:G*Co,Wxa-";
