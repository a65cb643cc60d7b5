/*
 * Tests the label template editor's document, which keeps the template as an XML tree plus a typed
 * model from `Modelo()`. The tests cover adding free and data-bound objects, snapping and clamping
 * areas to the grid and band, editing attributes with validation, and undo/redo with its saved
 * point and its step and byte limits. Almost every check goes through `Salvar()` bytes or
 * `Modelo()`, so a change shows up in both the tree and the typed view. `LogsDoMotor` shows that
 * what the editor writes loads in the print engine without log lines.
 */
#include "../labels/ApoioEtiquetas.h"
#include "AplicativoQt.h"
#include "labels/editor/DocumentoEditor.h"
#include "labels/motor/ValoresFr3.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

// Found by googletest when it prints a `QRectF`, so a failed `EXPECT_PRED2(Proximos, ...)` shows
// the rectangles as (x, y, width, height).
inline void PrintTo(const QRectF& r, std::ostream* saida) {
    *saida << '(' << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ')';
}

namespace {

using enum TTipoObjetoFr3;

constexpr double Tolerancia = 1e-6;

bool Proximos(const QRectF& a, const QRectF& b) {
    // Each of the four components must differ by less than 1e-6 mm, which absorbs rounding from
    // the mm/pixel conversions.
    return std::abs(a.x() - b.x()) < Tolerancia && std::abs(a.y() - b.y()) < Tolerancia &&
           std::abs(a.width() - b.width()) < Tolerancia &&
           std::abs(a.height() - b.height()) < Tolerancia;
}

// How many steps can be undone, leaving the document where it was.
int PassosDesfazer(TDocumentoEditor& documento) {
    // Undo until the document refuses, then redo the same count. Each redo must succeed, so the
    // history is back where it started when this returns.
    int passos = 0;
    while (documento.Desfazer()) {
        ++passos;
    }
    for (int i = 0; i < passos; ++i) {
        EXPECT_TRUE(documento.Refazer());
    }
    return passos;
}

class DocumentoEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from a fresh 100 x 50 mm document with one master-data band and nothing
        // to undo.
        GarantirAplicativoQt();
        documento.Novo(100, 50);
    }
    // The engine's own reading of the saved document, with its log lines.
    QStringList LogsDoMotor() {
        QStringList logs;
        TRelatorioEtiquetas relatorio;
        // The callback collects every line the engine logs while reading the template. An empty
        // error string from `CarregarModelo` plus an empty list means the editor's output loaded
        // with no warnings.
        relatorio.DefinirLog([&](const QString& linha) { logs.append(linha); });
        EXPECT_EQ(relatorio.CarregarModelo(documento.Salvar()), "");
        return logs;
    }
    TDocumentoEditor documento;
};

TEST_F(DocumentoEditorTest, NovoENovosObjetosComPadroesQueOMotorLeSemAvisos) {
    EXPECT_FALSE(documento.Modificado());
    EXPECT_FALSE(documento.PodeDesfazer());
    EXPECT_EQ(LogsDoMotor(), QStringList());
    ASSERT_EQ(documento.Modelo().Paginas().size(), 1);
    const TPaginaFr3& pagina = documento.Modelo().Paginas()[0];
    EXPECT_EQ(pagina.LarguraMm, 100);
    EXPECT_EQ(pagina.AlturaMm, 50);
    ASSERT_EQ(pagina.Bandas.size(), 1);
    EXPECT_EQ(pagina.Bandas[0].Tipo, TTipoBandaFr3::DadosMestre);
    EXPECT_EQ(pagina.Bandas[0].DataSetName, TDocumentoEditor::DataSetPadrao);
    EXPECT_NEAR(pagina.Bandas[0].Altura / ValoresFr3::PixelsPorMm, 50, Tolerancia);
    EXPECT_NEAR(pagina.Bandas[0].Largura / ValoresFr3::PixelsPorMm, 100, Tolerancia);

    // One of each, then bound ones: names by class, numbered apart from what exists.
    const QRectF area(5, 5, 20, 10);
    EXPECT_EQ(documento.Adicionar(Memo, 0, 0, area), "Memo1");
    // After this rename "Memo1" is free again and "memo2" is taken.
    ASSERT_TRUE(documento.DefinirAtributo("Memo1", "Name", "memo2"));
    // The lowest free number is reused: "Memo1" no longer exists.
    EXPECT_EQ(documento.Adicionar(Memo, 0, 0, area), "Memo1");
    // "Memo2" is skipped because "memo2" exists, and names are compared without regard to case.
    EXPECT_EQ(documento.Adicionar(Memo, 0, 0, area), "Memo3");
    EXPECT_EQ(documento.Adicionar(CodigoBarras, 0, 0, area), "BarCode1");
    EXPECT_EQ(documento.Adicionar(CodigoBarras2D, 0, 0, area), "Barcode2D1");
    EXPECT_EQ(documento.Adicionar(Figura, 0, 0, area), "Picture1");
    EXPECT_EQ(documento.Adicionar(Linha, 0, 0, QRectF(5, 5, 20, 0)), "Line1");
    EXPECT_EQ(documento.Adicionar(Forma, 0, 0, area), "Shape1");
    // Bound objects draw from the same counters: a fourth memo and a second barcode.
    EXPECT_EQ(documento.AdicionarCampo(Memo, "nome", 0, 0, {5, 20}), "Memo4");
    EXPECT_EQ(documento.AdicionarCampo(CodigoBarras, "codigo", 0, 0, {5, 30}), "BarCode2");
    EXPECT_EQ(documento.AdicionarCampo(CodigoBarras2D, "codigo", 0, 0, {70, 5}), "Barcode2D2");
    EXPECT_EQ(LogsDoMotor(), QStringList());

    const QList<TObjetoFr3>& objetos = documento.Modelo().Paginas()[0].Bandas[0].Objetos;
    ASSERT_EQ(objetos.size(), 11);
    // Index 4 is `Barcode2D1`, counting the renamed memo at 0. A new 2D barcode defaults to a QR
    // code.
    EXPECT_EQ(objetos[4].TipoBarra, "bcCodeQR");
    EXPECT_EQ(objetos[7].Forma, "skRectangle");
    const TDocumentoEditor::TLocal local = documento.Localizar("Shape1");
    // Same order as added: `Shape1` is the eighth object in band 0 of page 0.
    EXPECT_EQ(std::tuple(local.Pagina, local.Banda, local.Objeto), std::tuple(0, 0, 7));
    EXPECT_EQ(documento.Localizar("Nenhum").Objeto, -1);
    EXPECT_TRUE(documento.Modificado());

    // Page sizes the engine refuses are brought within its bounds.
    documento.Novo(qQNaN(), 5000);
    EXPECT_FALSE(documento.Modificado());
    EXPECT_EQ(documento.Modelo().Paginas()[0].LarguraMm, 100);
    EXPECT_EQ(documento.Modelo().Paginas()[0].AlturaMm, TModeloFr3::LadoMaximoPaginaMm);
    EXPECT_EQ(LogsDoMotor(), QStringList());
}

TEST_F(DocumentoEditorTest, CamposVinculadosComoOsModelosPublicados) {
    ASSERT_EQ(documento.AdicionarCampo(Memo, "nome", 0, 0, {5, 5}), "Memo1");
    ASSERT_EQ(documento.AdicionarCampo(CodigoBarras, "codigo", 0, 0, {5, 15}), "BarCode1");
    ASSERT_EQ(documento.AdicionarCampo(CodigoBarras2D, "codigo", 0, 0, {70, 5}), "Barcode2D1");
    // The bound Text is a dataset field reference with the field name in double quotes.
    EXPECT_EQ(documento.Atributo("Memo1", "Text"), "[frxDBDataset1.\"nome\"]");
    // In the saved XML those quotes are escaped as &quot; inside the attribute.
    EXPECT_TRUE(documento.Salvar().contains("Text=\"[frxDBDataset1.&quot;nome&quot;]\""));
    for (const char* nome : {"Memo1", "BarCode1", "Barcode2D1"}) {
        SCOPED_TRACE(nome);
        EXPECT_EQ(documento.Atributo(nome, "DataSet"), "frxDBDataset1");
        EXPECT_EQ(documento.Atributo(nome, "DataSetName"), "frxDBDataset1");
    }
    const QList<TObjetoFr3>& objetos = documento.Modelo().Paginas()[0].Bandas[0].Objetos;
    EXPECT_EQ(objetos[0].DataField, "nome");
    EXPECT_EQ(objetos[1].DataField, "codigo");
    EXPECT_EQ(objetos[2].DataField, "codigo");
    // Bound barcodes still carry a text of their own, unlike what the name alone would suggest.
    EXPECT_FALSE(objetos[1].Texto.isEmpty());  // what the designer shows unbound
    ASSERT_EQ(documento.AdicionarCampo(Memo, "observação", 0, 0, {5, 30}), "Memo2");
    // Non-ASCII field names are accepted and written as they are.
    EXPECT_EQ(documento.Atributo("Memo2", "Text"), "[frxDBDataset1.\"observação\"]");

    // Refused: types that take no field, field names no job can give, bands that do not exist.
    const QByteArray antes = documento.Salvar();
    // Pictures and lines take no field.
    EXPECT_EQ(documento.AdicionarCampo(Figura, "nome", 0, 0, {0, 0}), "");
    EXPECT_EQ(documento.AdicionarCampo(Linha, "nome", 0, 0, {0, 0}), "");
    EXPECT_EQ(documento.AdicionarCampo(Memo, "", 0, 0, {0, 0}), "");
    // Names with quotes, brackets, blanks or line breaks could break out of the [dataset."field"]
    // reference, so they are refused.
    EXPECT_EQ(documento.AdicionarCampo(Memo, "a\"]+[b", 0, 0, {0, 0}), "");
    EXPECT_EQ(documento.AdicionarCampo(Memo, "dois campos", 0, 0, {0, 0}), "");
    EXPECT_EQ(documento.AdicionarCampo(Memo, "nome\n", 0, 0, {0, 0}), "");
    EXPECT_EQ(documento.AdicionarCampo(Memo, "nome", 0, 1, {0, 0}), "");
    EXPECT_EQ(documento.Adicionar(Memo, 1, 0, {0, 0, 10, 10}), "");
    EXPECT_EQ(documento.Adicionar(Memo, 0, -1, {0, 0, 10, 10}), "");
    EXPECT_EQ(documento.Adicionar(Memo, 0, 0, {qQNaN(), 0, 10, 10}), "");
    // None of the refused calls changed a byte of the saved template.
    EXPECT_EQ(documento.Salvar(), antes);
}

// Areas snap to the grid, then stay inside the 100 x 50 mm band.
TEST_F(DocumentoEditorTest, AreasNaGradeEDentroDaBanda) {
    const struct {
        double grade;
        QRectF pedida, esperada;
    } casos[] = {
        {1, {10.4, 5.6, 30.2, 4.7}, {10, 6, 30, 5}},
        {0, {10.4, 5.6, 30.2, 4.7}, {10.4, 5.6, 30.2, 4.7}},
        {2.5, {10.4, 5.6, 30.2, 4.7}, {10, 5, 30, 5}},
        {1, {10, 10, 0.3, 0}, {10, 10, 1, 0}},    // a length is kept, a line's zero too
        {1, {90, 45, 30, 10}, {70, 40, 30, 10}},  // pushed back inside
        {1, {50, 10, -20, 5}, {30, 10, 20, 5}},   // drawn leftwards
        {1, {-5, -5, 500, 80}, {0, 0, 100, 50}},  // no larger than the band
        {0, {1e300, 1e300, 1e300, 1e300}, {0, 0, 100, 50}},
    };
    for (const auto& caso : casos) {
        documento.DefinirGrade(caso.grade);
        const QString nome = documento.Adicionar(Memo, 0, 0, caso.pedida);
        ASSERT_FALSE(nome.isEmpty());
        EXPECT_PRED2(Proximos, documento.AreaMm(nome), caso.esperada);
        // Moving to a dummy area first makes sure `DefinirArea` applies the same snapping and
        // clamping as `Adicionar`, rather than keeping an unchanged area.
        ASSERT_TRUE(documento.DefinirArea(nome, {1, 1, 1, 1}));
        ASSERT_TRUE(documento.DefinirArea(nome, caso.pedida));
        EXPECT_PRED2(Proximos, documento.AreaMm(nome), caso.esperada);
    }
    // The typed view follows, in pixels.
    const TObjetoFr3& primeiro = documento.Modelo().Paginas()[0].Bandas[0].Objetos[0];
    // The first case's x of 10 mm is stored in the typed model in pixels.
    EXPECT_NEAR(primeiro.Area.x(), 10 * ValoresFr3::PixelsPorMm, 1e-4);
}

TEST_F(DocumentoEditorTest, MoverAjustaAPosicaoEMantemOTamanho) {
    // Adding with the grid off keeps the off-grid 10.3, which the first move then snaps.
    documento.DefinirGrade(0);
    const QString nome = documento.Adicionar(Memo, 0, 0, {10.3, 10.3, 20.5, 5});
    documento.DefinirGrade(1);
    const struct {
        QPointF deslocamento;
        QRectF esperada;
    } passos[] = {
        {{-0.2, -0.2}, {10, 10, 20.5, 5}},  // onto the grid
        {{0.4, 0.4}, {10, 10, 20.5, 5}},    // too little to leave it
        {{5.6, -2}, {16, 8, 20.5, 5}},
        {{200, 200}, {79.5, 45, 20.5, 5}},  // stops at the band's edge
        {{-500, -500}, {0, 0, 20.5, 5}},
    };
    for (const auto& passo : passos) {
        EXPECT_TRUE(documento.Mover(nome, passo.deslocamento));
        EXPECT_PRED2(Proximos, documento.AreaMm(nome), passo.esperada);
    }
    // The second move changed nothing and left no step behind.
    EXPECT_EQ(PassosDesfazer(documento), 5);
    EXPECT_FALSE(documento.Mover("Nenhum", {1, 1}));
    // A non-finite offset is refused.
    EXPECT_FALSE(documento.Mover(nome, {qInf(), 0}));
    // Bands and pages are not objects to move.
    EXPECT_FALSE(documento.Mover("MasterData1", {1, 1}));
    EXPECT_FALSE(documento.Mover("Page1", {1, 1}));
}

// Numbers keep the template's separator; untouched coordinates keep their spelling.
TEST_F(DocumentoEditorTest, CoordenadasNaGrafiaDoModelo) {
    ASSERT_TRUE(documento.Adicionar(Memo, 0, 0, {5, 3, 50, 5}) == "Memo1");
    // Left is 5 mm written in pixels with the comma decimal separator of a new document, and Top
    // is 3 mm in the same form.
    EXPECT_EQ(documento.Atributo("Memo1", "Left"), "18,8976378");
    EXPECT_EQ(documento.Atributo("Memo1", "Top"), "11,33858268");
    EXPECT_EQ(documento.Atributo("Memo1", "Width"), "188,97637795");
    EXPECT_EQ(documento.Atributo("MasterData1", "Height"), "188,97637795");

    // Rewrites the sample template's coordinates from comma to point decimals, so the separator
    // kept after an edit can be told apart.
    const QByteArray comPonto =
        QString::fromUtf8(LerModeloTeste(QStringLiteral("etiqueta_100x50.fr3")))
            .replace(
                QRegularExpression(QStringLiteral(R"x((Left|Top|Width|Height)="(\d+),(\d+)")x")),
                QStringLiteral(R"x(\1="\2.\3")x"))
            .toUtf8();
    ASSERT_EQ(documento.Abrir(comPonto), "");
    ASSERT_TRUE(documento.Mover("memNome", {1, 0}));
    // Moving 1 mm adds 3.7795… pixels: 18.8976378 → 22.67716535, written with the template's
    // point.
    EXPECT_EQ(documento.Atributo("memNome", "Left"), "22.67716535");
    EXPECT_EQ(documento.Atributo("memNome", "Top"), "11.33858268");
    // Only coordinates that changed are rewritten. Width keeps its original spelling.
    EXPECT_EQ(documento.Atributo("memNome", "Width"), "340.15748031");  // not rewritten
}

TEST_F(DocumentoEditorTest, AtributosNomesEValoresValidados) {
    ASSERT_EQ(documento.Adicionar(Memo, 0, 0, {5, 5, 20, 5}), "Memo1");
    ASSERT_EQ(documento.Adicionar(Memo, 0, 0, {5, 15, 20, 5}), "Memo2");
    // The text mixes XML-special characters, CRLF and non-ASCII, so escaping must round-trip
    // exactly.
    const QString texto = QStringLiteral("<a & \"b\">\r\nç 'c'");
    EXPECT_TRUE(documento.DefinirAtributos(
        "Memo1", {{"Text", texto}, {"Font.Name", "Courier New"}, {"Futuro.Novo", "1"}}));
    EXPECT_EQ(documento.Atributo("Memo1", "Text"), texto);
    EXPECT_EQ(documento.Modelo().Paginas()[0].Bandas[0].Objetos[0].Texto, texto);
    EXPECT_EQ(documento.Modelo().Paginas()[0].Bandas[0].Objetos[0].Fonte.Nome, "Courier New");
    TDocumentoEditor relido;
    ASSERT_EQ(relido.Abrir(documento.Salvar()), "");
    EXPECT_EQ(relido.Atributo("Memo1", "Text"), texto);
    EXPECT_EQ(relido.Atributo("Memo1", "Futuro.Novo"), "1");

    // An empty value deletes the attribute rather than writing it empty.
    EXPECT_TRUE(documento.DefinirAtributo("Memo1", "Futuro.Novo", ""));  // removes it
    EXPECT_FALSE(documento.Salvar().contains("Futuro.Novo"));
    EXPECT_TRUE(documento.DefinirAtributo("Memo1", "Name", "memTitulo"));
    EXPECT_EQ(documento.Localizar("memTitulo").Objeto, 0);
    EXPECT_EQ(documento.Atributo("Page1", "PaperWidth"), "100");
    // Page attributes update the typed page size too.
    EXPECT_TRUE(documento.DefinirAtributo("Page1", "PaperWidth", "120"));
    EXPECT_EQ(documento.Modelo().Paginas()[0].LarguraMm, 120);

    // Each refused as a whole, the document untouched and no step added.
    const QByteArray antes = documento.Salvar();
    // The steps available before the refused calls, to check later that none was added.
    const int passos = PassosDesfazer(documento);
    const struct {
        const char* nome;
        QList<std::pair<QString, QString>> valores;
    } recusados[] = {
        {"Nenhum", {{"Text", "x"}}},
        {"Memo2", {{"Text", "x"}, {"", "x"}}},
        {"Memo2", {{"Text", "x"}, {"1a", "x"}}},
        {"Memo2", {{"Text", "x"}, {"a b", "x"}}},
        {"Memo2", {{"Text", "x"}, {"a\n", "x"}}},
        {"Memo2", {{"Text", "x"}, {"a\"=\"", "x"}}},
        {"Memo2", {{"Text", QString(QChar(0)) + "x"}}},
        {"Memo2", {{"Name", "MEMTITULO"}}},  // names are one without regard to case
        {"Memo2", {{"Name", "Page1"}}},
        {"Memo2", {{"Name", "dois nomes"}}},
        {"Memo2", {{"Name", "Memo9\n"}}},
        {"Memo2", {{"Name", ""}}},
        {"Page1", {{"PaperWidth", "5000"}}},  // the engine would refuse the template
        {"Page1", {{"PaperHeight", "-1"}}},
    };
    for (const auto& caso : recusados) {
        EXPECT_FALSE(documento.DefinirAtributos(caso.nome, caso.valores))
            << caso.valores.last().first.toStdString();
        EXPECT_EQ(documento.Salvar(), antes);
    }
    // Removing the only page is refused.
    EXPECT_FALSE(documento.Remover("Page1"));  // the only page
    EXPECT_FALSE(documento.Remover("Nenhum"));
    EXPECT_EQ(documento.Salvar(), antes);
    EXPECT_EQ(PassosDesfazer(documento), passos);
    EXPECT_EQ(documento.Modelo().Paginas()[0].Bandas[0].Objetos.size(), 2);
}

// Each sequence runs from the same three edits; the document must match the state named.
TEST_F(DocumentoEditorTest, DesfazerERefazerEmSequencias) {
    QList<QByteArray> estados = {documento.Salvar()};
    ASSERT_EQ(documento.AdicionarCampo(Memo, "nome", 0, 0, {5, 5}), "Memo1");
    estados.append(documento.Salvar());
    ASSERT_TRUE(documento.Mover("Memo1", {10, 10}));
    estados.append(documento.Salvar());
    ASSERT_TRUE(documento.Remover("Memo1"));
    estados.append(documento.Salvar());
    const QByteArray aposEditar = documento.Salvar();

    // In each case a row's actions start from the three edits. `estado` indexes `estados` (0 is
    // empty, 1 after add, 2 after move, 3 after remove) and -1 means the bytes after the new edit.
    enum TAcao { D, R, E };  // undo, redo, a new edit
    const struct {
        QList<TAcao> acoes;
        int estado;  // -1: the new edit's
        bool podeDesfazer, podeRefazer, modificado;
    } casos[] = {
        {{D}, 2, true, true, true},
        {{D, D, D}, 0, false, true, false},
        {{D, D, D, D}, 0, false, true, false},  // one too many: refused
        {{D, D, R}, 2, true, true, true},
        {{D, D, D, R, R, R, R}, 3, true, false, true},
        {{D, D, E}, -1, true, false, true},  // a new edit drops what could be redone
        {{D, D, E, R}, -1, true, false, true},
        {{D, D, E, D}, 1, true, true, true},
    };
    for (const auto& caso : casos) {
        // Reopening resets the history and marks the document saved, which is why state 0 reads
        // unmodified.
        ASSERT_EQ(documento.Abrir(estados[0]), "");
        EXPECT_FALSE(documento.Modificado());
        ASSERT_FALSE(documento.AdicionarCampo(Memo, "nome", 0, 0, {5, 5}).isEmpty());
        ASSERT_TRUE(documento.Mover("Memo1", {10, 10}));
        ASSERT_TRUE(documento.Remover("Memo1"));
        // Every case starts from identical bytes.
        ASSERT_EQ(documento.Salvar(), aposEditar);
        QByteArray novo;
        for (const TAcao acao : caso.acoes) {
            if (acao == D) {
                documento.Desfazer();
            } else if (acao == R) {
                documento.Refazer();
            } else {
                ASSERT_FALSE(documento.Adicionar(Forma, 0, 0, {1, 1, 5, 5}).isEmpty());
                novo = documento.Salvar();
            }
        }
        SCOPED_TRACE(testing::Message() << "caso que termina no estado " << caso.estado);
        EXPECT_EQ(documento.Salvar(), caso.estado < 0 ? novo : estados[caso.estado]);
        EXPECT_EQ(documento.PodeDesfazer(), caso.podeDesfazer);
        EXPECT_EQ(documento.PodeRefazer(), caso.podeRefazer);
        EXPECT_EQ(documento.Modificado(), caso.modificado);
        // The typed view is the one of the restored tree.
        TModeloFr3 relido;
        ASSERT_EQ(relido.Carregar(documento.Salvar()), "");
        EXPECT_EQ(documento.Modelo().Paginas()[0].Bandas[0].Objetos.size(),
                  relido.Paginas()[0].Bandas[0].Objetos.size());
    }
}

TEST_F(DocumentoEditorTest, SalvoEModificado) {
    ASSERT_FALSE(documento.Adicionar(Memo, 0, 0, {1, 1, 5, 5}).isEmpty());
    // `MarcarSalvo` sets the clean point. `Modificado` compares against it, so stepping back past
    // it counts as modified again.
    documento.MarcarSalvo();
    EXPECT_FALSE(documento.Modificado());
    ASSERT_TRUE(documento.Mover("Memo1", {1, 0}));
    EXPECT_TRUE(documento.Modificado());
    ASSERT_TRUE(documento.Desfazer());
    EXPECT_FALSE(documento.Modificado());
    ASSERT_TRUE(documento.Desfazer());
    EXPECT_TRUE(documento.Modificado());
    ASSERT_TRUE(documento.Refazer());
    EXPECT_FALSE(documento.Modificado());
    // An edit that changes nothing is no edit.
    ASSERT_TRUE(documento.DefinirAtributo("Memo1", "Font.Name", "Arial"));
    EXPECT_FALSE(documento.Modificado());
}

TEST_F(DocumentoEditorTest, DesfazerLimitadoEmPassosEBytes) {
    ASSERT_FALSE(documento.Adicionar(Memo, 0, 0, {1, 1, 5, 5}).isEmpty());
    for (int i = 0; i < THistoricoEdicao::PassosMaximos + 20; ++i) {
        // Alternating -1/+1 mm keeps each move a real change between x 0 and 1, so each records a
        // step until the history caps at `PassosMaximos`.
        ASSERT_TRUE(documento.Mover("Memo1", {i % 2 ? 1.0 : -1.0, 0}));
    }
    EXPECT_EQ(PassosDesfazer(documento), THistoricoEdicao::PassosMaximos);

    // A template of 9 MiB keeps seven steps within 64 MiB, and never less than one.
    const qsizetype grande = 9 * 1024 * 1024;
    // Each snapshot from here on is at least 9 MiB.
    ASSERT_TRUE(documento.DefinirAtributo("Page1", "TagStr", QString(grande, u'x')));
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(documento.Mover("Memo1", {i % 2 ? 1.0 : -1.0, 0}));
    }
    // 64 MiB / 9 MiB truncates to 7 steps.
    EXPECT_EQ(PassosDesfazer(documento), THistoricoEdicao::BytesMaximos / grande);
    THistoricoEdicao historico;
    const QByteArray enorme(THistoricoEdicao::BytesMaximos + 1, 'x');
    historico.Registrar(enorme);
    // A snapshot over the byte limit is still kept. Only one remains, so `Bytes` equals a single
    // copy.
    historico.Registrar(enorme);
    EXPECT_EQ(historico.Bytes(), enorme.size());
    // Undo works once, then only redo is left, and the byte count is unchanged.
    ASSERT_TRUE(historico.Desfazer(enorme).has_value());
    EXPECT_TRUE(historico.PodeRefazer());
    EXPECT_FALSE(historico.PodeDesfazer());
    EXPECT_EQ(historico.Bytes(), enorme.size());
}

}  // namespace
