/*
 * Builds the XML of new templates and objects. It maps each object kind to its element class and
 * writes the attributes a new object starts with. It also binds memos and barcodes to a data field
 * and writes a fresh report with one page and one master data band. VincularCampo expects the
 * defaults from EscreverPadroes to be on the element already.
 */
#include "labels/editor/ObjetosNovosFr3.h"

#include "labels/motor/ValoresFr3.h"

#include <initializer_list>

namespace {

using TAtributo = std::pair<const char*, const char*>;

// Attributes are appended in the order given, and no existing attribute of the same name is
// replaced.
void Escrever(pugi::xml_node no, std::initializer_list<TAtributo> atributos) {
    for (const auto& [nome, valor] : atributos) {
        no.append_attribute(nome).set_value(valor);
    }
}

void Escrever(pugi::xml_node no, const char* nome, const QString& valor) {
    no.append_attribute(nome).set_value(valor.toUtf8().constData());
}

// The font attributes shared by memos and both barcode kinds.
const std::initializer_list<TAtributo> fonte = {{"Font.Charset", "1"},
                                                {"Font.Color", "0"},
                                                {"Font.Height", "-13"},
                                                {"Font.Name", "Arial"},
                                                {"Font.Style", "0"}};

}  // namespace

namespace ObjetosNovosFr3 {

const char* Classe(TTipoObjetoFr3 tipo) {
    switch (tipo) {
        case TTipoObjetoFr3::Memo:
            return "TfrxMemoView";
        case TTipoObjetoFr3::CodigoBarras:
            return "TfrxBarCodeView";
        case TTipoObjetoFr3::CodigoBarras2D:
            return "TfrxBarcode2DView";
        case TTipoObjetoFr3::Figura:
            return "TfrxPictureView";
        case TTipoObjetoFr3::Linha:
            return "TfrxLineView";
        case TTipoObjetoFr3::Forma:
            return "TfrxShapeView";
    }
    // Reached only for a value outside the enum's cases, which is then treated as a memo.
    return "TfrxMemoView";
}

QString PrefixoNome(TTipoObjetoFr3 tipo) {
    // The class name between "Tfrx" and "View".
    const QString classe = QString::fromLatin1(Classe(tipo));
    // Drops four characters from each end, so "TfrxMemoView" (12 characters) gives mid(4, 4) =
    // "Memo".
    return classe.mid(4, classe.size() - 8);
}

// The default size in millimetres for an object placed from a field: 50 by 15 for a barcode, 20 by
// 20 for a 2D barcode, and 50 by 5 for any other kind.
QSizeF TamanhoCampoMm(TTipoObjetoFr3 tipo) {
    switch (tipo) {
        case TTipoObjetoFr3::CodigoBarras:
            return {50, 15};
        case TTipoObjetoFr3::CodigoBarras2D:
            return {20, 20};
        default:
            return {50, 5};
    }
}

void EscreverPadroes(pugi::xml_node objeto, TTipoObjetoFr3 tipo) {
    switch (tipo) {
        case TTipoObjetoFr3::Memo:
            // Memos write the font before the other attributes, and barcodes after theirs, which
            // sets the attribute order in the saved element.
            Escrever(objeto, fonte);
            Escrever(objeto, {{"Frame.Typ", "0"},
                              {"HAlign", "haLeft"},
                              {"ParentFont", "False"},
                              {"VAlign", "vaTop"},
                              {"Text", ""}});
            break;
        case TTipoObjetoFr3::CodigoBarras:
            Escrever(objeto, {{"BarType", "bcCode128"},
                              {"Frame.Typ", "0"},
                              {"Rotation", "0"},
                              {"ShowText", "True"},
                              {"Text", "12345678"},
                              {"Zoom", "1"}});
            Escrever(objeto, fonte);
            break;
        case TTipoObjetoFr3::CodigoBarras2D:
            Escrever(objeto, {{"BarType", "bcCodeQR"},
                              {"BarProperties.QuietZone", "0"},
                              {"BarProperties.ErrorLevels", "ecM"},
                              {"BarProperties.PixelSize", "4"},
                              {"Frame.Typ", "0"},
                              {"Rotation", "0"},
                              {"ShowText", "False"},
                              {"Text", "12345678"},
                              {"Zoom", "1"}});
            Escrever(objeto, fonte);
            break;
        case TTipoObjetoFr3::Figura:
            Escrever(objeto, {{"Center", "False"},
                              {"Frame.Typ", "0"},
                              {"KeepAspectRatio", "True"},
                              {"Stretched", "True"}});
            break;
        case TTipoObjetoFr3::Linha:
            Escrever(objeto, {{"Frame.Typ", "4"}});
            break;
        case TTipoObjetoFr3::Forma:
            Escrever(objeto, {{"Frame.Typ", "0"}, {"Shape", "skRectangle"}});
            break;
    }
}

bool VincularCampo(pugi::xml_node objeto, TTipoObjetoFr3 tipo, const QString& dataSet,
                   const QString& campo) {
    switch (tipo) {
        case TTipoObjetoFr3::Memo:
            // Sets the Text attribute written by EscreverPadroes; on an element without one, the
            // set does nothing.
            objeto.attribute("Text").set_value(
                QStringLiteral("[%1.\"%2\"]").arg(dataSet, campo).toUtf8().constData());
            break;
        case TTipoObjetoFr3::CodigoBarras:
        case TTipoObjetoFr3::CodigoBarras2D:
            // Barcodes keep their default Text and are bound only by the attributes below.
            break;
        default:
            // Pictures, lines and shapes cannot be bound, and the element is left untouched.
            return false;
    }
    // These are appended, so binding the same element twice would repeat them.
    Escrever(objeto, "DataField", campo);
    Escrever(objeto, "DataSet", dataSet);
    Escrever(objeto, "DataSetName", dataSet);
    return true;
}

void EscreverRelatorio(pugi::xml_document& documento, double larguraMm, double alturaMm,
                       const QString& dataSet) {
    using ValoresFr3::PixelsPorMm;
    using ValoresFr3::TextoNumero;
    // Everything already in the document is cleared first.
    documento.reset();
    pugi::xml_node declaracao = documento.append_child(pugi::node_declaration);
    Escrever(declaracao, {{"version", "1.0"}, {"encoding", "utf-8"}, {"standalone", "no"}});
    pugi::xml_node relatorio = documento.append_child("TfrxReport");
    Escrever(relatorio, {{"Version", "5.5.8"},
                         {"DotMatrixReport", "False"},
                         {"PreviewOptions.Buttons", "4095"},
                         {"PreviewOptions.Zoom", "1"},
                         {"PrintOptions.Printer", "Default"},
                         {"PrintOptions.PrintOnSheet", "0"},
                         {"ReportOptions.Description.Text", ""},
                         {"ScriptLanguage", "PascalScript"}});
    // Registers the data set in the report, the same name the band below is bound to.
    pugi::xml_node item = relatorio.append_child("Datasets").append_child("item");
    Escrever(item, "DataSet", dataSet);
    Escrever(item, "DataSetName", dataSet);
    relatorio.append_child("Variables");
    Escrever(
        relatorio.append_child("TfrxDataPage"),
        {{"Name", "Data"}, {"Height", "1000"}, {"Left", "0"}, {"Top", "0"}, {"Width", "1000"}});
    pugi::xml_node pagina = relatorio.append_child("TfrxReportPage");
    Escrever(pagina, {{"Name", "Page1"}});
    // Paper size is in millimetres, written through TextoNumero, and all margins are zero.
    Escrever(pagina, "PaperWidth", TextoNumero(larguraMm));
    Escrever(pagina, "PaperHeight", TextoNumero(alturaMm));
    Escrever(pagina, {{"PaperSize", "256"},
                      {"LeftMargin", "0"},
                      {"RightMargin", "0"},
                      {"TopMargin", "0"},
                      {"BottomMargin", "0"},
                      {"ColumnWidth", "0"},
                      {"ColumnPositions.Text", ""},
                      {"HGuides.Text", ""},
                      {"VGuides.Text", ""}});
    // The one band is named MasterData1 and placed at the page origin. Its height and width are
    // the paper size converted to pixels, so with zero margins it covers the whole paper.
    pugi::xml_node banda = pagina.append_child("TfrxMasterData");
    Escrever(banda, {{"Name", "MasterData1"}});
    // The calls are split so the computed values fall between the fixed ones in the order the
    // attributes are saved.
    Escrever(banda, "Height", TextoNumero(alturaMm * PixelsPorMm));
    Escrever(banda, {{"Left", "0"}, {"Top", "0"}});
    Escrever(banda, "Width", TextoNumero(larguraMm * PixelsPorMm));
    Escrever(banda, {{"ColumnWidth", "0"}, {"ColumnGap", "0"}});
    // The band is bound to the same data set registered under Datasets.
    Escrever(banda, "DataSet", dataSet);
    Escrever(banda, "DataSetName", dataSet);
    Escrever(banda, {{"RowCount", "0"}});
}

}  // namespace ObjetosNovosFr3
