// GETWEBCAMIMAGE through the real agent on a virtual X display: xdotool finds "Captura de foto"
// and clicks "Fotografar" as a clerk would; the test camera feeds the real pipeline.
#include "ClienteWebSocket.h"
#include "MemoriaProcesso.h"
#include "ProcessoAgente.h"
#include "TelaVirtual.h"
#include "base/Base64.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <optional>
#include <string>

namespace {

// Runs xdotool on the display; its standard output, or nothing after 20 s.
QByteArray Xdotool(const QString& tela, const QStringList& argumentos) {
    QProcess xdotool;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("DISPLAY"), tela);
    xdotool.setProcessEnvironment(ambiente);
    xdotool.start(QStringLiteral("xdotool"), argumentos);
    if (!xdotool.waitForFinished(20000)) {
        xdotool.kill();
        xdotool.waitForFinished();
        return {};
    }
    return xdotool.readAllStandardOutput().trimmed();
}

// One capture as a clerk makes it: the command, the window found, the click on "Fotografar".
std::optional<std::string> Capturar(TClienteWebSocket& cliente, const QString& tela) {
    cliente.EnviarTexto("GETWEBCAMIMAGE|ignorado");
    const QByteArray janela = Xdotool(
        tela, {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
               QStringLiteral("--name"), QStringLiteral("^Captura de foto$")});
    if (janela.isEmpty()) {
        return std::nullopt;
    }
    // Live frames reach the preview within a few of the test source's 30 per second.
    QThread::msleep(500);
    // "Fotografar" spans x 15-344, y 256-298 of the window.
    Xdotool(tela, {QStringLiteral("mousemove"), QStringLiteral("--window"),
                   QString::fromLatin1(janela.split('\n').first()), QStringLiteral("180"),
                   QStringLiteral("277"), QStringLiteral("click"), QStringLiteral("1")});
    return cliente.Receber(20000);
}

// Fifty captures clicked on the screen; the agent's memory after the 50th stays within 2 MiB of
// what it was after the 5th.
TEST(WebcamAgente, FotografarClicadoNaTela) {
    TTelaVirtual tela;
    ASSERT_TRUE(tela.Iniciar());
    TProcessoAgente agente;
    agente.DefinirVariavel(QStringLiteral("DISPLAY"), tela.Nome());
    agente.DefinirVariavel(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    agente.DefinirVariavel(QStringLiteral("QUORVEL_TEST_CAMERA"), QStringLiteral("1"));
    ASSERT_TRUE(agente.Iniciar());
    TClienteWebSocket cliente(agente.Porta());
    ASSERT_TRUE(cliente.Abrir());

    long long quinta = 0;
    for (int vez = 1; vez <= 50; ++vez) {
        const auto resposta = Capturar(cliente, tela.Nome());
        ASSERT_TRUE(resposta.has_value()) << vez;
        ASSERT_EQ(resposta->compare(0, 3, "OK|"), 0) << resposta->substr(0, 200);
        if (vez == 1) {
            QImage imagem;
            ASSERT_TRUE(
                imagem.loadFromData(DecodificarBase64(QByteArrayView(*resposta).sliced(3)), "JPG"));
            EXPECT_EQ(imagem.size(), QSize(1280, 720));
        }
        if (vez == 5) {
            quinta = MemoriaResidenteKib(agente.Pid());
        }
    }
    EXPECT_LE(MemoriaResidenteKib(agente.Pid()) - quinta, 2048);
}

}  // namespace
