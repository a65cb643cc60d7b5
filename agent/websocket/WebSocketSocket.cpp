#include "websocket/WebSocketSocket.h"

#include "websocket/PoliticaOrigens.h"
#include "websocket/SrnWebSocket.h"
#include "websocket/WebSocketConnectionFactory.h"

#include <QTimer>
#include <stdexcept>

namespace {

const QByteArray respostaProibido =
    "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

}  // namespace

TWebSocketSocket::TWebSocketSocket(quint64 id, QTcpSocket* client, TSrnWebSocket& servidor)
    : id_(id), client_(client), servidor_(servidor) {
    client->setParent(this);
    connect(client, &QTcpSocket::readyRead, this, &TWebSocketSocket::HandleData);
}

TWebSocketSocket::~TWebSocketSocket() = default;

void TWebSocketSocket::HandleData() {
    if (!client_) {
        return;
    }
    QByteArray bytes = client_->readAll();
    if (connection_) {
        try {
            connection_->ProcessData(bytes);
        } catch (const std::exception&) {
            // A malformed read is dropped; the client stays connected.
        }
        return;
    }
    handshake_.append(bytes);
    if (!aguardandoOrigem_) {
        ProcessarHandshake();
    }
}

void TWebSocketSocket::ProcessarHandshake() {
    const TExameHandshake exame = TWebSocketConnectionFactory::Examinar(handshake_);
    switch (exame.Estado) {
        case TExameHandshake::TEstado::Incompleto:
            return;
        case TExameHandshake::TEstado::Recusado:
            handshake_.clear();
            return;
        case TExameHandshake::TEstado::Completo:
            break;
    }
    if (exame.Variante == TExameHandshake::TVariante::Nenhuma) {
        handshake_.clear();  // a request without keys gets nothing, so nobody is asked about it
        return;
    }
    if (!exame.TemOrigem) {
        // A program rather than a browser: only from this computer.
        if (client_->peerAddress().isLoopback()) {
            Conectar();
        } else {
            Recusar();
        }
        return;
    }
    const QString origem = QString::fromUtf8(exame.Origem);
    switch (SituacaoDaOrigem(origem)) {
        case TSituacaoOrigem::Permitida:
            Conectar();
            break;
        case TSituacaoOrigem::Bloqueada:
            servidor_.ErroDeSocket(QStringLiteral("Conexão recusada da origem bloqueada ") +
                                   origem);
            Recusar();
            break;
        case TSituacaoOrigem::Desconhecida:
            aguardandoOrigem_ = true;
            servidor_.PerguntarOrigem(*this, origem);
            break;
    }
}

void TWebSocketSocket::OrigemDecidida(bool permitida) {
    aguardandoOrigem_ = false;
    if (permitida) {
        Conectar();
    } else {
        Recusar();
    }
}

void TWebSocketSocket::Conectar() {
    const TExameHandshake exame = TWebSocketConnectionFactory::Examinar(handshake_);
    QByteArray resto = handshake_.mid(exame.Tamanho);
    try {
        connection_ = TWebSocketConnectionFactory::CreateConnection(
            *this, QByteArrayView(handshake_).first(exame.Tamanho));
    } catch (const std::exception&) {
        connection_.reset();
    }
    handshake_.clear();
    if (!connection_) {
        return;
    }
    servidor_.OnWebSocketConnected(*this);
    if (!resto.isEmpty()) {
        try {
            connection_->ProcessData(resto);
        } catch (const std::exception&) {
        }
    }
}

void TWebSocketSocket::Recusar() {
    handshake_.clear();
    if (client_) {
        client_->write(respostaProibido);
    }
    Close();
}

void TWebSocketSocket::Send(QByteArrayView bytes) {
    if (!client_ || client_->state() != QAbstractSocket::ConnectedState) {
        throw std::runtime_error("Socket não conectado");
    }
    if (client_->write(bytes.data(), bytes.size()) != bytes.size()) {
        throw std::runtime_error(client_->errorString().toStdString());
    }
}

void TWebSocketSocket::Close() {
    if (!client_) {
        return;
    }
    // Deferred: the current event handler may still use the socket.
    QTimer::singleShot(0, client_.data(), [client = client_]() {
        if (client) {
            client->disconnectFromHost();
        }
    });
}

void TWebSocketSocket::DeliverMessage(QByteArray message) {
    if (connection_) {
        servidor_.OnWebSocketMessage(*this, std::move(message));
    }
}
