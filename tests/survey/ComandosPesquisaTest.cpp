// The three survey commands in process, with the test device and scripted devices.
#include "ProgramaPesquisa.h"
#include "commands/LocalService.h"
#include "survey/PesquisaSatisfacao.h"
#include "survey/Trivox.h"

#include <QList>
#include <stdexcept>

namespace {

// What the scripted devices do and what happened to them.
struct TRoteiro {
    bool manterAtivo = false;
    QList<bool> ativacoes;        // results of Ativar in order; true once they run out
    QStringList falhasAoIniciar;  // MensagemErro of failing starts; empty text = success
    QString falhaAoObter;         // raised by ObterResposta when not empty
    int criados = 0;
    int ativados = 0;
    QByteArrayList informacoes;
};

class TPlausonRoteirizado : public TPlauson {
public:
    explicit TPlausonRoteirizado(TRoteiro& roteiro) : roteiro_(roteiro) {}
    bool Ativar() override {
        ++roteiro_.ativados;
        const bool ok = roteiro_.ativacoes.isEmpty() || roteiro_.ativacoes.takeFirst();
        Ativo = ok && roteiro_.manterAtivo;
        if (!ok) {
            MensagemErro = QStringLiteral(
                "Erro na conexão com o plauson 115-Error Starting "
                "Ethernet Server");
        }
        return ok;
    }
    bool IniciarPesquisa(const QByteArray& informacao) override {
        roteiro_.informacoes.append(informacao);
        if (informacao == "666") {
            throw std::runtime_error("quebrou");
        }
        const QString falha =
            roteiro_.falhasAoIniciar.isEmpty() ? QString() : roteiro_.falhasAoIniciar.takeFirst();
        MensagemErro = falha;
        return falha.isEmpty();
    }
    bool ObterResposta(const QString& arquivoDestino) override {
        if (!roteiro_.falhaAoObter.isEmpty()) {
            throw std::runtime_error(roteiro_.falhaAoObter.toStdString());
        }
        return TPlauson::ObterResposta(arquivoDestino);
    }

private:
    TRoteiro& roteiro_;
};

class TPesquisaRoteirizada : public TPesquisaSatisfacao {
public:
    std::unique_ptr<TPlauson> CriarDispositivoPesquisa() const override {
        ++roteiro.criados;
        return std::make_unique<TPlausonRoteirizado>(roteiro);
    }
    mutable TRoteiro roteiro;
};

class ComandosPesquisa : public ProgramaPesquisa {
protected:
    void SetUp() override {
        ProgramaPesquisa::SetUp();
        teste.OnLog = [this](const QString& texto) { logs.append(texto); };
        roteirizada.OnLog = teste.OnLog;
        DefinirPesquisaSatisfacao(&teste);
        GravarTexto(Chaves::DispositivoPesquisa, QStringLiteral("Teclado de Satisfação - TESTE"));
    }
    void TearDown() override {
        DefinirPesquisaSatisfacao(nullptr);
        ProgramaPesquisa::TearDown();
    }

    QByteArray Executar(const QByteArray& mensagem) {
        TLocalService servico;
        servico.OnLog = [this](const QString& texto) { logs.append(texto); };
        servico.OnLogErro = [this](const QString& texto) { erros.append(texto); };
        QByteArray resposta;
        servico.Executar(TRequisicao{mensagem, 0}, resposta);
        return resposta;
    }

    TPesquisaSatisfacao teste;
    TPesquisaRoteirizada roteirizada;
    QStringList logs;
    QStringList erros;
};

TEST_F(ComandosPesquisa, StartChecksItsArgumentFirst) {
    struct Caso {
        QByteArray mensagem;
        QByteArray resposta;
    };
    const Caso casos[] = {
        {"STARTPESQUISA", "Parâmetro inválido para o comando \"STARTPESQUISA\""},
        {"STARTPESQUISA|", "Parâmetro inválido: "},
        {"STARTPESQUISA|0", "Parâmetro inválido: 0"},
        {"STARTPESQUISA|abc", "Parâmetro inválido: abc"},
        {"STARTPESQUISA|-5", "Parâmetro inválido: -5"},
        {"startpesquisa|123", "OK|1"},
        {"STARTPESQUISA|1.234", "OK|1"},
        {"STARTPESQUISA| 7 ", "OK|1"},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(Executar(caso.mensagem), caso.resposta) << caso.mensagem.toStdString();
    }
}

TEST_F(ComandosPesquisa, WithoutADeviceEveryCommandAnswersOk0AndCreatesNothing) {
    GravarTexto(Chaves::DispositivoPesquisa, QStringLiteral("Sem dispositivo de pesquisa"));
    for (const QByteArray mensagem : {"STARTPESQUISA|12", "GETRESPOSTAPESQUISA", "LIMPAPESQUISA"}) {
        EXPECT_EQ(Executar(mensagem), "OK|0") << mensagem.toStdString();
    }
    EXPECT_EQ(teste.DispositivoPesquisa(), nullptr);
    EXPECT_TRUE(logs.isEmpty());
}

TEST_F(ComandosPesquisa, TestDeviceAnswersFromThePreparedFile) {
    Escrever("resposta_teste.cvs", "Nome;Data\r\nPESQ;12/05/2024");
    EXPECT_EQ(Executar("GETRESPOSTAPESQUISA|ignored"), "OK|Nome;Data\r\nPESQ;12/05/2024\r\n");
    EXPECT_EQ(Ler("resposta.cvs"), "Nome;Data\r\nPESQ;12/05/2024");
    EXPECT_EQ(logs, (QStringList{"iniciando recuperação da pesquisa", "objeto ativo",
                                 "Lendo arquivo de respostas"}));
    EXPECT_EQ(Executar("LIMPAPESQUISA"), "OK");
}

TEST_F(ComandosPesquisa, TestDeviceWithoutThePreparedFileAnswersItsPath) {
    const QByteArray texto =
        "Não foi possível encontrar o arquivo \"" + Caminho("resposta_teste.cvs").toUtf8() + "\".";
    EXPECT_EQ(Executar("GETRESPOSTAPESQUISA"), texto);
    EXPECT_EQ(erros, QStringList{QString::fromUtf8(texto)});
    EXPECT_TRUE(logs.contains("Erro em obter a resposta da pesquisa: " + QString::fromUtf8(texto)));
}

TEST_F(ComandosPesquisa, AnswersFileLinesEndInCrLfAndInvalidUtf8IsConverted) {
    struct Caso {
        QByteArray arquivo;
        QByteArray resposta;
    };
    const Caso casos[] = {
        {"", "OK|"},
        {"a\rb\nc\r\n\r\nd", "OK|a\r\nb\r\nc\r\n\r\nd\r\n"},
        {"\xF3timo\r\n", "OK|\xC3\xB3timo\r\n"},
    };
    for (const Caso& caso : casos) {
        Escrever("resposta_teste.cvs", caso.arquivo);
        EXPECT_EQ(Executar("GETRESPOSTAPESQUISA"), caso.resposta) << caso.arquivo.toStdString();
    }
}

TEST_F(ComandosPesquisa, StartRetriesOnceWithAFreshDeviceAfterA104) {
    const QString perdida = "Erro ao enviar a informação do atendimento. 104-Not connecting";
    const QString ocupado =
        "Erro ao iniciar a pesquisa. 26-Dispositivo ocupado (pesquisa em "
        "andamento?)";
    struct Caso {
        const char* nome;
        QList<bool> ativacoes;
        QStringList falhas;
        QByteArray resposta;
        int criados;
    };
    const Caso casos[] = {
        {"second attempt succeeds", {}, {perdida}, "OK|1", 2},
        {"second attempt fails", {}, {perdida, perdida}, perdida.toUtf8(), 2},
        {"fresh device does not activate",
         {true, false},
         {perdida},
         "Erro na conexão com o plauson 115-Error Starting Ethernet Server",
         2},
        {"other failures are not retried", {}, {ocupado}, ocupado.toUtf8(), 1},
    };
    DefinirPesquisaSatisfacao(&roteirizada);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        roteirizada.LiberarDispositivoPesquisa();
        roteirizada.roteiro = TRoteiro{true, caso.ativacoes, caso.falhas};
        logs.clear();
        EXPECT_EQ(Executar("STARTPESQUISA|42"), caso.resposta);
        EXPECT_EQ(roteirizada.roteiro.criados, caso.criados);
        EXPECT_EQ(logs.contains("Reiniciando objeto de conexão"), caso.criados == 2);
        EXPECT_EQ(logs.contains("Segunda tentativa de iniciar pesquisa"), caso.criados == 2);
        EXPECT_EQ(logs.contains("Erro na pesquisa " + QString::fromUtf8(caso.resposta)),
                  caso.resposta != "OK|1");
    }
}

TEST_F(ComandosPesquisa, AnActiveDeviceIsReusedAndAnInactiveOneReplaced) {
    DefinirPesquisaSatisfacao(&roteirizada);
    roteirizada.roteiro.manterAtivo = true;
    EXPECT_EQ(Executar("STARTPESQUISA|1"), "OK|1");
    EXPECT_EQ(Executar("STARTPESQUISA|2"), "OK|1");
    EXPECT_EQ(roteirizada.roteiro.ativados, 1);
    EXPECT_EQ(roteirizada.roteiro.informacoes, (QByteArrayList{"1", "2"}));

    roteirizada.DispositivoPesquisa()->Ativo = false;
    EXPECT_EQ(Executar("LIMPAPESQUISA"), "OK");
    EXPECT_EQ(roteirizada.roteiro.criados, 2);
}

TEST_F(ComandosPesquisa, FailedActivationAndRaisedErrorsBecomeTheReply) {
    DefinirPesquisaSatisfacao(&roteirizada);
    const QByteArray falha = "Erro na conexão com o plauson 115-Error Starting Ethernet Server";
    for (const QByteArray mensagem : {"STARTPESQUISA|5", "GETRESPOSTAPESQUISA", "LIMPAPESQUISA"}) {
        roteirizada.roteiro.ativacoes = {false};
        EXPECT_EQ(Executar(mensagem), falha) << mensagem.toStdString();
    }
    EXPECT_EQ(erros, QStringList{QString::fromUtf8(falha)}) << "only GETRESPOSTAPESQUISA logs it";

    EXPECT_EQ(Executar("STARTPESQUISA|666"), "quebrou");
    EXPECT_TRUE(logs.contains("Exception na pesquisa quebrou"));
    roteirizada.roteiro.falhaAoObter = "sem leitura";
    EXPECT_EQ(Executar("GETRESPOSTAPESQUISA"), "sem leitura");
    EXPECT_TRUE(logs.contains("Exception em obter a resposta da pesquisa: sem leitura"));
}

TEST(TextoErro, NamesTerminalAndLibraryCodesByTheirWholeNumber) {
    TTrivox trivox;
    struct Caso {
        int codigo;
        const char* texto;
    };
    const Caso casos[] = {
        {1, "1-Invalid parameter"},
        {10, "10-Invalid File System"},
        {24, "24-Continue"},
        {26, "26-Dispositivo ocupado (pesquisa em andamento?)"},
        {32, "32-Command Size Unexpected"},
        {101, "101-Mode not Supported"},
        {104, "104-Not connecting"},
        {116, "116-No more Clients accepted"},
        {0, ""},
        {33, ""},
        {40, ""},
        {117, ""},
        {118, ""},
        {255, ""},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(trivox.TextoErro(static_cast<std::uint8_t>(caso.codigo)), caso.texto)
            << caso.codigo;
    }
}

}  // namespace
