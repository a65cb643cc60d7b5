#pragma once

#include "commands/LocalService.h"

#include <QByteArray>
#include <QStringList>

// Runs one command line through the command service, as a request from the web page would.
inline QByteArray ExecutarComando(const QByteArray& linha, QStringList* logs = nullptr,
                                  QStringList* logsErro = nullptr) {
    TLocalService servico;
    if (logs != nullptr) {
        servico.OnLog = [logs](const QString& texto) { logs->append(texto); };
    }
    if (logsErro != nullptr) {
        servico.OnLogErro = [logsErro](const QString& texto) { logsErro->append(texto); };
    }
    QByteArray resposta;
    servico.Executar(TRequisicao{linha, 0}, resposta);
    return resposta;
}

inline QByteArray Bytes(std::initializer_list<int> valores) {
    QByteArray bytes;
    for (int valor : valores) {
        bytes.append(static_cast<char>(valor));
    }
    return bytes;
}
