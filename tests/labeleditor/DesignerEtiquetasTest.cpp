// The designer window driven as a person would: palette, mouse, keys, the field list, the property
// panel, saving and closing. Offscreen, with the real document and label engine.
#include "AmbienteGui.h"
#include "ApoioDesigner.h"
#include "FakeOperador.h"
#include "labels/editor/DesignerEtiquetas.h"
#include "labels/editor/ListaCampos.h"
#include "labels/editor/PainelPropriedades.h"
#include "labels/editor/PreviaEtiqueta.h"
#include "labels/editor/TelaDesenho.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

// Readable values in failures.
inline void PrintTo(const QString& texto, std::ostream* saida) {
    *saida << '"' << texto.toStdString() << '"';
}

// Prints a rectangle as (x, y wxh), so a failed Perto check shows both areas.
inline void PrintTo(const QRectF& r, std::ostream* saida) {
    *saida << '(' << r.x() << ", " << r.y() << ' ' << r.width() << 'x' << r.height() << ')';
}

namespace {

// True when position and size each differ by less than 0.01, which absorbs small floating-point
// differences from the conversions between millimetres and widget pixels.
bool Perto(const QRectF& a, const QRectF& b) {
    const double e = 0.01;
    return qAbs(a.x() - b.x()) < e && qAbs(a.y() - b.y()) < e && qAbs(a.width() - b.width()) < e &&
           qAbs(a.height() - b.height()) < e;
}

// Counts objects over every band of every page, so a placement, deletion or undo shows as a change
// of one.
int Objetos(const TDocumentoEditor& documento) {
    int total = 0;
    for (const TPaginaFr3& folha : documento.Modelo().Paginas()) {
        for (const TBandaFr3& banda : folha.Bandas) {
            total += static_cast<int>(banda.Objetos.size());
        }
    }
    return total;
}

class Designer : public testing::Test {
protected:
    // Each test gets its own temporary folder and window; the template path does not exist there,
    // so the window opens a label without objects, and saving goes to Salvo().
    void SetUp() override {
        GarantirAplicativoGui();
        ASSERT_TRUE(pasta.isValid());
        janela = std::make_unique<TfrmDesigner>(amostra, pasta.filePath(QStringLiteral("nada.fr3")),
                                                Salvo());
        janela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
        tela = janela->Tela();
    }

    QString Salvo() const { return pasta.filePath(QStringLiteral("nova_etiqueta.fr3")); }

    // Widget point of millimetres inside the first band.
    QPoint NaBanda(QPointF mm) const {
        // Adds mm to the top-left of band 0 in paper millimetres and converts the result to a
        // widget point, rounded to whole pixels.
        return tela->PontoDaPagina(tela->AreaBandaMm(0).topLeft() + mm).toPoint();
    }

    void Clicar(const char* acao) {
        // Finds the toolbar and the action by object name; widgetForAction gives null when the
        // action is not on that toolbar. The ASSERT only returns from this helper, so the calling
        // test carries on and fails at its own later checks.
        auto* barra = janela->findChild<QToolBar*>(QStringLiteral("tbrDesigner"));
        auto* botao =
            barra->widgetForAction(janela->findChild<QAction*>(QString::fromLatin1(acao)));
        ASSERT_NE(botao, nullptr) << acao;
        QTest::mouseClick(botao, Qt::LeftButton);
    }

    // Clicks the palette's memo tool, then the band at mm: a memo of the default size.
    QString ColocarMemo(QPointF mm) {
        // The placed memo stays selected, so its name is read from the selection; an empty name
        // means nothing was placed.
        Clicar("actTexto");
        QTest::mouseClick(tela, Qt::LeftButton, {}, NaBanda(mm));
        return tela->Selecionado();
    }

    QString SoltarCampo(const QString& campo) {
        TListaCampos* lista = janela->Campos();
        // Finds the field's row by its exact display text and builds the same MIME data the list
        // would drag, then sends drag-enter and drop straight to the canvas at 5, 30 mm in the
        // band, so no real drag loop runs; both events must be accepted.
        const QModelIndexList achados = lista->model()->match(
            lista->model()->index(0, 0), Qt::DisplayRole, campo, 1, Qt::MatchExactly);
        EXPECT_EQ(achados.size(), 1);
        std::unique_ptr<QMimeData> dados(lista->model()->mimeData(achados));
        const QPoint ponto = NaBanda({5, 30});
        QDragEnterEvent entrada(ponto, Qt::CopyAction, dados.get(), Qt::LeftButton, {});
        QApplication::sendEvent(tela, &entrada);
        EXPECT_TRUE(entrada.isAccepted());
        QDropEvent soltura(ponto, Qt::CopyAction, dados.get(), Qt::LeftButton, {});
        QApplication::sendEvent(tela, &soltura);
        EXPECT_TRUE(soltura.isAccepted());
        return tela->Selecionado();
    }

    const TObjetoFr3& Objeto(const QString& nome) const {
        // Localizar gives the page, band and object indices of the named object; the returned
        // reference points into the document's model, so callers fetch it again after each edit.
        const auto local = janela->Documento().Localizar(nome);
        return janela->Documento()
            .Modelo()
            .Paginas()[local.Pagina]
            .Bandas[local.Banda]
            .Objetos[local.Objeto];
    }

    // Members are destroyed in reverse order, so the window goes before the temporary folder it
    // saves into; amostra is set before SetUp hands it to the window.
    QTemporaryDir pasta;
    TDadosEtiqueta amostra = AmostraDesigner();
    std::unique_ptr<TfrmDesigner> janela;
    TTelaDesenho* tela = nullptr;
};

TEST_F(Designer, PaletteMouseAndKeysPlaceMoveResizeAndDelete) {
    TDocumentoEditor& documento = janela->Documento();
    // The steps below assume a 1 mm grid.
    ASSERT_EQ(tela->Paginas(), 1);
    ASSERT_EQ(documento.Grade(), 1);
    // Clicked at 10.3, 5.2, the memo snaps to 10, 5 with the default 40 by 6 size, and the tool
    // goes back to selecting.
    const QString nome = ColocarMemo({10.3, 5.2});
    ASSERT_FALSE(nome.isEmpty());
    EXPECT_EQ(tela->Ferramenta(), TTelaDesenho::TFerramenta::Selecionar);
    EXPECT_PRED2(Perto, documento.AreaMm(nome), QRectF(10, 5, 40, 6));
    EXPECT_TRUE(janela->isWindowModified());

    // Off the grid by a fine step, then a plain arrow lands on the grid again.
    QTest::keyClick(tela, Qt::Key_Right, Qt::ControlModifier);
    // Ctrl+Right moved it 0.1 mm, to 10.1; the plain Right below then goes to the next grid line,
    // 11, not 11.1.
    EXPECT_NEAR(documento.AreaMm(nome).x(), 10.1, 0.01);
    QTest::keyClick(tela, Qt::Key_Right);
    EXPECT_NEAR(documento.AreaMm(nome).x(), 11, 0.01);
    // Down moves it to y 6; Shift+Down grows the height from 6 to 7.
    QTest::keyClick(tela, Qt::Key_Down);
    QTest::keyClick(tela, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_PRED2(Perto, documento.AreaMm(nome), QRectF(11, 6, 40, 7));

    // The bottom-right handle, dragged 5.4 mm right and 2 mm down, snaps to whole millimetres.
    const QRectF area = tela->AreaObjetoMm(nome);
    // The area before the drag is 11, 6, 40 by 7 in the band; the canvas's own areas are in paper
    // millimetres, so the band offset is added to the expected status text.
    const QPoint alca = tela->PontoDaPagina(area.bottomRight()).toPoint();
    QTest::mousePress(tela, Qt::LeftButton, {}, alca);
    QTest::mouseMove(tela, tela->PontoDaPagina(area.bottomRight() + QPointF(2, 1)).toPoint());
    // While dragging, the area it would give, relative to the paper.
    const QPointF banda = tela->AreaBandaMm(0).topLeft();
    // Mid-drag at 2, 1 mm past the corner, the label shows the would-be size 42 by 8 in Brazilian
    // format with a decimal comma; X and Y are the memo's corner on the paper.
    EXPECT_EQ(
        janela->findChild<QLabel*>(QStringLiteral("lblPosicao"))->text(),
        QStringLiteral("X %1  Y %2  L 42,0  A 8,0 mm")
            .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(banda.x() + 11, 'f', 1),
                 QLocale(QLocale::Portuguese, QLocale::Brazil).toString(banda.y() + 6, 'f', 1)));
    QTest::mouseRelease(tela, Qt::LeftButton, {},
                        tela->PontoDaPagina(area.bottomRight() + QPointF(5.4, 2)).toPoint());
    // Released at 5.4, 2 past the corner: width 40 + 5.4 = 45.4 snaps to 45, and height 7 + 2 = 9.
    EXPECT_PRED2(Perto, documento.AreaMm(nome), QRectF(11, 6, 45, 9));

    // Dragged by its middle 7 mm to the right.
    const QPointF meio = tela->AreaObjetoMm(nome).center();
    QTest::mousePress(tela, Qt::LeftButton, {}, tela->PontoDaPagina(meio).toPoint());
    QTest::mouseMove(tela, tela->PontoDaPagina(meio + QPointF(3, 0)).toPoint());
    QTest::mouseRelease(tela, Qt::LeftButton, {},
                        tela->PontoDaPagina(meio + QPointF(7, 0)).toPoint());
    // Only the release point counts: x 11 + 7 = 18, size unchanged.
    EXPECT_PRED2(Perto, documento.AreaMm(nome), QRectF(18, 6, 45, 9));

    // A click on empty paper clears the selection; a click on the memo picks it again.
    QTest::mouseClick(tela, Qt::LeftButton, {}, NaBanda({90, 45}));
    EXPECT_TRUE(tela->Selecionado().isEmpty());
    QTest::mouseClick(tela, Qt::LeftButton, {},
                      tela->PontoDaPagina(meio + QPointF(7, 0)).toPoint());
    EXPECT_EQ(tela->Selecionado(), nome);

    QTest::keyClick(tela, Qt::Key_Delete);
    EXPECT_EQ(Objetos(documento), 0);
    EXPECT_TRUE(tela->Selecionado().isEmpty());
    // Ctrl+Z is sent to the window rather than the canvas and brings the deleted memo back.
    QTest::keyClick(janela.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Objetos(documento), 1);
}

TEST_F(Designer, ZoomAtTrueSizeWithTheWheelAndToFit) {
    Clicar("actZoomReal");
    ASSERT_EQ(tela->Zoom(), 1);
    // At 100 % an inch of the label is an inch of the screen.
    EXPECT_NEAR(tela->PontoDaPagina({25.4, 25.4}).x() - tela->PontoDaPagina({0, 0}).x(),
                tela->logicalDpiX(), 0.01);
    EXPECT_NEAR(tela->PontoDaPagina({25.4, 25.4}).y() - tela->PontoDaPagina({0, 0}).y(),
                tela->logicalDpiY(), 0.01);
    const auto roda = [&](Qt::KeyboardModifiers teclas) {
        const QPointF ponto = NaBanda({10, 10});
        QWheelEvent evento(ponto, tela->mapToGlobal(ponto), {}, {0, 120}, Qt::NoButton, teclas,
                           Qt::NoScrollPhase, false);
        QApplication::sendEvent(tela, &evento);
    };
    // One notch, 120 in angle delta, over the band: without Ctrl the zoom stays 1; with Ctrl it
    // goes to 1.25, shown as 125%, and one zoom-out step brings it back to 1.
    roda(Qt::NoModifier);
    EXPECT_EQ(tela->Zoom(), 1);
    roda(Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(tela->Zoom(), 1.25);
    EXPECT_EQ(janela->findChild<QLabel*>(QStringLiteral("lblZoom"))->text(),
              QStringLiteral("125%"));
    Clicar("actZoomMenos");
    EXPECT_DOUBLE_EQ(tela->Zoom(), 1);

    // Fitted, the whole drawing shows without scrolling, and fills one side.
    Clicar("actAjustar");
    // Fitted, the canvas is no larger than the scroll area's viewport in either direction and
    // within 4 pixels of it in at least one.
    auto* rolagem = janela->findChild<QAbstractScrollArea*>(QStringLiteral("sbxPagina"));
    const QSize espaco = rolagem->viewport()->size();
    EXPECT_LE(tela->width(), espaco.width());
    EXPECT_LE(tela->height(), espaco.height());
    EXPECT_TRUE(tela->width() > espaco.width() - 4 || tela->height() > espaco.height() - 4);
}

TEST_F(Designer, DraggedRectanglePlacesEachKindOfObject) {
    const std::pair<const char*, TTipoObjetoFr3> casos[] = {
        {"actTexto", TTipoObjetoFr3::Memo},
        {"actCodigoBarras", TTipoObjetoFr3::CodigoBarras},
        {"actCodigo2D", TTipoObjetoFr3::CodigoBarras2D},
        {"actFigura", TTipoObjetoFr3::Figura},
        {"actLinha", TTipoObjetoFr3::Linha},
        {"actForma", TTipoObjetoFr3::Forma},
    };
    // Each kind is dragged from x, 4 to x + 12, 20 in the band, giving x, 4, 12 by 16; the move in
    // between does not set the size. x steps by 15 so the six areas do not overlap: 2, 17, 32, 47,
    // 62, 77.
    double x = 2;
    for (const auto& [acao, tipo] : casos) {
        // The tool goes back to selecting after each placement, so it is chosen again on every
        // pass.
        Clicar(acao);
        QTest::mousePress(tela, Qt::LeftButton, {}, NaBanda({x, 4}));
        QTest::mouseMove(tela, NaBanda({x + 5, 10}));
        QTest::mouseRelease(tela, Qt::LeftButton, {}, NaBanda({x + 12, 20}));
        const QString nome = tela->Selecionado();
        ASSERT_FALSE(nome.isEmpty()) << acao;
        EXPECT_EQ(Objeto(nome).Tipo, tipo) << acao;
        EXPECT_PRED2(Perto, janela->Documento().AreaMm(nome), QRectF(x, 4, 12, 16)) << acao;
        x += 15;
    }
    // Outside every band nothing is placed.
    Clicar("actTexto");
    // -5, -5 in paper millimetres lies above and left of the paper, outside every band, so the
    // count stays at the six placed above.
    QTest::mouseClick(tela, Qt::LeftButton, {}, tela->PontoDaPagina({-5, -5}).toPoint());
    EXPECT_EQ(Objetos(janela->Documento()), 6);
}

TEST_F(Designer, DroppedFieldIsBoundAndPreviewShowsTheFirstRecord) {
    TDocumentoEditor& documento = janela->Documento();
    // With no tool chosen, the dropped field becomes a memo whose text is the dataset-qualified
    // reference.
    const QString memo = SoltarCampo(QStringLiteral("nome"));
    ASSERT_FALSE(memo.isEmpty());
    EXPECT_EQ(Objeto(memo).Tipo, TTipoObjetoFr3::Memo);
    EXPECT_EQ(Objeto(memo).Texto, QStringLiteral("[frxDBDataset1.\"nome\"]"));

    // The preview is the engine's drawing of the memo with the first record's value in it.
    TPreviaEtiqueta* previa = janela->Previa();
    // The preview is pending right after the edit; QTRY_VERIFY runs the event loop until it
    // finishes or times out.
    ASSERT_TRUE(previa->Pendente());
    QTRY_VERIFY(!previa->Pendente());
    EXPECT_TRUE(previa->Erro().isEmpty()) << previa->Erro().toStdString();
    const QImage mostrada = previa->Imagem();
    ASSERT_FALSE(mostrada.isNull());
    // The same memo with the value as a fixed text draws the same picture; without it, another.
    const auto texto = [&](const QString& valor) {
        return documento.DefinirAtributos(
            memo, {{QStringLiteral("Text"), valor}, {QStringLiteral("DataField"), QString()}});
    };
    ASSERT_TRUE(texto(QStringLiteral("MARIA APARECIDA SOUZA")));
    // A separate engine report built from the saved document and the same sample; an empty string
    // from CarregarModelo and Preparar means success.
    TRelatorioEtiquetas literal;
    ASSERT_EQ(literal.CarregarModelo(documento.Salvar()), QString());
    literal.VincularDados(amostra);
    ASSERT_EQ(literal.Preparar(), QString());
    // The preview's resolution from its dots per metre: 3780 dots per metre times 0.0254 metres
    // per inch gives 96 dpi, and the report renders at the same value so the pixels can be
    // compared.
    const int dpi = qRound(mostrada.dotsPerMeterX() * 0.0254);
    EXPECT_EQ(mostrada, literal.Imagem(0, dpi));
    ASSERT_TRUE(texto(QString()));
    // With empty text the picture differs, so the equal picture above came from the field's value;
    // these two results are not checked.
    literal.CarregarModelo(documento.Salvar());
    literal.Preparar();
    EXPECT_NE(mostrada, literal.Imagem(0, dpi));

    // With a code tool chosen the field becomes a code bound by DataField.
    const std::pair<const char*, TTipoObjetoFr3> codigos[] = {
        {"actCodigoBarras", TTipoObjetoFr3::CodigoBarras},
        {"actCodigo2D", TTipoObjetoFr3::CodigoBarras2D}};
    // The code tool active when the field is dropped decides the object's type; the binding is by
    // DataField and the default dataset name rather than by text.
    for (const auto& [acao, tipo] : codigos) {
        Clicar(acao);
        const QString codigo = SoltarCampo(QStringLiteral("codigo"));
        ASSERT_FALSE(codigo.isEmpty()) << acao;
        EXPECT_EQ(Objeto(codigo).Tipo, tipo);
        EXPECT_EQ(Objeto(codigo).DataField, QStringLiteral("codigo"));
        EXPECT_EQ(Objeto(codigo).DataSetName, TDocumentoEditor::DataSetPadrao);
    }
}

TEST_F(Designer, PropertyPanelEditsAreUndoneAndRedoneOneByOne) {
    TDocumentoEditor& documento = janela->Documento();
    const QString nome = ColocarMemo({4, 4});
    auto* panel = janela->Painel();
    auto* alinhamento = panel->findChild<QComboBox*>(QStringLiteral("cmbAlinhamentoH"));
    auto* negrito = panel->findChild<QToolButton*>(QStringLiteral("btnNegrito"));
    auto* largura = panel->findChild<QDoubleSpinBox*>(QStringLiteral("edtLargura"));
    auto* moldura = panel->findChild<QCheckBox*>(QStringLiteral("chkMolduraBase"));
    auto* desfazer = janela->findChild<QAction*>(QStringLiteral("actDesfazer"));
    auto* refazer = janela->findChild<QAction*>(QStringLiteral("actRefazer"));
    // Each panel edit below is its own undo step: alignment, bold, width, bottom frame.
    ASSERT_TRUE(alinhamento && negrito && largura && moldura);

    alinhamento->setFocus();
    // Down on the focused combo picks the next item, which is expected to be the centred
    // alignment.
    QTest::keyClick(alinhamento, Qt::Key_Down);
    EXPECT_EQ(documento.Atributo(nome, QStringLiteral("HAlign")), QStringLiteral("haCenter"));
    QTest::mouseClick(negrito, Qt::LeftButton);
    EXPECT_TRUE(Objeto(nome).Fonte.Negrito);
    // Arial is not installed here; the template keeps asking for it.
    EXPECT_EQ(Objeto(nome).Fonte.Nome, QStringLiteral("Arial"));
    // A typed size is kept exactly, off the grid.
    largura->setValue(33.3);
    // A value set on the spin box is kept as is, 33.3, while mouse and arrow moves snap to the
    // grid.
    EXPECT_NEAR(documento.AreaMm(nome).width(), 33.3, 0.01);
    QTest::mouseClick(moldura, Qt::LeftButton);
    EXPECT_EQ(Objeto(nome).Moldura.Lados, int(TMolduraFr3::Base));
    // Redo stays disabled until something is undone.
    EXPECT_FALSE(refazer->isEnabled());

    // The first undo removes the frame and the checkbox follows; the second restores width 40 and
    // the spin box follows, while bold and alignment stay.
    QTest::keyClick(janela.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Objeto(nome).Moldura.Lados, 0);
    EXPECT_FALSE(moldura->isChecked());
    QTest::keyClick(janela.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(documento.AreaMm(nome).width(), 40, 0.01);
    EXPECT_NEAR(largura->value(), 40, 0.01);
    EXPECT_TRUE(refazer->isEnabled());
    // Ctrl+Y redoes only the width; bold and centring were never undone.
    QTest::keyClick(janela.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_NEAR(documento.AreaMm(nome).width(), 33.3, 0.01);
    EXPECT_TRUE(Objeto(nome).Fonte.Negrito);
    EXPECT_EQ(documento.Atributo(nome, QStringLiteral("HAlign")), QStringLiteral("haCenter"));

    // Back to the empty label, the placing of the memo undone last.
    while (desfazer->isEnabled()) {
        desfazer->trigger();
    }
    EXPECT_EQ(Objetos(documento), 0);
}

TEST_F(Designer, BarcodeTypeAndTextComeFromThePanel) {
    TDocumentoEditor& documento = janela->Documento();
    Clicar("actCodigoBarras");
    QTest::mouseClick(tela, Qt::LeftButton, {}, NaBanda({4, 4}));
    const QString codigo = tela->Selecionado();
    auto* tipo = janela->Painel()->findChild<QComboBox*>(QStringLiteral("cmbTipoBarra"));
    // The combo shows descriptions, while the document stores the engine's type name, here
    // bcCodeEAN13.
    const int ean = tipo->findText(QStringLiteral("EAN-13"));
    ASSERT_GE(ean, 0);
    tipo->setCurrentIndex(ean);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
    // emitted here to act as a person would.
    Q_EMIT tipo->activated(ean);
    EXPECT_EQ(documento.Atributo(codigo, QStringLiteral("BarType")), QStringLiteral("bcCodeEAN13"));
    auto* campo = janela->Painel()->findChild<QComboBox*>(QStringLiteral("cmbCampo"));
    // The field combo's item data is the field name; findData gives -1 when it is missing, and the
    // check below then fails.
    const int indice = campo->findData(QStringLiteral("codigo"));
    campo->setCurrentIndex(indice);
    Q_EMIT campo->activated(indice);
    EXPECT_EQ(Objeto(codigo).DataField, QStringLiteral("codigo"));

    const QString memo = ColocarMemo({4, 30});
    auto* texto = janela->Painel()->findChild<QWidget*>(QStringLiteral("edtTexto"));
    texto->setFocus();
    QTest::keyClicks(texto, QStringLiteral("Selo [frxDBDataset1.\"selo\"]"));
    // The typed text reaches the document on Ctrl+Return.
    QTest::keyClick(texto, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Objeto(memo).Texto, QStringLiteral("Selo [frxDBDataset1.\"selo\"]"));
}

TEST_F(Designer, PictureFileIsStoredInTheTemplate) {
    Clicar("actFigura");
    QTest::mouseClick(tela, Qt::LeftButton, {}, NaBanda({4, 4}));
    const QString nome = tela->Selecionado();
    ASSERT_EQ(Objeto(nome).Tipo, TTipoObjetoFr3::Figura);
    // A 40 by 20 transparent picture with one red pixel, and a file with a .png name holding plain
    // text, so the name alone does not make a picture.
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    logo.setPixelColor(5, 5, Qt::red);
    const QString png = pasta.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(png));
    const QString texto = pasta.filePath(QStringLiteral("nao-e-figura.png"));
    QFile falso(texto);
    ASSERT_TRUE(falso.open(QIODevice::WriteOnly));
    falso.write("texto");
    falso.close();

    // FakeOperador collects the messages the window shows in mostrados; the file chooser is
    // replaced by a function returning a fixed path.
    FakeOperador operador;
    auto* painel = janela->Painel();
    auto* botao = painel->findChild<QPushButton*>(QStringLiteral("btnFigura"));
    painel->EscolherArquivoFigura = [&] { return texto; };
    QTest::mouseClick(botao, Qt::LeftButton);
    // The text file gives one message and leaves the picture empty.
    EXPECT_EQ(operador.mostrados.size(), 1);
    EXPECT_TRUE(Objeto(nome).Figura.isNull());

    painel->EscolherArquivoFigura = [&] { return png; };
    QTest::mouseClick(botao, Qt::LeftButton);
    // What the engine reads back: the picture, transparency on white.
    const QImage lida = Objeto(nome).Figura;
    ASSERT_EQ(lida.size(), QSize(40, 20));
    EXPECT_EQ(lida.pixelColor(5, 5), QColor(Qt::red));
    // Transparent pixels read back as white while the red pixel stays red; undo then clears the
    // picture.
    EXPECT_EQ(lida.pixelColor(0, 0), QColor(Qt::white));
    QTest::keyClick(janela.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Objeto(nome).Figura.isNull());
}

TEST_F(Designer, SaveWritesTheGivenFileAndTitleLosesItsMark) {
    ColocarMemo({4, 4});
    // The title names the save file; the modified mark is set by the placement and cleared by
    // Ctrl+S, and the file's bytes equal what Salvar produces.
    EXPECT_TRUE(janela->windowTitle().contains(QStringLiteral("nova_etiqueta.fr3")));
    EXPECT_TRUE(janela->isWindowModified());
    QTest::keyClick(janela.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(janela->isWindowModified());
    QFile arquivo(Salvo());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), janela->Documento().Salvar());

    // The saved file opens again in a new window with the memo in it.
    TfrmDesigner outra(amostra, Salvo(), Salvo());
    EXPECT_EQ(Objetos(outra.Documento()), 1);
    // Opening a saved file does not count as a change.
    EXPECT_FALSE(outra.isWindowModified());
}

TEST(DesignerSalvar, NeverWritesOverTheEmptyTemplate) {
    GarantirAplicativoGui();
    QTemporaryDir pasta;
    // Three destinations are tried: the empty template's own name, another name in the same
    // folder, and a symbolic link to it; each save fails with one message naming the empty
    // template, and the file keeps its bytes.
    const QString vazio = pasta.filePath(TfrmDesigner::ModeloVazio);
    {
        QFile arquivo(vazio);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("original");
    }
    ASSERT_TRUE(QFile::link(vazio, pasta.filePath(QStringLiteral("atalho.fr3"))));
    const TDadosEtiqueta amostra = AmostraDesigner();
    const QString destinos[] = {vazio, pasta.filePath(QStringLiteral("ETIQUETA_3X10_Vazia.FR3")),
                                pasta.filePath(QStringLiteral("atalho.fr3"))};
    for (const QString& destino : destinos) {
        // A new FakeOperador on each pass, so each window's messages are counted alone.
        FakeOperador operador;
        TfrmDesigner janela(amostra, pasta.filePath(QStringLiteral("nada.fr3")), destino);
        EXPECT_FALSE(janela.Salvar()) << destino.toStdString();
        ASSERT_EQ(operador.mostrados.size(), 1) << destino.toStdString();
        EXPECT_TRUE(operador.mostrados[0].contains(QStringLiteral("modelo vazio")));
    }
    QFile arquivo(vazio);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), QByteArray("original"));
}

TEST(DesignerAbrir, UnreadableTemplateIsReportedAndAnEmptyLabelOpens) {
    GarantirAplicativoGui();
    QTemporaryDir pasta;
    const QString quebrado = pasta.filePath(QStringLiteral("quebrado.fr3"));
    QFile arquivo(quebrado);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // Cut-off XML that cannot be read.
    arquivo.write("<TfrxReport><TfrxReportPage");
    arquivo.close();
    FakeOperador operador;
    const TDadosEtiqueta amostra = AmostraDesigner();
    TfrmDesigner janela(amostra, quebrado, pasta.filePath(QStringLiteral("nova.fr3")));
    // Opening reports one message starting with the model's error prefix, and the window still
    // shows one page with no unsaved change.
    ASSERT_EQ(operador.mostrados.size(), 1);
    EXPECT_TRUE(operador.mostrados[0].startsWith(TModeloFr3::PrefixoErro));
    EXPECT_EQ(janela.Tela()->Paginas(), 1);
    EXPECT_FALSE(janela.isWindowModified());
}

// A template the engine cannot lay out: the preview shows the engine's reason instead.
TEST(DesignerPrevia, ShowsWhyTheEngineCannotPrepare) {
    GarantirAplicativoGui();
    QTemporaryDir pasta;
    const QString modelo = pasta.filePath(QStringLiteral("uma_por_pagina.fr3"));
    QFile arquivo(modelo);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(R"(<TfrxReport><TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="50">
<TfrxMasterData Name="MasterData1" Height="40" Width="377" DataSetName="frxDBDataset1"
 StartNewPage="True"/></TfrxReportPage></TfrxReport>)");
    arquivo.close();
    TDadosEtiqueta amostra = AmostraDesigner();
    // The sample grows by 10001 records on a band with StartNewPage; the reason must name 10000
    // and the preview must keep no picture.
    for (int i = 0; i < 10001; ++i) {
        amostra.AcrescentarRegistro({QString::number(i)});
    }
    TfrmDesigner janela(amostra, modelo, pasta.filePath(QStringLiteral("nova.fr3")));
    janela.show();
    janela.Previa()->Atualizar();
    EXPECT_TRUE(janela.Previa()->Erro().contains(QStringLiteral("10000")))
        << janela.Previa()->Erro().toStdString();
    EXPECT_TRUE(janela.Previa()->Imagem().isNull());
}

TEST_F(Designer, ClosingWithChangesAsksFirst) {
    // Unchanged: closes without a question.
    int perguntas = 0;
    // The hook stands in for the question dialog; answering Cancel would keep the window open, so
    // its being hidden also shows that no question was asked.
    janela->PerguntarAoFechar = [&] {
        ++perguntas;
        return QMessageBox::Cancel;
    };
    janela->close();
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(perguntas, 0);

    struct Caso {
        QMessageBox::StandardButton resposta;
        bool fechada, gravado;
    };
    // Cancel keeps the window and writes nothing, Discard closes without writing, and Save closes
    // and writes Salvo().
    const Caso casos[] = {{QMessageBox::Cancel, false, false},
                          {QMessageBox::Discard, true, false},
                          {QMessageBox::Save, true, true}};
    for (const Caso& caso : casos) {
        // The file is removed and a new memo placed on each pass, so every case starts with
        // unsaved changes and no save file.
        QFile::remove(Salvo());
        janela->show();
        ColocarMemo({4, 4});
        janela->PerguntarAoFechar = [&] { return caso.resposta; };
        janela->close();
        EXPECT_EQ(!janela->isVisible(), caso.fechada) << caso.resposta;
        EXPECT_EQ(QFile::exists(Salvo()), caso.gravado) << caso.resposta;
        // Escape on the dialog asks the same question.
        if (!caso.fechada) {
            // Here the answer is Discard, so Escape leaves the window hidden.
            janela->PerguntarAoFechar = [] { return QMessageBox::Discard; };
            QTest::keyClick(janela.get(), Qt::Key_Escape);
            EXPECT_FALSE(janela->isVisible());
        }
    }
}

}  // namespace
