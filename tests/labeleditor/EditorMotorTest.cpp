/*
 * Prints the same two-record job through two templates: one built in the editor with bound fields,
 * one written by hand with each record's values as fixed text. The pages rendered at 203 dpi must
 * be pixel-identical to the hand-written ones. Each page is also saved as PNG and decoded with
 * `LerCodigos`, so the barcodes carry the record's code. Both templates go through `Renderizar`,
 * which loads, binds the data, prepares and renders each page.
 */
#include "../labels/ApoioEtiquetas.h"
#include "AplicativoQt.h"
#include "labels/CarregarEtiquetas.h"
#include "labels/editor/DocumentoEditor.h"

#include <gtest/gtest.h>

// Qt's font database lives until exit and fontconfig's caches with it; they are no leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libfreetype\n";
}

namespace {

// Two records, each with a "nome" and a "codigo" string field.
const QByteArray trabalho =
    "<etiquetas>"
    "<Etiqueta><nome tipo='string'>MARIA DA SILVA</nome><codigo tipo='string'>QV-0001</codigo>"
    "</Etiqueta>"
    "<Etiqueta><nome tipo='string'>JOSE SOUZA</nome><codigo tipo='string'>QV-0002</codigo>"
    "</Etiqueta>"
    "</etiquetas>";

// The same three objects as the designer places them below, written by hand with the values as
// fixed texts.
QByteArray ModeloManual(const QString& nome, const QString& codigo) {
    // Coordinates are the positions given to `AdicionarCampo` in pixels: 5 mm is 18,8976378, 3 mm
    // is 11,33858268, 12 mm is 45,35433071 and 70 mm is 264,56692913. %2 fills both barcodes,
    // matching the two fields bound to "codigo".
    return QStringLiteral(
               R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="5.5.8">
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="50">
    <TfrxMasterData Name="MasterData1" Height="188,97637795" Left="0" Top="0" Width="377,95275591" DataSetName="frxDBDataset1">
      <TfrxMemoView Name="memNome" Left="18,8976378" Top="11,33858268" Width="188,97637795" Height="18,8976378" Font.Height="-13" Font.Name="Arial" Text="%1"/>
      <TfrxBarCodeView Name="bcCodigo" Left="18,8976378" Top="45,35433071" Width="188,97637795" Height="56,69291339" BarType="bcCode128" Text="%2"/>
      <TfrxBarcode2DView Name="qrCodigo" Left="264,56692913" Top="45,35433071" Width="75,59055118" Height="75,59055118" BarType="bcCodeQR" BarProperties.ErrorLevels="ecM" BarProperties.PixelSize="4" ShowText="False" Text="%2"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)")
        .arg(nome, codigo)
        .toUtf8();
}

// The template prepared on the job's records, one image per label at a thermal printer's 203 dpi.
QList<QImage> Renderizar(const QByteArray& modelo, const TDadosEtiqueta& dados, QStringList& logs) {
    TRelatorioEtiquetas relatorio;
    relatorio.DefinirLog([&](const QString& linha) { logs.append(linha); });
    // An empty string means success. Any engine log line lands in `logs` for the caller to check.
    EXPECT_EQ(relatorio.CarregarModelo(modelo), "");
    relatorio.VincularDados(dados);
    EXPECT_EQ(relatorio.Preparar(), "");
    QList<QImage> imagens;
    // One prepared page per record with a data band, each rendered as its own image.
    for (int pagina = 0; pagina < relatorio.PaginasPreparadas(); ++pagina) {
        imagens.append(relatorio.Imagem(pagina, 203));
    }
    return imagens;
}

TEST(EditorMotorTest, CamposColocadosImprimemOsValoresDoTrabalho) {
    GarantirAplicativoQt();
    TDadosEtiqueta dados;
    ASSERT_EQ(CarregarEtiquetas(trabalho, dados, nullptr), "");

    TDocumentoEditor documento;
    documento.Novo(100, 50);
    ASSERT_FALSE(documento.AdicionarCampo(TTipoObjetoFr3::Memo, "nome", 0, 0, {5, 3}).isEmpty());
    ASSERT_FALSE(
        documento.AdicionarCampo(TTipoObjetoFr3::CodigoBarras, "codigo", 0, 0, {5, 12}).isEmpty());
    ASSERT_FALSE(documento.AdicionarCampo(TTipoObjetoFr3::CodigoBarras2D, "codigo", 0, 0, {70, 12})
                     .isEmpty());
    QStringList logs;
    const QList<QImage> paginas = Renderizar(documento.Salvar(), dados, logs);
    EXPECT_EQ(logs, QStringList());
    // Two records give two pages.
    ASSERT_EQ(paginas.size(), 2);

    QTemporaryDir pasta;
    for (int i = 0; i < paginas.size(); ++i) {
        const QString nome = dados.Valor(i, dados.IndiceCampo(u"nome")).toString();
        const QString codigo = dados.Valor(i, dados.IndiceCampo(u"codigo")).toString();
        SCOPED_TRACE(nome.toStdString());
        // The hand template's text is fixed, so only its first page is compared with record i.
        const QList<QImage> manual = Renderizar(ModeloManual(nome, codigo), dados, logs);
        ASSERT_FALSE(manual.isEmpty());
        EXPECT_EQ(paginas[i], manual[0]);
        const QString arquivo = pasta.filePath(QStringLiteral("etiqueta%1.png").arg(i));
        ASSERT_TRUE(paginas[i].save(arquivo));
        // `LerCodigos` returns entries as "TYPE:data", with the Code 128 first and the QR code
        // second.
        EXPECT_EQ(LerCodigos(arquivo), QStringList({"CODE-128:" + codigo, "QR-Code:" + codigo}));
    }
    // The two records render differently, so the per-page equality above is not trivially
    // satisfied.
    EXPECT_NE(paginas[0], paginas[1]);
}

}  // namespace
