#include "ClienteWebSocket.h"
#include "ProcessoAgente.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

// The address the agent listens on, read from the kernel's socket table ("0100007F" is
// 127.0.0.1, "00000000" every interface).
QByteArray EnderecoDeEscuta(uint16_t porta) {
    QFile tabela(QStringLiteral("/proc/net/tcp"));
    if (!tabela.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray sufixo = ':' + QByteArray::number(porta, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& linha : tabela.readAll().split('\n')) {
        const QList<QByteArray> campos = linha.simplified().split(' ');
        const bool escutando = campos.size() > 3 && campos[3] == "0A";
        if (escutando && campos[1].endsWith(sufixo)) {
            return campos[1].left(8);
        }
    }
    return {};
}

}  // namespace

TEST(AgenteProcesso, StartsHeadlessLogsAndServesOnLoopbackOnly) {
    TProcessoAgente agente("Log=1\r\n");
    ASSERT_TRUE(agente.Iniciar());
    TClienteWebSocket cliente(agente.Porta());
    ASSERT_TRUE(cliente.Abrir());
    cliente.EnviarTexto("GETVERSION");
    const auto resposta = cliente.Receber();
    ASSERT_TRUE(resposta.has_value());
    EXPECT_EQ(resposta->substr(0, 6), "OK|10|");

    EXPECT_EQ(EnderecoDeEscuta(agente.Porta()), "0100007F");
    const QByteArray log = agente.LogDeMensagens();
    const QByteArray porta = QByteArray::number(agente.Porta());
    EXPECT_TRUE(log.contains(" - Iniciando aplicativo na porta: " + porta + "\r\n"));
    EXPECT_TRUE(log.contains(" - Iniciando - hostName: "));
    EXPECT_TRUE(log.contains(" -  Aguardando conex\xC3\xA3o na porta " + porta + "...\r\n"));
}

TEST(AgenteProcesso, RemoteAccessListensOnEveryInterface) {
    TProcessoAgente agente("Acesso remoto=1\r\n");
    ASSERT_TRUE(agente.Iniciar());
    EXPECT_EQ(EnderecoDeEscuta(agente.Porta()), "00000000");
}

TEST(AgenteProcesso, MessageLogOnlyWhenLogIsExactlyOne) {
    for (const char* valor : {"2", "true"}) {
        TProcessoAgente agente(QByteArray("Log=") + valor + "\r\n");
        ASSERT_TRUE(agente.Iniciar());
        TClienteWebSocket cliente(agente.Porta());
        ASSERT_TRUE(cliente.Abrir());
        EXPECT_TRUE(agente.LogDeMensagens().isEmpty()) << valor;
    }
}

TEST(AgenteProcesso, SecondCopyOnTheSamePortSaysSoAndEndsWithZero) {
    TProcessoAgente agente;
    ASSERT_TRUE(agente.Iniciar());
    QByteArray saidaDeErro;
    EXPECT_EQ(agente.IniciarSegundaCopia(saidaDeErro), 0);
    EXPECT_TRUE(saidaDeErro.contains("O Quorvelis j\xC3\xA1 foi iniciado")) << saidaDeErro.data();
    EXPECT_TRUE(agente.LerArquivo(QStringLiteral("e_srn.log"))
                    .contains("O Quorvelis j\xC3\xA1 foi iniciado"));
}

TEST(AgenteProcesso, ServesClientsInTurnAndLogsARequestWhoseClientLeft) {
    TProcessoAgente agente;
    ASSERT_TRUE(agente.Iniciar());
    TClienteWebSocket a(agente.Porta());
    TClienteWebSocket b(agente.Porta());
    TClienteWebSocket apressado(agente.Porta());
    ASSERT_TRUE(a.Abrir());
    ASSERT_TRUE(b.Abrir());
    ASSERT_TRUE(apressado.Abrir());
    a.EnviarTexto("a\xC3\xA7\xC3\xA3o|1");
    b.EnviarTexto("VERSAO");
    apressado.EnviarTexto("SAIU");
    apressado.Fechar();
    EXPECT_EQ(a.Receber(), "Comando AcaO nao reconhecido.");
    EXPECT_EQ(b.Receber(), "Comando VERSAO nao reconhecido.");
    b.EnviarTexto("bye");
    EXPECT_TRUE(b.FechadoPeloOutroLado());
    a.EnviarTexto("GETVERSION");
    ASSERT_TRUE(a.Receber().has_value());  // the departed client's request ran before this one
    EXPECT_TRUE(agente.LerArquivo(QStringLiteral("e_srn.log"))
                    .contains("Erro conex\xC3\xA3o nula. Comando:\"SAIU\". Retorno: Comando SAIU "
                              "nao reconhecido."));
}
