// Renders the main window and every tab of the settings dialog to PNG files, for a person to look
// at (scripts/screenshots.sh runs it on a virtual X display). The test checks that each picture
// has the window's size and is not blank.
#include "AmbienteGui.h"
#include "FakeOperador.h"
#include "app/Agente.h"
#include "app/Principal.h"
#include "labels/editor/DadosExemplo.h"
#include "labels/editor/SelecionarEtiqueta.h"
#include "settings/ConfigImpressao.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTabWidget>

namespace {

bool TemDesenho(const QImage& imagem) {
    const QRgb primeiro = imagem.pixel(imagem.width() / 2, imagem.height() / 2);
    for (int y = 0; y < imagem.height(); y += 7) {
        for (int x = 0; x < imagem.width(); x += 7) {
            if (imagem.pixel(x, y) != primeiro) {
                return true;
            }
        }
    }
    return false;
}

void Guardar(QWidget& janela, const QString& nome) {
    janela.show();
    QApplication::processEvents();
    const QImage imagem = janela.grab().toImage();
    EXPECT_EQ(imagem.size(), janela.size()) << nome.toStdString();
    EXPECT_TRUE(TemDesenho(imagem)) << nome.toStdString();
    const QString pasta = QStringLiteral(QUORVEL_CAPTURAS_DIR);
    QDir().mkpath(pasta);
    EXPECT_TRUE(imagem.save(pasta + u'/' + nome + QStringLiteral(".png"))) << nome.toStdString();
}

using Capturas = ProgramaTemporario;

TEST_F(Capturas, MainWindowAndEverySettingsTab) {
    EscreverIni(
        "[Service]\r\nPorta=0\r\n"
        "[Impress\xE3o]\r\nModelo etiqueta=T\xE9rmica (Argox, Zebra, etc.)\r\n"
        "Impressora windows=Zebra_GK420d\r\nModelo cupom=TM-U675\r\n"
        "Porta cupom=/dev/ttyUSB0\r\nVelocidade cupom=9600\r\n"
        "[PESQUISA]\r\nDISPOSITIVO_PESQUISA=Velquist - Trivox\r\n");
    FakeOperador operador;
    auto agente = std::make_unique<TAgente>();
    agente->Iniciar();
    TfrmPrincipal principal(std::move(agente));
    Guardar(principal, QStringLiteral("principal"));

    TfrmConfigImpressao dialogo;
    auto* abas = dialogo.findChild<QTabWidget*>(QStringLiteral("pgc1"));
    ASSERT_NE(abas, nullptr);
    const char* nomes[] = {"configuracao-1-impressao", "configuracao-2-digitalizacao",
                           "configuracao-3-outros", "configuracao-4-pesquisa"};
    for (int i = 0; i < abas->count(); ++i) {
        abas->setCurrentIndex(i);
        Guardar(dialogo, QString::fromLatin1(nomes[i]));
    }
    abas->setCurrentIndex(0);
    auto* modelo = dialogo.findChild<QComboBox*>(QStringLiteral("cmbModeloEtq"));
    modelo->setCurrentIndex(modelo->findText(QString::fromUtf8("Matricial (genérica)")));
    Guardar(dialogo, QStringLiteral("configuracao-1-impressao-matricial"));
    abas->setCurrentIndex(3);
    auto* pesquisa = dialogo.findChild<QComboBox*>(QStringLiteral("cmbPesquisa"));
    pesquisa->setCurrentIndex(
        pesquisa->findText(QString::fromUtf8("Teclado de Satisfação - SEAT")));
    Guardar(dialogo, QStringLiteral("configuracao-4-pesquisa-seat"));
}

TEST_F(Capturas, LabelEditorWindows) {
    FakeOperador operador;
    TfrmSelecionar selecionar;
    Guardar(selecionar, QStringLiteral("editor-etiquetas-1-selecionar"));
    TfrmDados dados;
    dados.Carregar(QStringLiteral(QUORVEL_PROGRAM_DIR "/Reconhecimento.xml"));
    Guardar(dados, QStringLiteral("editor-etiquetas-2-dados"));
    EXPECT_TRUE(operador.mostrados.isEmpty());
}

}  // namespace
