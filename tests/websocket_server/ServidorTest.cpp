#include "ServidorFixture.h"

#include <QDir>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace std::string_literals;

namespace {

using Respostas = std::vector<std::optional<std::string>>;

// Sends each line and collects one reply per line.
Respostas Conversar(TClienteWebSocket& cliente, const std::vector<std::string>& linhas) {
    for (const std::string& linha : linhas) {
        cliente.EnviarTexto(linha);
    }
    Respostas respostas;
    for (size_t i = 0; i < linhas.size(); ++i) {
        respostas.push_back(cliente.Receber());
    }
    return respostas;
}

QByteArray LogDeMensagens(const QString& pasta) {
    const QStringList nomes = QDir(pasta).entryList({QStringLiteral("msg*.log")});
    if (nomes.size() != 1) {
        return {};
    }
    QFile arquivo(pasta + QLatin1Char('/') + nomes.first());
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

}  // namespace

using ServidorTest = ServidorFixture;

TEST_F(ServidorTest, WelcomesWithOkThenAnswersEachLineInOrder) {
    Iniciar();
    const std::string versao = "OK|10|" + NomeComputador().toStdString();
    const Respostas respostas = EnquantoProcessa([&] {
        TClienteWebSocket cliente(porta_);
        EXPECT_TRUE(cliente.Abrir());
        return Conversar(cliente, {"getversion", "GetVersion|x", "", std::string(300, 'a'), "ação",
                                   "BYE|agora"});
    });
    const Respostas esperadas = {
        versao,
        versao,
        "Comando  nao reconhecido."s,
        "Comando " + std::string(100, 'A') + " nao reconhecido.",
        "Comando AcaO nao reconhecido."s,  // only ASCII letters are upper-cased, then folded
        "Comando BYE nao reconhecido."s,
    };
    EXPECT_EQ(respostas, esperadas);
}

TEST_F(ServidorTest, ByeInAnyCaseClosesWithoutReply) {
    Iniciar();
    for (const char* bye : {"BYE", "bye", "ByE"}) {
        const bool fechou = EnquantoProcessa([&] {
            TClienteWebSocket cliente(porta_);
            EXPECT_TRUE(cliente.Abrir());
            cliente.EnviarTexto(bye);
            return cliente.FechadoPeloOutroLado();
        });
        EXPECT_TRUE(fechou) << bye;
    }
}

TEST_F(ServidorTest, RepliesGoToTheirOwnClientsInArrivalOrder) {
    Iniciar();
    const auto [respostasA, respostasB] = EnquantoProcessa([&] {
        TClienteWebSocket a(porta_);
        TClienteWebSocket b(porta_);
        EXPECT_TRUE(a.Abrir());
        EXPECT_TRUE(b.Abrir());
        for (int i = 0; i < 3; ++i) {
            a.EnviarTexto("A" + std::to_string(i));
            b.EnviarTexto("B" + std::to_string(i));
        }
        Respostas ra, rb;
        for (int i = 0; i < 3; ++i) {
            ra.push_back(a.Receber());
            rb.push_back(b.Receber());
        }
        return std::pair(ra, rb);
    });
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(respostasA[i], "Comando A" + std::to_string(i) + " nao reconhecido.");
        EXPECT_EQ(respostasB[i], "Comando B" + std::to_string(i) + " nao reconhecido.");
    }
}

TEST_F(ServidorTest, ReplyToAClientThatLeftIsDroppedAndLogged) {
    Iniciar();
    EnquantoProcessa([&] {
        TClienteWebSocket ocupante(porta_);
        TClienteWebSocket apressado(porta_);
        EXPECT_TRUE(ocupante.Abrir());
        EXPECT_TRUE(apressado.Abrir());
        // Requests run one per tick: the later one waits long enough for its client to leave.
        for (int i = 0; i < 5; ++i) {
            ocupante.EnviarTexto("ESPERA");
        }
        apressado.EnviarTexto("SAIU|antes");
        apressado.Fechar();
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(ocupante.Receber().has_value());
        }
        ocupante.EnviarTexto("GETVERSION");
        return ocupante.Receber();  // by now the departed client's request has run
    });
    EXPECT_TRUE(LogDeErros().contains(
        "Erro conexão nula. Comando:\"SAIU|antes\". Retorno: Comando SAIU nao reconhecido."));
}

TEST_F(ServidorTest, MessageLogCutsLongMessages) {
    Iniciar();
    const std::string longa = "X" + std::string(4999, 'y');
    const auto resposta = EnquantoProcessa([&] {
        TClienteWebSocket cliente(porta_);
        EXPECT_TRUE(cliente.Abrir());
        cliente.EnviarTexto(longa);
        return cliente.Receber();
    });
    ASSERT_TRUE(resposta.has_value());
    const QByteArray log = LogDeMensagens(pasta_.path());
    EXPECT_TRUE(log.contains(
        " - Recebido mensagem: " + QByteArray::fromStdString(longa.substr(0, 1000)) + "\r\n"));
    EXPECT_TRUE(log.contains(" - Proc. comando: " + QByteArray::fromStdString(longa.substr(0, 30)) +
                             "\r\n"));
    EXPECT_TRUE(log.contains("Websocket connectado, cabeçalho:\r\n"));
}

TEST_F(ServidorTest, GarbageAndSplitHandshakesLeaveTheClientUsable) {
    Iniciar();
    const bool aberto = EnquantoProcessa([&] {
        TClienteWebSocket cliente(porta_);
        cliente.EnviarBytes("lixo que nao e handshake\r\n\r\n");
        // Sent apart, so the server reads the garbage on its own and drops only that.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return cliente.Abrir();
    });
    EXPECT_TRUE(aberto);
    const auto resposta = EnquantoProcessa([&] {
        TClienteWebSocket cliente(porta_);
        const std::string pedido =
            "GET / HTTP/1.1\r\nHost: x\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
        for (char c : pedido) {
            cliente.EnviarBytes(std::string(1, c));
        }
        EXPECT_EQ(cliente.RespostaDoHandshake().substr(0, 12), "HTTP/1.1 101");
        EXPECT_EQ(cliente.Receber(), "OK");
        cliente.EnviarTexto("GETVERSION");
        return cliente.Receber();
    });
    EXPECT_EQ(resposta, "OK|10|" + NomeComputador().toStdString());
}

TEST_F(ServidorTest, OversizedMessageClosesTheConnection) {
    Iniciar();
    const bool fechou = EnquantoProcessa([&] {
        TClienteWebSocket cliente(porta_);
        EXPECT_TRUE(cliente.Abrir());
        // A masked text frame announcing 2^40 bytes.
        cliente.EnviarBytes("\x81\xFF\x00\x00\x01\x00\x00\x00\x00\x00\x01\x02\x03\x04"s);
        return cliente.FechadoPeloOutroLado();
    });
    EXPECT_TRUE(fechou);
}

TEST_F(ServidorTest, SecondServerOnTheSamePortFailsWithAddressInUse) {
    Iniciar();
    TSrnWebSocket segundo;
    try {
        segundo.Iniciar(porta_);
        FAIL() << "listening twice on one port succeeded";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).substr(0, 22), "Address already in use");
    }
}
