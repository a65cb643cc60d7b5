// The label editor's windows: the chooser, the sample's data window, and the main window's
// button, with the operator's answers scripted.
#include "../gui/AmbienteGui.h"
#include "FakeOperador.h"
#include "acquisition/PerguntaOperador.h"
#include "app/Agente.h"
#include "app/Principal.h"
#include "labels/editor/DadosExemplo.h"
#include "labels/editor/SelecionarEtiqueta.h"
#include "labels/editor/TiposEtiqueta.h"

#include <gtest/gtest.h>
#include <QAbstractItemModel>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

// What the data window showed while it was open.
struct TJanelaDados {
    QString titulo;
    QSize tamanho;
    bool redimensionavel = false;
    QString botao;
    bool botaoAcimaDaGrade = false;
    QStringList colunas;
    QList<QStringList> linhas;
};

TJanelaDados Observar(QDialog& janela) {
    TJanelaDados vista;
    vista.titulo = janela.windowTitle();
    vista.tamanho = janela.size();
    vista.redimensionavel =
        janela.isSizeGripEnabled() && janela.minimumSize() != janela.maximumSize();
    auto* botao = janela.findChild<QPushButton*>();
    auto* grade = janela.findChild<QTableView*>();
    if (botao == nullptr || grade == nullptr) {
        return vista;
    }
    janela.show();
    vista.botao = botao->text();
    vista.botaoAcimaDaGrade = botao->geometry().bottom() < grade->geometry().top();
    const QAbstractItemModel* modelo = grade->model();
    for (int c = 0; c < modelo->columnCount(); ++c) {
        vista.colunas.append(modelo->headerData(c, Qt::Horizontal).toString());
    }
    for (int r = 0; r < modelo->rowCount(); ++r) {
        QStringList linha;
        for (int c = 0; c < modelo->columnCount(); ++c) {
            linha.append(modelo->index(r, c).data().toString());
        }
        vista.linhas.append(linha);
    }
    janela.hide();
    return vista;
}

class JanelasEditor : public ProgramaTemporario {
protected:
    void SetUp() override {
        ProgramaTemporario::SetUp();
        DefinirRespostaDoOperador([this](QDialog& janela) {
            if (auto* dados = qobject_cast<TfrmDados*>(&janela)) {
                janelasDados.append(Observar(*dados));
            } else {
                outras.append(janela.metaObject()->className());
            }
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override {
        DefinirRespostaDoOperador({});
        ProgramaTemporario::TearDown();
    }

    void CopiarAmostra(const QString& nome) {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(QUORVEL_PROGRAM_DIR "/") + nome, pasta.filePath(nome)));
    }
    void Escrever(const QString& nome, const QByteArray& texto) {
        QFile arquivo(pasta.filePath(nome));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(texto);
    }

    // Shows the chooser, picks the label type and presses "Iniciar editor".
    void Iniciar(const QString& tipo) {
        TfrmSelecionar selecionar;
        selecionar.show();
        for (QRadioButton* opcao : selecionar.findChildren<QRadioButton*>()) {
            if (opcao->text() == tipo) {
                opcao->setChecked(true);
            }
        }
        ASSERT_EQ(selecionar.TipoSelecionado(), tipo);
        selecionar.findChild<QPushButton*>(QStringLiteral("btnIniciar"))->click();
    }

    FakeOperador operador;
    QList<TJanelaDados> janelasDados;
    QStringList outras;
};

TEST_F(JanelasEditor, ChooserListsTheTypesAndSelectsTheFirstOnShow) {
    TfrmSelecionar selecionar;
    EXPECT_EQ(selecionar.windowTitle(), "Editor de etiquetas");
    auto* grupo = selecionar.findChild<QGroupBox*>();
    ASSERT_NE(grupo, nullptr);
    EXPECT_EQ(grupo->title(), "Selecione um tipo de etiqueta");
    QStringList entradas;
    for (const QRadioButton* opcao : grupo->findChildren<QRadioButton*>()) {
        entradas.append(opcao->text());
    }
    EXPECT_EQ(entradas, TiposDeEtiqueta());
    EXPECT_EQ(selecionar.findChild<QPushButton*>(QStringLiteral("btnIniciar"))->text(),
              "Iniciar editor");

    selecionar.show();
    EXPECT_EQ(selecionar.TipoSelecionado(), "Reconhecimento");
    grupo->findChildren<QRadioButton*>().last()->setChecked(true);
    selecionar.hide();
    selecionar.show();
    EXPECT_EQ(selecionar.TipoSelecionado(), "Reconhecimento");
}

TEST_F(JanelasEditor, TermoPresencaOpensItsSampleFromTheProgramFolder) {
    CopiarAmostra(QStringLiteral("Termopresenca.xml"));
    CopiarAmostra(QStringLiteral("Reconhecimento.xml"));
    Iniciar(QString::fromUtf8("Termo presença"));
    EXPECT_TRUE(operador.mostrados.isEmpty()) << operador.mostrados.join(u'\n').toStdString();
    ASSERT_EQ(janelasDados.size(), 1);
    const TJanelaDados& janela = janelasDados[0];
    EXPECT_EQ(janela.titulo, "Dados de exemplo");
    EXPECT_EQ(janela.tamanho, QSize(730, 442));
    EXPECT_TRUE(janela.redimensionavel);
    EXPECT_EQ(janela.botao, "Editar layout");
    EXPECT_TRUE(janela.botaoAcimaDaGrade);
    EXPECT_EQ(janela.colunas, QString("nome cpf rg finalidade local data hora observacao selo "
                                      "valor escrevente")
                                  .split(u' '));
    ASSERT_EQ(janela.linhas.size(), 2);
    const QStringList& primeira = janela.linhas[0];
    EXPECT_EQ(primeira[0], QString::fromUtf8("Adriana Fontes Guimarães"));
    EXPECT_EQ(primeira[5], "02/04/2025");
    EXPECT_EQ(primeira[6], "16:30:00");
    EXPECT_EQ(primeira[9], "57,20");
    EXPECT_EQ(janela.linhas[1][9], "114,40");
    EXPECT_TRUE(outras.isEmpty());
}

TEST_F(JanelasEditor, MissingSampleIsNamedAndOpensNoDataWindow) {
    Iniciar(QStringLiteral("Atos - Capa processo"));
    EXPECT_EQ(operador.mostrados, QStringList{QString::fromUtf8("Não encontrado o arquivo \"") +
                                              PastaPrograma() + QStringLiteral("ato.xml\"")});
    EXPECT_TRUE(janelasDados.isEmpty());
    EXPECT_TRUE(outras.isEmpty());
}

TEST_F(JanelasEditor, InvalidSampleShowsTheLoaderErrorAndStillOpensTheDataWindow) {
    const struct {
        const char* conteudo;
        const char* mensagem;
    } casos[] = {
        {"<etiquetas><x/></etiquetas>", "Não encontrado elemento \"etiqueta\""},
        {"<etiquetas>", "O arquivo XML recebido não é válido. Mensagem recebida: "},
        {"", "O arquivo XML recebido não é válido. Mensagem recebida: "},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.conteudo);
        operador.mostrados.clear();
        janelasDados.clear();
        Escrever(QStringLiteral("Certidao.xml"), caso.conteudo);
        Iniciar(QString::fromUtf8("Certidão"));
        ASSERT_EQ(operador.mostrados.size(), 1);
        EXPECT_TRUE(operador.mostrados[0].startsWith(QString::fromUtf8(caso.mensagem)))
            << operador.mostrados[0].toStdString();
        ASSERT_EQ(janelasDados.size(), 1);
        EXPECT_EQ(janelasDados[0].titulo, "Dados de exemplo");
        EXPECT_TRUE(janelasDados[0].linhas.isEmpty());
    }

    // Larger than any job the page may send: not read at all (a sparse file).
    operador.mostrados.clear();
    janelasDados.clear();
    ASSERT_TRUE(
        QFile::resize(pasta.filePath(QStringLiteral("Certidao.xml")), (qint64(256) << 20) + 1));
    Iniciar(QString::fromUtf8("Certidão"));
    EXPECT_EQ(operador.mostrados,
              QStringList{QStringLiteral("O arquivo \"") + PastaPrograma() +
                          QString::fromUtf8("Certidao.xml\" é grande demais para um exemplo")});
    ASSERT_EQ(janelasDados.size(), 1);
    EXPECT_TRUE(janelasDados[0].linhas.isEmpty());
}

TEST_F(JanelasEditor, MainWindowButtonOpensTheChooser) {
    TfrmPrincipal principal(std::make_unique<TAgente>());
    auto* botao = principal.findChild<QPushButton*>(QStringLiteral("SpeedButton3"));
    ASSERT_NE(botao, nullptr);
    EXPECT_EQ(botao->text(), "Editor etiquetas");
    ASSERT_TRUE(botao->isEnabled());
    botao->click();
    EXPECT_EQ(outras, QStringList{"TfrmSelecionar"});
    botao->click();
    EXPECT_EQ(outras.size(), 2);
}

}  // namespace
