// PRINTXML of 200 records through the real agent onto a Generic-PDF file queue of a private
// cupsd: how long the reply takes, and the agent's resident memory 2 s after it against its idle
// size.
#include "ClienteWebSocket.h"
#include "CupsPrivado.h"
#include "MemoriaProcesso.h"
#include "ProcessoAgente.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int registros = 200;

// The agent's resident memory now (VmRSS), in KiB; it runs from its own folder.
long long MemoriaDoAgenteKib(const QString& executavel) {
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == executavel) {
            return MemoriaResidenteKib(pid.toLongLong());
        }
    }
    return -1;
}

QByteArray Trabalho() {
    QFile modelo(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/labelcmds/modelos/etiqueta_dados.fr3"));
    if (!modelo.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><etiquetas><layout>" +
                     modelo.readAll().toBase64() + "</layout>";
    for (int i = 1; i <= registros; ++i) {
        const QByteArray n = QByteArray::number(i);
        xml += "<Etiqueta><Nome tipo=\"String\">NOME " + n + "</Nome><Valor tipo=\"BigDecimal\">" +
               n + ".5</Valor><Data tipo=\"Date\">01/02/2026</Data><Codigo tipo=\"String\">QV-" +
               n + "</Codigo></Etiqueta>";
    }
    return xml + "</etiquetas>";
}

}  // namespace

int main() {
    TCupsPrivado cups;
    if (!cups.Atende() || !cups.AdicionarImpressora(QStringLiteral("Etiquetas"))) {
        std::fprintf(stderr, "no private cupsd\n");
        return 1;
    }
    const QByteArray trabalho = Trabalho();
    if (trabalho.isEmpty()) {
        std::fprintf(stderr, "no template\n");
        return 1;
    }
    TProcessoAgente agente("[Impress\xE3o]\r\nImpressora windows=Etiquetas\r\n");
    const std::unique_ptr<TClienteWebSocket> cliente = agente.IniciarComCliente();
    if (!cliente) {
        return 1;
    }
    const QString executavel = agente.Pasta() + QStringLiteral("/Quorvel");
    const long long ociosoKib = MemoriaDoAgenteKib(executavel);

    const auto inicio = std::chrono::steady_clock::now();
    cliente->EnviarTexto(("PRINTXML|" + trabalho).toStdString());
    const auto resposta = cliente->Receber(120000);
    const double segundos =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    QThread::sleep(2);
    const long long depoisKib = MemoriaDoAgenteKib(executavel);
    if (resposta != "OK") {
        std::fprintf(stderr, "reply: %s\n", resposta.value_or("none").c_str());
        return 1;
    }
    std::printf("PRINTXML of %d records: reply after %.3f s, %d jobs\n", registros, segundos,
                TCupsPrivado::Trabalhos(QStringLiteral("Etiquetas")));
    std::printf("agent resident memory: idle %.1f MiB, 2 s after the reply %.1f MiB (+%.1f MiB)\n",
                ociosoKib / 1024.0, depoisKib / 1024.0, (depoisKib - ociosoKib) / 1024.0);
    return 0;
}
