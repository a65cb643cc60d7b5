// The terminal survey device in process, its library link serving velquist-sim terminals, and the
// settings dialog's "Testar" button with a scripted operator.
#include "AmbienteGui.h"
#include "FakeOperador.h"
#include "TerminalSimulado.h"
#include "settings/ConfigImpressao.h"
#include "survey/PesquisaSatisfacao.h"
#include "survey/Trivox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class Trivox : public TerminalSimulado {
protected:
    void SetUp() override {
        GarantirAplicativoGui();
        ASSERT_TRUE(programa_.isValid());
        DefinirPastaPrograma(programa_.path());
        pesquisa_.OnLog = [this](const QString& texto) { logs_.append(texto); };
        DefinirPesquisaSatisfacao(&pesquisa_);
        GravarBooleano(Chaves::ModoTcpip, true);
    }
    void TearDown() override {
        pesquisa_.LiberarDispositivoPesquisa();
        DefinirPesquisaSatisfacao(nullptr);
        EXPECT_EQ(vq_finishserver(), VQ_OK);
        DefinirPastaPrograma(QString());
        TerminalSimulado::TearDown();
    }

    // The network link with these terminals already connected, as an earlier device left it.
    void Rede(const std::vector<std::pair<std::string, int>>& terminais) {
        ASSERT_EQ(vq_startserver(VQ_MODE_NETWORK, 0), VQ_OK);
        for (const auto& [id, host] : terminais) {
            ASSERT_TRUE(Conectar(id, host));
        }
    }

    std::unique_ptr<TTrivox> Ativado(const QString& endereco, bool& ativou) {
        GravarTexto(Chaves::IpPesquisa, endereco);
        auto trivox = std::make_unique<TTrivox>();
        trivox->OnLog = pesquisa_.OnLog;
        ativou = trivox->Ativar();
        return trivox;
    }

    QTemporaryDir programa_;
    TPesquisaSatisfacao pesquisa_;
    QStringList logs_;
};

TEST_F(Trivox, NetworkModeChoosesTheTerminalByItsAddress) {
    Rede({{"quinze", 15}, {"um", 1}});
    struct Caso {
        QString endereco;
        std::string id;
        QString escolhido;
    };
    const Caso casos[] = {
        {"127.0.0.1", "um", "127.0.0.1"},  // exact before contained
        {" 127.0.0.15 ", "quinze", "127.0.0.15"},
        {"0.0.1", "quinze", "127.0.0.15"},  // else the first listed that contains it
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.endereco.toStdString());
        bool ativou = false;
        auto trivox = Ativado(caso.endereco, ativou);
        ASSERT_TRUE(ativou) << trivox->MensagemErro.toStdString();
        EXPECT_TRUE(trivox->Ativo);
        EXPECT_EQ(trivox->Teclados, (QStringList{"127.0.0.15", "127.0.0.1"}));
        EXPECT_EQ(trivox->IdTeclado, caso.escolhido);
        EXPECT_TRUE(trivox->IniciarPesquisa("12"));
        EXPECT_EQ(sim_.WaitForPacket(caso.id, 73), PacoteInfo("12"));
        EXPECT_EQ(sim_.WaitForPacket(caso.id, 51), PacketHex(51, Bytes{0}));
        trivox->Ativo = false;  // keeps the link for the next case
    }
    EXPECT_TRUE(logs_.contains("plausons ativos: 127.0.0.15\r\n127.0.0.1\r\n"));
}

TEST_F(Trivox, NetworkActivationFailsWithoutAMatchingAddress) {
    Rede({{"t", 11}});
    struct Caso {
        QString endereco;
        QString mensagem;
    };
    const Caso casos[] = {
        {"  ",
         "Para utilizar o modo de conexão em rede, é necessário informar o endereço IP do "
         "dispositivo"},
        {"127.0.0.99",
         "Não foi possível identificar o teclado de pesquisa de satisfação através "
         "do IP 127.0.0.99"},
    };
    for (const Caso& caso : casos) {
        bool ativou = true;
        auto trivox = Ativado(caso.endereco, ativou);
        EXPECT_FALSE(ativou);
        EXPECT_FALSE(trivox->Ativo);
        EXPECT_EQ(trivox->MensagemErro, caso.mensagem);
    }
}

TEST_F(Trivox, NetworkActivationWithoutTerminalsGivesUpAfterElevenAttempts) {
    Rede({});
    bool ativou = true;
    auto trivox = Ativado("127.0.0.11", ativou);
    EXPECT_FALSE(ativou);
    EXPECT_EQ(trivox->MensagemErro,
              "Não foi possível identificar teclados de pesquisa de "
              "satisfação conectados e este computador");
    EXPECT_TRUE(logs_.contains("Ativando plauson 10"));
    EXPECT_FALSE(logs_.contains("Ativando plauson 11"));
}

TEST_F(Trivox, SerialModeWithoutATerminalActivatesButCannotStart) {
    Seam("SYSFS", (Folder() / "sys").string());
    Seam("DEVDIR", Folder().string());
    GravarBooleano(Chaves::ModoTcpip, false);
    bool ativou = false;
    auto trivox = Ativado("", ativou);
    EXPECT_TRUE(ativou) << trivox->MensagemErro.toStdString();
    EXPECT_EQ(trivox->IdTeclado, "USB - Not Found");
    EXPECT_FALSE(trivox->IniciarPesquisa("12"));
    EXPECT_EQ(trivox->MensagemErro,
              "Erro ao enviar a informação do atendimento. 104-Not connecting");
}

template <class T>
T& Controle(QWidget& janela, const char* nome) {
    T* controle = janela.findChild<T*>(QString::fromLatin1(nome));
    if (controle == nullptr) {
        throw std::runtime_error(std::string("control not found: ") + nome);
    }
    return *controle;
}

TEST_F(Trivox, TestButtonSavesTheThreeKeysAndReportsEachStep) {
    Rede({{"t", 11}});
    struct Caso {
        QString dispositivo;
        QString endereco;
        const char* roteiro;
        QString mensagem;
    };
    const Caso casos[] = {
        {"Teclado de Satisfação - SEAT", "127.0.0.11", nullptr,
         "Selecione um dispositivo de pesquisa válido"},
        {"Velquist - Trivox", "127.0.0.99", nullptr,
         "Não foi possível iniciar o dispositivo de pesquisa de satisfação Não foi possível "
         "identificar o teclado de pesquisa de satisfação através do IP 127.0.0.99"},
        {"Velquist - Trivox", "127.0.0.11", nullptr, "pesquisa iniciada"},
        // The device stays active and is reused.
        {"Velquist - Trivox", "127.0.0.11", "reply t 51 26 1",
         "Não foi possível iniciar pesquisa Erro ao iniciar a pesquisa. 26-Dispositivo ocupado "
         "(pesquisa em andamento?)"},
    };
    TfrmConfigImpressao janela;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mensagem.toStdString());
        auto& lista = Controle<QComboBox>(janela, "cmbPesquisa");
        lista.setCurrentIndex(lista.findText(caso.dispositivo));
        Controle<QLineEdit>(janela, "edtIpPesquisa").setText(caso.endereco);
        Controle<QCheckBox>(janela, "chkPesquisaRede").setChecked(true);
        GravarBooleano(Chaves::ModoTcpip, false);
        if (caso.roteiro != nullptr) {
            sim_.Command(caso.roteiro);
        }
        FakeOperador operador;
        auto& botao = Controle<QPushButton>(janela, "btnTestar");
        ASSERT_TRUE(botao.isEnabled());
        botao.click();
        EXPECT_EQ(operador.mostrados, QStringList{caso.mensagem});
        EXPECT_EQ(LerTexto(Chaves::DispositivoPesquisa), caso.dispositivo);
        EXPECT_EQ(LerTexto(Chaves::IpPesquisa), caso.endereco);
        EXPECT_TRUE(LerBooleano(Chaves::ModoTcpip));
    }
    EXPECT_EQ(sim_.WaitForPacket("t", 73), PacoteInfo("0"));
}

}  // namespace
