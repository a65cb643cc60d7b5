// The survey commands through the real agent over a WebSocket: no device, the test device and the
// SEAT keypad on temporary folders.
#include "ClienteWebSocket.h"
#include "ProcessoAgente.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct TPedido {
    const char* comando;
    const char* resposta;
};

class PesquisaNoAgente : public testing::Test {
protected:
    void SetUp() override { qputenv("QUORVEL_TEST_NOW", "2024-05-12T10:00:00"); }
    void TearDown() override { qunsetenv("QUORVEL_TEST_NOW"); }

    void Iniciar(const QByteArray& pesquisa) {
        agente_.emplace("Log=1\r\n[PESQUISA]\r\n" + pesquisa);
        ASSERT_TRUE(agente_->Iniciar());
        ASSERT_TRUE(cliente_.emplace(agente_->Porta()).Abrir());
    }
    std::string Pedir(const std::string& comando) {
        cliente_->EnviarTexto(comando);
        return cliente_->Receber(10000).value_or("<no reply>");
    }
    void Escrever(const QString& caminho, const QByteArray& conteudo) {
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(conteudo);
    }

    std::optional<TProcessoAgente> agente_;
    std::optional<TClienteWebSocket> cliente_;
};

TEST_F(PesquisaNoAgente, WithoutADeviceAllCommandsAnswerOk0) {
    Iniciar("DISPOSITIVO_PESQUISA=Sem dispositivo de pesquisa\r\n");
    for (const char* comando : {"STARTPESQUISA|10", "GETRESPOSTAPESQUISA", "LIMPAPESQUISA"}) {
        EXPECT_EQ(Pedir(comando), "OK|0") << comando;
    }
    EXPECT_EQ(Pedir("STARTPESQUISA|abc"), "Parametro invalido: abc");
    EXPECT_FALSE(agente_->LogDeMensagens().contains("Pesquisa iniciada"));
    EXPECT_FALSE(QFile::exists(agente_->Pasta() + "/resposta.cvs"));
}

TEST_F(PesquisaNoAgente, TestDeviceAnswersThePreparedFile) {
    Iniciar("DISPOSITIVO_PESQUISA=qualquer outro\r\n");
    const std::string ausente = "Nao foi possivel encontrar o arquivo \"" +
                                agente_->Pasta().toStdString() + "/resposta_teste.cvs\".";
    EXPECT_EQ(Pedir("GETRESPOSTAPESQUISA"), ausente);

    Escrever(agente_->Pasta() + "/resposta_teste.cvs", "linha um\r\nlinha dois\r\n");
    const TPedido pedidos[] = {
        {"STARTPESQUISA|123", "OK|1"},
        {"STARTPESQUISA", "Parametro invalido para o comando \"STARTPESQUISA\""},
        {"GETRESPOSTAPESQUISA", "OK|linha um\r\nlinha dois\r\n"},
        {"LIMPAPESQUISA", "OK"},
    };
    for (const TPedido& pedido : pedidos) {
        EXPECT_EQ(Pedir(pedido.comando), pedido.resposta) << pedido.comando;
    }
    EXPECT_EQ(agente_->LerArquivo("resposta.cvs"), "linha um\r\nlinha dois\r\n");
    EXPECT_TRUE(agente_->LogDeMensagens().contains(" - Pesquisa iniciada 123\r\n"));
}

TEST_F(PesquisaNoAgente, SeatKeypadPairsAnswersWithAttendancesAndArchivesEarlierDays) {
    QTemporaryDir seat;
    const QString resultado = seat.filePath("resultado");
    ASSERT_TRUE(QDir().mkpath(resultado));
    Iniciar("DISPOSITIVO_PESQUISA=Teclado de Satisfa\xE7\xE3o - SEAT\r\nCHAVE_PASTA_RESPOSTA=" +
            resultado.toUtf8() +
            "\r\nCHAVE_PASTA_PESQUISA=" + seat.filePath("avaliacoes").toUtf8() + "\r\n");
    EXPECT_EQ(Pedir("STARTPESQUISA|101"), "OK|1");
    EXPECT_EQ(Pedir("STARTPESQUISA|102"), "OK|1");
    QFile avalia(seat.filePath("avaliacoes/avalia.txt"));
    ASSERT_TRUE(avalia.open(QIODevice::ReadOnly));
    EXPECT_EQ(avalia.readAll(), "102\r\n");

    // What the keypad software writes: a header, then one line per answer.
    Escrever(resultado + "/relatorio-12-05-2024.csv",
             "id;x;nota;data;hora\r\n1;x;\xF3timo;12/05/2024;10:01:00\r\n2;x;Ruim;12/05/2024;"
             "10:02:00\r\n3;x;bom;12/05/2024;10:03:00\r\n");
    Escrever(resultado + "/relatorio-11-05-2024.csv", "h\r\n1;x;regular;11/05/2024;18:00:00\r\n");
    Escrever(resultado + "/atendimento-11-05-2024.csv", "99\r\n");
    const std::string cabecalho =
        "OK|*** Criacao do arquivo:19/05/2017;16:12:18 ***\r\n"
        "Nome;Data;Hora;Perg. 1;Finalizador;Tempo;Status\r\n";
    const std::string hoje =
        "PESQ;12/05/2024;10:01:00;5;0;0;0;101\r\n"
        "PESQ;12/05/2024;10:02:00;1;0;0;0;102\r\n";
    EXPECT_EQ(Pedir("GETRESPOSTAPESQUISA"),
              cabecalho + "PESQ;11/05/2024;18:00:00;3;0;0;0;99\r\n" + hoje);
    EXPECT_EQ(Pedir("LIMPAPESQUISA"), "OK");
    EXPECT_EQ(QDir(resultado).entryList(QDir::Files, QDir::Name),
              (QStringList{"atendimento-11-05-2024.processado", "atendimento-12-05-2024.csv",
                           "processamento-11-05-2024.csv.txt", "processamento-12-05-2024.csv.txt",
                           "relatorio-11-05-2024.processado", "relatorio-12-05-2024.csv"}));
    EXPECT_EQ(Pedir("GETRESPOSTAPESQUISA"), cabecalho + hoje);
}

}  // namespace
