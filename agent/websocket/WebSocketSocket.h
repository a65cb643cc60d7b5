#pragma once

#include "websocket/WebSocketSink.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <memory>

class IWebSocketConnection;
class TSrnWebSocket;

// One accepted client: gathers the opening handshake, then hands every read to its connection.
class TWebSocketSocket : public QObject, public IWebSocketSink {
    Q_OBJECT
public:
    TWebSocketSocket(quint64 id, QTcpSocket* client, TSrnWebSocket& servidor);
    ~TWebSocketSocket() override;

    quint64 Id() const { return id_; }
    QTcpSocket* Client() const { return client_; }
    IWebSocketConnection* Connection() const { return connection_.get(); }

    void Send(QByteArrayView bytes) override;
    void Close() override;
    void DeliverMessage(QByteArray message) override;

    // The operator's answer about this client's origin arrived.
    void OrigemDecidida(bool permitida);

private:
    void HandleData();
    void ProcessarHandshake();
    void Conectar();
    void Recusar();

    quint64 id_;
    QPointer<QTcpSocket> client_;
    TSrnWebSocket& servidor_;
    std::unique_ptr<IWebSocketConnection> connection_;
    QByteArray handshake_;  // bytes gathered while no connection exists
    bool aguardandoOrigem_ = false;
};
