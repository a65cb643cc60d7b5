// The label editor from the chooser to the printer: a label designed on the shipped empty
// template with the Reconhecimento sample prints that sample through PRINTXML on the real agent,
// and every printed label reads back.
#include "../gui/AmbienteGui.h"
#include "../printing/CupsPrivado.h"
#include "ClienteWebSocket.h"
#include "FakeOperador.h"
#include "ProcessoAgente.h"
#include "acquisition/PerguntaOperador.h"
#include "labels/CarregarEtiquetas.h"
#include "labels/editor/DadosExemplo.h"
#include "labels/editor/DesignerEtiquetas.h"
#include "labels/editor/SelecionarEtiqueta.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

QByteArray Ler(const QString& arquivo) {
    QFile entrada(arquivo);
    return entrada.open(QIODevice::ReadOnly) ? entrada.readAll() : QByteArray();
}

QString Rodar(const QString& programa, const QStringList& argumentos) {
    QProcess processo;
    processo.start(programa, argumentos);
    processo.waitForFinished(120000);
    return QString::fromUtf8(processo.readAllStandardOutput());
}

// Label i of the 3 x 10 sheet, in millimetres from the page's corner.
QRectF Etiqueta(int i) {
    return QRectF(4.8 + (i % 3) * 69.8, 12.7 + (i / 3) * 25.4, 66.7, 25.4);
}

// The codes zbarimg reads inside one label of the page rendered at dpi, as "TYPE:data", sorted.
QStringList CodigosDaEtiqueta(const QImage& pagina, int dpi, int i, const QString& pasta) {
    const double escala = dpi / 25.4;
    const QRectF mm = Etiqueta(i);
    const QString arquivo = pasta + QStringLiteral("/etiqueta%1.png").arg(i);
    pagina.copy(QRectF(mm.topLeft() * escala, mm.size() * escala).toAlignedRect()).save(arquivo);
    QStringList codigos = Rodar(QStringLiteral("zbarimg"), {QStringLiteral("-q"), arquivo})
                              .split(u'\n', Qt::SkipEmptyParts);
    codigos.sort();
    return codigos;
}

// The text of one label of the PDF, its lines joined by blanks.
QString TextoDaEtiqueta(const QString& pdf, int i) {
    const QRectF pt(Etiqueta(i).topLeft() * 72 / 25.4, Etiqueta(i).size() * 72 / 25.4);
    return Rodar(QStringLiteral("pdftotext"),
                 {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-x"),
                  QString::number(int(pt.x())), QStringLiteral("-y"), QString::number(int(pt.y())),
                  QStringLiteral("-W"), QString::number(int(pt.width())), QStringLiteral("-H"),
                  QString::number(int(pt.height())), pdf, QStringLiteral("-")})
        .simplified();
}

struct TRegistro {
    QString nome, selo, consulta;
};

QList<TRegistro> Registros(const QByteArray& job) {
    TDadosEtiqueta dados;
    EXPECT_EQ(CarregarEtiquetas(job, dados, {}), "");
    QList<TRegistro> registros;
    for (qsizetype r = 0; r < dados.Registros(); ++r) {
        registros.append({dados.Valor(r, dados.IndiceCampo(u"nome")).toString(),
                          dados.Valor(r, dados.IndiceCampo(u"selo")).toString(),
                          dados.Valor(r, dados.IndiceCampo(u"consulta")).toString()});
    }
    return registros;
}

// The designer's part, as an administrator does it: the name as text, the seal as a Code128 and
// the query address as a QR code, then save.
void Desenhar(TfrmDesigner& designer) {
    TDocumentoEditor& documento = designer.Documento();
    ASSERT_EQ(documento.Modelo().Paginas().size(), 1);
    EXPECT_DOUBLE_EQ(documento.Modelo().Paginas()[0].LarguraMm, 215.9);  // the shipped sheet
    const struct {
        TTipoObjetoFr3 tipo;
        const char* campo;
        QRectF areaMm;
    } objetos[] = {
        {TTipoObjetoFr3::Memo, "nome", QRectF(2, 1, 40, 9)},
        {TTipoObjetoFr3::CodigoBarras, "selo", QRectF(2, 11, 40, 13)},
        {TTipoObjetoFr3::CodigoBarras2D, "consulta", QRectF(44, 2, 21, 21)},
    };
    for (const auto& objeto : objetos) {
        const QString nome = documento.AdicionarCampo(
            objeto.tipo, QString::fromLatin1(objeto.campo), 0, 0, objeto.areaMm.topLeft());
        ASSERT_FALSE(nome.isEmpty()) << objeto.campo;
        ASSERT_TRUE(documento.DefinirArea(nome, objeto.areaMm)) << objeto.campo;
    }
    ASSERT_TRUE(designer.Salvar());
}

TEST(EtiquetaDesenhada, ChooserToDesignerToPrinterEveryLabelReadsBack) {
    GarantirAplicativoGui();
    TCupsPrivado cups;  // after the application, which points CUPS elsewhere
    ASSERT_TRUE(cups.Atende());
    ASSERT_TRUE(cups.AdicionarImpressora(QStringLiteral("Etiquetas")));

    QTemporaryDir pasta;
    const QString programa = QStringLiteral(QUORVEL_PROGRAM_DIR "/");
    const QString vazio = QStringLiteral("etiqueta_3x10_vazia.fr3");
    for (const QString& arquivo : {vazio, QStringLiteral("Reconhecimento.xml")}) {
        ASSERT_TRUE(QFile::copy(programa + arquivo, pasta.filePath(arquivo)));
    }
    DefinirPastaPrograma(pasta.path());
    FakeOperador operador;
    QStringList janelas;
    DefinirRespostaDoOperador([&](QDialog& janela) {
        janelas.append(janela.metaObject()->className());
        if (auto* dados = qobject_cast<TfrmDados*>(&janela)) {
            dados->findChild<QPushButton*>(QStringLiteral("btnEditar"))->click();
        } else if (auto* designer = qobject_cast<TfrmDesigner*>(&janela)) {
            Desenhar(*designer);
        }
        return int(QDialog::Rejected);
    });
    {
        TfrmSelecionar selecionar;
        selecionar.show();
        ASSERT_EQ(selecionar.TipoSelecionado(), "Reconhecimento");
        selecionar.findChild<QPushButton*>(QStringLiteral("btnIniciar"))->click();
    }
    DefinirRespostaDoOperador({});
    DefinirPastaPrograma(QString());
    EXPECT_EQ(janelas, QStringList({"TfrmDados", "TfrmDesigner"}));
    EXPECT_TRUE(operador.mostrados.isEmpty()) << operador.mostrados.join(u'\n').toStdString();
    EXPECT_EQ(Ler(pasta.filePath(vazio)), Ler(programa + vazio));
    const QByteArray modelo = Ler(pasta.filePath(QStringLiteral("nova_etiqueta.fr3")));
    ASSERT_FALSE(modelo.isEmpty());

    // The sample job with the saved template inline, as the web page sends it.
    QByteArray job = Ler(pasta.filePath(QStringLiteral("Reconhecimento.xml")));
    const QList<TRegistro> registros = Registros(job);
    ASSERT_EQ(registros.size(), 4);
    job.replace("<etiquetas>", "<etiquetas><layout>" + modelo.toBase64() + "</layout>");
    TProcessoAgente agente("[Impress\xE3o]\r\nImpressora windows=Etiquetas\r\n");
    ASSERT_TRUE(agente.Iniciar());
    {
        TClienteWebSocket cliente(agente.Porta());
        ASSERT_TRUE(cliente.Abrir());
        cliente.EnviarTexto(("PRINTXML|" + job).toStdString());
        EXPECT_EQ(cliente.Receber(60000).value_or("sem resposta"), "OK");
    }

    // Four records fill the first four labels of one sheet.
    ASSERT_EQ(cups.PaginasImpressas(QStringLiteral("Etiquetas")).size(), 1);
    const QString pdf = cups.Saida(QStringLiteral("Etiquetas"));
    EXPECT_TRUE(Rodar(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("612 x 792 pts")));
    QTemporaryDir imagens;
    constexpr int dpi = 300;
    Rodar(QStringLiteral("pdftoppm"),
          {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
           QStringLiteral("-singlefile"), pdf, imagens.filePath(QStringLiteral("folha"))});
    const QImage folha(imagens.filePath(QStringLiteral("folha.png")));
    ASSERT_FALSE(folha.isNull());
    for (int i = 0; i < registros.size(); ++i) {
        SCOPED_TRACE(registros[i].nome.toStdString());
        EXPECT_EQ(
            CodigosDaEtiqueta(folha, dpi, i, imagens.path()),
            QStringList({"CODE-128:" + registros[i].selo, "QR-Code:" + registros[i].consulta}));
        EXPECT_TRUE(TextoDaEtiqueta(pdf, i).contains(registros[i].nome))
            << TextoDaEtiqueta(pdf, i).toStdString();
    }
    EXPECT_TRUE(CodigosDaEtiqueta(folha, dpi, 4, imagens.path()).isEmpty());
}

}  // namespace
