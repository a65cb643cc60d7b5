#include "AmbienteGui.h"
#include "ClienteWebSocket.h"
#include "FakeOperador.h"
#include "app/Agente.h"
#include "app/Principal.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <future>

namespace {

QString Texto(QWidget& janela, const char* nome) {
    auto* rotulo = janela.findChild<QLabel*>(QString::fromLatin1(nome));
    return rotulo ? rotulo->text() : QStringLiteral("(missing)");
}

QAction* Acao(QWidget& janela, const QString& texto) {
    for (QAction* acao : janela.actions()) {
        if (acao->text() == texto) {
            return acao;
        }
    }
    return nullptr;
}

std::unique_ptr<TAgente> AgenteIniciado() {
    auto agente = std::make_unique<TAgente>();
    agente->Iniciar();
    return agente;
}

// The window with the settings dialog answered by the test: it stores a label model, as an
// operator who saves would.
class JanelaDeTeste : public TfrmPrincipal {
public:
    using TfrmPrincipal::TfrmPrincipal;
    int aberturas = 0;
    qint64 aberturaMs = -1;
    QElapsedTimer relogio;

protected:
    void ExibirConfiguracao() override {
        ++aberturas;
        aberturaMs = relogio.elapsed();
        GravarTexto(QStringLiteral("Impressão"), QStringLiteral("Modelo etiqueta"),
                    QStringLiteral("LX-300"));
        GravarTexto(QStringLiteral("Impressão"), QStringLiteral("Porta etiqueta"),
                    QStringLiteral("/dev/lp0"));
    }
};

using JanelaPrincipal = ProgramaTemporario;

TEST_F(JanelaPrincipal, FirstStartOpensTheSettingsDialogThenRefreshesAndHides) {
    FakeOperador operador;
    JanelaDeTeste janela(std::make_unique<TAgente>());
    janela.relogio.start();
    janela.show();
    for (const char* nome : {"lblModeloEtq", "lblEtq", "lblModeloCupom", "lblCupom"}) {
        EXPECT_EQ(Texto(janela, nome), QString::fromUtf8("<Não definido>")) << nome;
    }
    EXPECT_EQ(Texto(janela, "lblCEtq"), "Porta:");
    EXPECT_EQ(Texto(janela, "lblServerBio"), "localhost");
    QApplication::processEvents();
    EXPECT_EQ(janela.aberturas, 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return janela.aberturas > 0; }, 5000));
    EXPECT_GE(janela.aberturaMs, 150);
    EXPECT_EQ(Texto(janela, "lblModeloEtq"), "LX-300");
    EXPECT_EQ(Texto(janela, "lblEtq"), "/dev/lp0");
    // Offscreen there is no tray: hiding minimises.
    EXPECT_TRUE(QTest::qWaitFor([&] { return janela.isMinimized(); }, 2000));
    EXPECT_EQ(janela.aberturas, 1);
}

TEST_F(JanelaPrincipal, HeadlessTheFirstRunDialogEndsAtOnceAsCancelled) {
    FakeOperador operador;
    TfrmPrincipal janela(std::make_unique<TAgente>());
    janela.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return janela.isMinimized(); }, 5000));
    EXPECT_FALSE(QFile::exists(ArquivoConfiguracao()));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(JanelaPrincipal, WithASettingsFileStartUpOnlyHides) {
    EscreverIni(
        "[Impress\xE3o]\r\nModelo etiqueta=T\xE9rmica 2.0 (Argox, Brother)\r\n"
        "Impressora windows=Zebra_GK420\r\nModelo cupom=TM-U675\r\nPorta cupom=COM1\r\n"
        "[Biometria]\r\nServidor=bio.cartorio\r\n");
    FakeOperador operador;
    JanelaDeTeste janela(std::make_unique<TAgente>());
    janela.show();
    EXPECT_EQ(Texto(janela, "lblModeloEtq"), QString::fromUtf8("Térmica 2.0 (Argox, Brother)"));
    EXPECT_EQ(Texto(janela, "lblCEtq"), "Driver Win.:");
    EXPECT_EQ(Texto(janela, "lblEtq"), "Zebra_GK420");
    EXPECT_EQ(Texto(janela, "lblModeloCupom"), "TM-U675");
    EXPECT_EQ(Texto(janela, "lblCupom"), "COM1");
    EXPECT_EQ(Texto(janela, "lblServerBio"), "bio.cartorio");
    EXPECT_EQ(Texto(janela, "lblComputador"), NomeComputador());
    QString versao, data;
    VersaoPrograma(versao, data);
    EXPECT_EQ(Texto(janela, "lblVersao"), "Lomarin v.2.60.1.0 de " + data);

    EXPECT_TRUE(QTest::qWaitFor([&] { return janela.isMinimized(); }, 2000));
    EXPECT_EQ(janela.aberturas, 0);
}

TEST_F(JanelaPrincipal, FixedCaptions) {
    FakeOperador operador;
    TfrmPrincipal janela(std::make_unique<TAgente>());
    EXPECT_EQ(janela.windowTitle(), QString::fromUtf8("Tavolo Soluções"));
    const struct {
        const char* componente;
        const char* texto;
    } casos[] = {
        {"Label1", "Impressão de etiquetas/carimbos:"},
        {"Label2", "Modelo:"},
        {"lblCEtq", "Porta:"},
        {"Label4", "Impressão de cupons"},
        {"Label8", "Modelo:"},
        {"Label5", "Porta:"},
        {"Label3", "Identificação biométrica"},
        {"Label6", "Servidor:"},
        {"Label7", "Computador:"},
        {"Panel1", "X"},
        {"SpeedButton1", "Configurar "},
        {"SpeedButton2", "Selecionar scanner"},
        {"SpeedButton3", "Editor etiquetas"},
    };
    for (const auto& caso : casos) {
        QWidget* componente = janela.findChild<QWidget*>(QString::fromLatin1(caso.componente));
        ASSERT_NE(componente, nullptr) << caso.componente;
        const auto* rotulo = qobject_cast<QLabel*>(componente);
        const auto* botao = qobject_cast<QAbstractButton*>(componente);
        EXPECT_EQ(rotulo  ? rotulo->text()
                  : botao ? botao->text()
                          : QString(),
                  QString::fromUtf8(caso.texto))
            << caso.componente;
    }
    QStringList menu;
    for (const QAction* acao : janela.findChild<QMenu*>("PopupMenu1")->actions()) {
        menu.append(acao->text());
    }
    EXPECT_EQ(menu, QStringList({"Exibir interface", "Selecionar scanner", "Encerrar aplicativo"}));
}

TEST_F(JanelaPrincipal, PortLabelAndTrayHintShowTheLastTwoDigits) {
    const struct {
        const char* porta;
        const char* p;
    } casos[] = {{"8080", "80"}, {"80", "80"}, {"5", "5"}};
    for (const auto& caso : casos) {
        EscreverIni(QByteArray("[Service]\r\nPorta=") + caso.porta + "\r\n");
        FakeOperador operador;  // a port in use only adds a box; the label is the same
        TfrmPrincipal janela(AgenteIniciado());
        EXPECT_EQ(Texto(janela, "lblPorta"), QStringLiteral("P ") + caso.p);
        auto* bandeja = janela.findChild<QSystemTrayIcon*>("CoolTrayIcon1");
        ASSERT_NE(bandeja, nullptr);
        EXPECT_EQ(bandeja->toolTip(),
                  QString::fromUtf8("Brenvo - Central de soluções (") + caso.p + ")");
    }
}

TEST_F(JanelaPrincipal, WithoutATrayHidingMinimisesAndTheWindowOffersTheTrayMenu) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    EscreverIni("[Service]\r\nPorta=0\r\n");
    FakeOperador operador;
    TfrmPrincipal janela(AgenteIniciado());
    janela.show();
    janela.OcultarNaBandeja();
    EXPECT_TRUE(janela.isMinimized());

    EXPECT_EQ(janela.contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction* exibir = Acao(janela, "Exibir interface");
    QAction* scanner = Acao(janela, "Selecionar scanner");
    QAction* encerrar = Acao(janela, "Encerrar aplicativo");
    ASSERT_TRUE(exibir && scanner && encerrar);
    EXPECT_TRUE(scanner->isEnabled());
    EXPECT_TRUE(janela.findChild<QPushButton*>("SpeedButton2")->isEnabled());
    EXPECT_TRUE(janela.findChild<QPushButton*>("SpeedButton3")->isEnabled());

    exibir->trigger();
    EXPECT_FALSE(janela.isMinimized());
    EXPECT_TRUE(janela.isVisible());

    // The panel "X" and the window's close hide it again; the window stays.
    janela.findChild<QPushButton*>("Panel1")->click();
    EXPECT_TRUE(janela.isMinimized());
    exibir->trigger();
    EXPECT_FALSE(janela.close());
    EXPECT_TRUE(janela.isMinimized());
}

// Triggers "Encerrar aplicativo" inside the event loop; true when the application was told to
// end.
bool EncerrarPeloMenu(TfrmPrincipal& janela) {
    QTimer::singleShot(0, &janela, [&janela] { Acao(janela, "Encerrar aplicativo")->trigger(); });
    QTimer::singleShot(300, &janela, [] { QCoreApplication::exit(1); });
    return QCoreApplication::exec() == 0;
}

TEST_F(JanelaPrincipal, ExitAsksFirstAndEndsOnlyOnYes) {
    EscreverIni("[Service]\r\nPorta=0\r\n");
    const QString pergunta = QString::fromUtf8("Deseja realmente encerrar o aplicativo?");
    {
        FakeOperador operador({false});
        TfrmPrincipal janela(AgenteIniciado());
        EXPECT_FALSE(EncerrarPeloMenu(janela));
        EXPECT_EQ(operador.perguntas, QStringList{pergunta});
    }
    {
        FakeOperador operador({true});
        TfrmPrincipal janela(AgenteIniciado());
        EXPECT_TRUE(EncerrarPeloMenu(janela));
        EXPECT_EQ(operador.perguntas, QStringList{pergunta});
    }
}

TEST_F(JanelaPrincipal, ExitWhileRequestsWaitWarnsFirst) {
    // The first request pauses after printing to a file, so the others wait behind it.
    EscreverIni("[Service]\r\nPorta=" + QByteArray::number(PortaLivre()) +
                "\r\n[Impress\xE3o]\r\nPorta etiqueta=" + pasta.filePath("lp0").toUtf8() +
                "\r\nPausa matricial=500\r\n");
    FakeOperador operador({false});
    TfrmPrincipal janela(AgenteIniciado());
    const uint16_t porta = janela.Agente().WebSocket().PortaEmUso();
    auto cliente = std::async(std::launch::async, [porta] {
        TClienteWebSocket conexao(porta);
        if (!conexao.Abrir()) {
            return false;
        }
        conexao.EnviarTexto("PRINTMULTIPLETEXT|0|0|QQ==");
        for (int i = 1; i < 3; ++i) {
            conexao.EnviarTexto("GETVERSION");
        }
        for (int i = 0; i < 3; ++i) {
            conexao.Receber();
        }
        return true;
    });
    // Asked in the same turn of the loop that sees the waiting requests.
    ASSERT_TRUE(QTest::qWaitFor([&] { return janela.Agente().WebSocket().Pendentes() > 0; }, 5000));
    Acao(janela, "Encerrar aplicativo")->trigger();
    EXPECT_EQ(operador.avisos,
              QStringList{QString::fromUtf8(
                  "ATENÇÃO - Existem operações em andamento, deseja sair do aplicativo?")});
    EXPECT_TRUE(operador.perguntas.isEmpty());
    while (cliente.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_TRUE(cliente.get());
}

}  // namespace
