#include "settings/MarcarReenvio.h"

#include <QDir>

int MarcarReenvio(const QString& pasta) {
    static const QString sufixo = QStringLiteral("processado");
    QDir diretorio(pasta);
    const QStringList arquivos =
        diretorio.entryList({QStringLiteral("*.") + sufixo}, QDir::Files | QDir::Hidden);
    for (const QString& nome : arquivos) {
        diretorio.rename(nome, nome.left(nome.size() - sufixo.size()) + QStringLiteral("csv"));
    }
    return static_cast<int>(arquivos.size());
}
