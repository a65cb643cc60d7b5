// Renders the designer with a sample and a memo, a barcode and a QR code bound to its fields to a
// PNG file, for a person to look at (scripts/screenshots.sh runs it on a virtual X display).
#include "AmbienteGui.h"
#include "ApoioDesigner.h"
#include "labels/editor/DesignerEtiquetas.h"
#include "labels/editor/PreviaEtiqueta.h"
#include "labels/editor/TelaDesenho.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Lets pending events run first so the grab shows the window laid out and painted, then writes the
// picture as nome.png in the folder given by QUORVEL_CAPTURAS_DIR, creating that folder when it is
// missing; a file of the same name is replaced.
void Guardar(QWidget& janela, const QString& nome) {
    QApplication::processEvents();
    const QImage imagem = janela.grab().toImage();
    EXPECT_EQ(imagem.size(), janela.size());
    const QString pasta = QStringLiteral(QUORVEL_CAPTURAS_DIR);
    QDir().mkpath(pasta);
    EXPECT_TRUE(imagem.save(pasta + u'/' + nome + QStringLiteral(".png")));
}

TEST(CapturasDesigner, DesignerWithBoundObjects) {
    GarantirAplicativoGui();
    QTemporaryDir pasta;
    const TDadosEtiqueta amostra = AmostraDesigner();
    // The template path does not exist in the fresh temporary folder, so the window starts from a
    // label without objects; the second path is where saving would write.
    TfrmDesigner janela(amostra, pasta.filePath(QStringLiteral("nada.fr3")),
                        pasta.filePath(QStringLiteral("nova_etiqueta.fr3")));
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    // Brings the preview up to date now, before the capture.
    janela.Previa()->Atualizar();
    Guardar(janela, QStringLiteral("designer-1-vazio"));

    TDocumentoEditor& documento = janela.Documento();
    // AdicionarCampo places a memo bound to the field at a point on page 0, band 0 and returns its
    // name, empty when nothing was placed; DefinirArea then gives it its full size.
    const QString nome =
        documento.AdicionarCampo(TTipoObjetoFr3::Memo, QStringLiteral("nome"), 0, 0, {4, 3});
    ASSERT_FALSE(nome.isEmpty());
    documento.DefinirAtributos(nome, {{QStringLiteral("Font.Style"), QStringLiteral("1")},
                                      {QStringLiteral("Font.Height"), QStringLiteral("-16")}});
    documento.DefinirArea(nome, QRectF(4, 3, 92, 7));
    // A plain memo whose text mixes words with a field reference, which the design view shows
    // shortened.
    const QString selo = documento.Adicionar(TTipoObjetoFr3::Memo, 0, 0, QRectF(4, 11, 60, 6));
    documento.DefinirAtributo(selo, QStringLiteral("Text"),
                              QStringLiteral("Selo: [frxDBDataset1.\"selo\"]"));
    const QString barras = documento.AdicionarCampo(TTipoObjetoFr3::CodigoBarras,
                                                    QStringLiteral("codigo"), 0, 0, {4, 20});
    documento.DefinirArea(barras, QRectF(4, 20, 60, 22));
    const QString qr = documento.AdicionarCampo(TTipoObjetoFr3::CodigoBarras2D,
                                                QStringLiteral("selo"), 0, 0, {70, 18});
    documento.DefinirArea(qr, QRectF(70, 18, 25, 25));
    // The document was changed directly rather than through the canvas, so the canvas reloads from
    // it; selecting the barcode puts a selected object in the capture.
    janela.Tela()->Recarregar();
    janela.Tela()->Selecionar(barras);
    janela.Previa()->Atualizar();
    Guardar(janela, QStringLiteral("designer-2-campos"));
}

// A template with every kind of band, each beside its title.
TEST(CapturasDesigner, DesignerWithEveryBand) {
    GarantirAplicativoGui();
    QTemporaryDir pasta;
    const TDadosEtiqueta amostra = AmostraDesigner();
    // The template comes from the source tree rather than the temporary folder.
    TfrmDesigner janela(amostra,
                        QStringLiteral(QUORVEL_SOURCE_DIR "/tests/labels/modelos/bandas.fr3"),
                        pasta.filePath(QStringLiteral("nova_etiqueta.fr3")));
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    ASSERT_GT(janela.Tela()->Paginas(), 0);
    janela.Previa()->Atualizar();
    Guardar(janela, QStringLiteral("designer-3-bandas"));
}

// A sheet of 3 x 10 labels, as the office's empty template is: one label fills the view.
TEST(CapturasDesigner, DesignerOnASheetOfLabels) {
    GarantirAplicativoGui();
    QTemporaryDir pasta;
    const QString modelo = pasta.filePath(QStringLiteral("folha.fr3"));
    QFile arquivo(modelo);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // Written by hand so the test needs no template on disk: paper 210 by 297 with margins and one
    // data band of three columns, its widths written with a decimal comma.
    arquivo.write(
        R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="5.5.8">
  <Datasets><item DataSet="frxDBDataset1" DataSetName="frxDBDataset1"/></Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="5"
      RightMargin="5" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MasterData1" Height="96" Left="0" Top="0" Width="251,7" Columns="3"
        ColumnWidth="251,7" ColumnGap="0" DataSet="frxDBDataset1" DataSetName="frxDBDataset1"
        RowCount="0"/>
  </TfrxReportPage>
</TfrxReport>
)");
    arquivo.close();
    const TDadosEtiqueta amostra = AmostraDesigner();
    TfrmDesigner janela(amostra, modelo, pasta.filePath(QStringLiteral("nova_etiqueta.fr3")));
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    TDocumentoEditor& documento = janela.Documento();
    const QString nome =
        documento.AdicionarCampo(TTipoObjetoFr3::Memo, QStringLiteral("nome"), 0, 0, {2, 2});
    // Both objects are placed by point and then sized, as in the first capture.
    documento.DefinirArea(nome, QRectF(2, 2, 62, 6));
    const QString qr = documento.AdicionarCampo(TTipoObjetoFr3::CodigoBarras2D,
                                                QStringLiteral("selo"), 0, 0, {2, 9});
    documento.DefinirArea(qr, QRectF(2, 9, 15, 15));
    janela.Tela()->Recarregar();
    janela.Previa()->Atualizar();
    Guardar(janela, QStringLiteral("designer-4-folha"));
}

}  // namespace
