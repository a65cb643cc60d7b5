// WRITEFILES and ZIPFILES of a 48 MiB archive of a few hundred files through the real agent over
// a real socket, against the command-line tools doing the same work on the same data: the time
// from the last byte sent to the reply, and the agent's peak memory above its idle size.
#include "ClienteWebSocket.h"
#include "ProcessoAgente.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;
constexpr int rodadas = 3;

double Mediana(std::vector<double> valores) {
    std::sort(valores.begin(), valores.end());
    return valores[valores.size() / 2];
}

void Gravar(const QString& caminho, const QByteArray& dados) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(dados) != dados.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(caminho));
        std::exit(1);
    }
}

// Scanned documents (incompressible) and text documents, as an office sends them.
void CriarArquivos(const QString& pasta) {
    std::mt19937_64 gerador(42);
    for (int i = 0; i < 200; ++i) {
        QByteArray dados(210 * 1024, Qt::Uninitialized);
        for (qsizetype j = 0; j + 8 <= dados.size(); j += 8) {
            const quint64 v = gerador();
            std::memcpy(dados.data() + j, &v, 8);
        }
        Gravar(QStringLiteral("%1/digitalizado %2.pdf").arg(pasta).arg(i), dados);
    }
    for (int i = 0; i < 100; ++i) {
        QByteArray texto;
        for (int linha = 0; texto.size() < 500 * 1024; ++linha) {
            texto += "<ato numero=\"" + QByteArray::number(i) + "\" linha=\"" +
                     QByteArray::number(linha) + "\">" + QByteArray::number(gerador() % 1000000) +
                     "</ato>\r\n";
        }
        Gravar(QStringLiteral("%1/certidão %2.xml").arg(pasta).arg(i), texto);
    }
}

double Segundos(Relogio::time_point inicio) {
    return std::chrono::duration<double>(Relogio::now() - inicio).count();
}

double Rodar(const QString& comando) {
    const auto inicio = Relogio::now();
    if (std::system(comando.toLocal8Bit().constData()) != 0) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(comando));
        std::exit(1);
    }
    return Segundos(inicio);
}

QString Aspas(const QString& caminho) {
    return u'\'' + caminho + u'\'';
}

}  // namespace

int main() {
    QTemporaryDir trabalho;
    const QString origem = trabalho.filePath(QStringLiteral("origem"));
    QDir().mkpath(origem);
    CriarArquivos(origem);
    const QString zip = trabalho.filePath(QStringLiteral("arquivo.zip"));
    const QString base64 = trabalho.filePath(QStringLiteral("arquivo.b64"));
    Rodar(QStringLiteral("cd %1 && zip -q -r %2 . && base64 -w0 %2 > %3")
              .arg(Aspas(origem), Aspas(zip), Aspas(base64)));
    QFile texto(base64);
    texto.open(QIODevice::ReadOnly);
    const QByteArray codificado = texto.readAll();

    TProcessoAgente agente;
    const std::unique_ptr<TClienteWebSocket> conectado = agente.IniciarComCliente();
    if (!conectado) {
        return 1;
    }
    TClienteWebSocket& cliente = *conectado;
    const long long ociosoKib = agente.PicoDeMemoriaKib();

    std::vector<double> ferramentas, agenteGravar, ferramentasZip, agenteZip;
    qsizetype tamanhoMensagem = 0;
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        const QString destinoFerramentas =
            trabalho.filePath(QStringLiteral("unzip %1").arg(rodada));
        ferramentas.push_back(
            Rodar(QStringLiteral("base64 -d %1 > %2/x.zip && unzip -q -o %2/x.zip -d %3")
                      .arg(Aspas(base64), Aspas(trabalho.path()), Aspas(destinoFerramentas))));

        const QString destino = trabalho.filePath(QStringLiteral("agente %1").arg(rodada));
        const std::string mensagem =
            "WRITEFILES|" + destino.toStdString() + '|' + codificado.toStdString();
        tamanhoMensagem = static_cast<qsizetype>(mensagem.size());
        cliente.EnviarTexto(mensagem);
        const auto inicio = Relogio::now();
        const auto resposta = cliente.Receber(120000);
        agenteGravar.push_back(Segundos(inicio));
        if (resposta != "OK") {
            std::fprintf(stderr, "WRITEFILES: %s\n",
                         resposta.value_or("no reply").substr(0, 200).c_str());
            return 1;
        }
    }
    const long long picoGravarKib = agente.PicoDeMemoriaKib();

    qsizetype tamanhoResposta = 0;
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        ferramentasZip.push_back(Rodar(
            QStringLiteral("cd %1 && rm -f %2/y.zip && zip -q %2/y.zip * && base64 -w0 %2/y.zip "
                           "> %2/y.b64")
                .arg(Aspas(origem), Aspas(trabalho.path()))));
        const auto inicio = Relogio::now();
        cliente.EnviarTexto("ZIPFILES|" + origem.toStdString());
        const auto resposta = cliente.Receber(120000);
        agenteZip.push_back(Segundos(inicio));
        if (!resposta || resposta->compare(0, 3, "OK|") != 0) {
            std::fprintf(stderr, "ZIPFILES: %s\n",
                         resposta.value_or("no reply").substr(0, 200).c_str());
            return 1;
        }
        tamanhoResposta = static_cast<qsizetype>(resposta->size());
    }
    const long long picoZipKib = agente.PicoDeMemoriaKib();
    const auto crescimento = [&](long long picoKib) {
        return static_cast<double>(picoKib - ociosoKib) * 1024.0;
    };

    std::printf("archive %.1f MiB, message %.1f MiB, %d runs (medians)\n",
                QFileInfo(zip).size() / 1048576.0, tamanhoMensagem / 1048576.0, rodadas);
    const double tg = Mediana(agenteGravar), fg = Mediana(ferramentas);
    std::printf("WRITEFILES: agent %.3f s, base64 -d + unzip %.3f s, ratio %.2f (target <= 1.5)\n",
                tg, fg, tg / fg);
    const double tz = Mediana(agenteZip), fz = Mediana(ferramentasZip);
    std::printf(
        "ZIPFILES:   agent %.3f s (reply %.1f MiB), zip + base64 -w0 %.3f s, ratio %.2f "
        "(target <= 1.5)\n",
        tz, tamanhoResposta / 1048576.0, fz, tz / fz);
    std::printf(
        "agent peak memory: idle %.1f MiB; WRITEFILES growth %.1f MiB = %.2f x the "
        "message (target <= 3); after ZIPFILES %.1f MiB = %.2f x the reply\n",
        ociosoKib / 1024.0, crescimento(picoGravarKib) / 1048576.0,
        crescimento(picoGravarKib) / tamanhoMensagem, crescimento(picoZipKib) / 1048576.0,
        crescimento(picoZipKib) / tamanhoResposta);
    return 0;
}
