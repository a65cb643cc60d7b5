#pragma once

#include <QByteArray>
#include <QtGlobal>

// One received message waiting for its turn. The connection is named by an id and looked up when
// the reply is ready, so a request never reaches a client that has gone away.
struct TRequisicao {
    QByteArray Mensagem;  // the payload bytes exactly as received
    quint64 Conexao = 0;
};
