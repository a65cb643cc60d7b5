/*
 * Draws one page of the document being edited and turns mouse, key, wheel and drop input into
 * document edits. Recarregar keeps copia_, a copy of the template's pages in which data-bound
 * memos show their field name. Each change goes through documento_ and then Notificar, which
 * rebuilds the copy and emits Editado. Positions are converted between widget pixels and page
 * millimetres through Origem and PixelsPorMmX/Y. Object areas are stored in engine pixels relative
 * to their band, and EmMm plus the band's top-left give page millimetres. A drag starts with a
 * press that sets arrasto_, is redrawn on every move through AreaArrastada, and is applied in
 * Concluir on release.
 */
#include "labels/editor/TelaDesenho.h"

#include "labels/editor/DocumentoEditor.h"
#include "labels/editor/GeometriaBandas.h"
#include "labels/editor/ListaCampos.h"
#include "labels/motor/DesenhoFr3.h"
#include "labels/motor/ValoresFr3.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QtMath>

namespace {

using ValoresFr3::PixelsPorMm;

// Side of a selection handle in widget pixels, at any zoom.
constexpr double TamanhoAlca = 7;
// A press that moves less than this is a click, not a drag (widget pixels).
constexpr double ArrastoMinimo = 3;
// Step in millimetres for Ctrl+arrow.
constexpr double PassoFino = 0.1;

// Caption shown under the band's name in its title strip.
QString NomeTipoBanda(TTipoBandaFr3 tipo) {
    switch (tipo) {
        case TTipoBandaFr3::TituloRelatorio:
            return QStringLiteral("Título do relatório");
        case TTipoBandaFr3::CabecalhoPagina:
            return QStringLiteral("Cabeçalho da página");
        case TTipoBandaFr3::Cabecalho:
            return QStringLiteral("Cabeçalho dos dados");
        case TTipoBandaFr3::DadosMestre:
            return QStringLiteral("Dados (um por registro)");
        case TTipoBandaFr3::Rodape:
            return QStringLiteral("Rodapé dos dados");
        case TTipoBandaFr3::RodapePagina:
            return QStringLiteral("Rodapé da página");
        case TTipoBandaFr3::Sumario:
            return QStringLiteral("Sumário");
        case TTipoBandaFr3::Filha:
            return QStringLiteral("Banda filha");
    }
    return {};
}

// Colour of a band's outline and title strip; every type not listed shares the last colour.
QColor CorBanda(TTipoBandaFr3 tipo) {
    switch (tipo) {
        case TTipoBandaFr3::DadosMestre:
            return QColor(0x2e, 0x7d, 0x32);
        case TTipoBandaFr3::CabecalhoPagina:
        case TTipoBandaFr3::RodapePagina:
            return QColor(0x15, 0x65, 0xc0);
        case TTipoBandaFr3::Filha:
            return QColor(0x6a, 0x1b, 0x9a);
        default:
            return QColor(0xef, 0x6c, 0x00);
    }
}

// Selecionar and any tool not listed map to Memo.
TTipoObjetoFr3 TipoDaFerramenta(TTelaDesenho::TFerramenta ferramenta) {
    switch (ferramenta) {
        case TTelaDesenho::TFerramenta::CodigoBarras:
            return TTipoObjetoFr3::CodigoBarras;
        case TTelaDesenho::TFerramenta::CodigoBarras2D:
            return TTipoObjetoFr3::CodigoBarras2D;
        case TTelaDesenho::TFerramenta::Figura:
            return TTipoObjetoFr3::Figura;
        case TTelaDesenho::TFerramenta::Linha:
            return TTipoObjetoFr3::Linha;
        case TTelaDesenho::TFerramenta::Forma:
            return TTipoObjetoFr3::Forma;
        default:
            return TTipoObjetoFr3::Memo;
    }
}

// The size an object gets from a click without a drag.
QSizeF TamanhoPadrao(TTipoObjetoFr3 tipo) {
    switch (tipo) {
        case TTipoObjetoFr3::Memo:
            // Values are millimetres; a line gets zero height.
            return {40, 6};
        case TTipoObjetoFr3::CodigoBarras:
            return {50, 15};
        case TTipoObjetoFr3::CodigoBarras2D:
            return {20, 20};
        case TTipoObjetoFr3::Figura:
            return {20, 20};
        case TTipoObjetoFr3::Linha:
            return {30, 0};
        case TTipoObjetoFr3::Forma:
            return {20, 10};
    }
    return {20, 10};
}

// Divides by the engine's pixels per millimetre, not the screen's, because object areas are stored
// in engine units.
QRectF EmMm(const QRectF& pixels) {
    return {pixels.x() / PixelsPorMm, pixels.y() / PixelsPorMm, pixels.width() / PixelsPorMm,
            pixels.height() / PixelsPorMm};
}

}  // namespace

// Strong focus lets Delete, Escape and the arrows reach the widget. Mouse tracking delivers moves
// without a button pressed, so the cursor and the position signal follow the pointer.
TTelaDesenho::TTelaDesenho(TDocumentoEditor& documento, const TDadosEtiqueta& amostra,
                           QWidget* parent)
    : QWidget(parent), documento_(documento), fonte_(amostra) {
    setObjectName(QStringLiteral("telaDesenho"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAutoFillBackground(false);
    Recarregar();
}

void TTelaDesenho::Recarregar() {
    // The edits below change only the copy. The document keeps its data fields.
    copia_ = documento_.Modelo().Paginas();
    for (TPaginaFr3& folha : copia_) {
        for (TBandaFr3& banda : folha.Bandas) {
            for (TObjetoFr3& objeto : banda.Objetos) {
                // A memo bound to a field is drawn as its field name in brackets. For example,
                // DataField "Preco" becomes the text "[Preco]", so the engine shows the name
                // instead of a value.
                if (objeto.Tipo == TTipoObjetoFr3::Memo && !objeto.DataField.isEmpty()) {
                    objeto.Texto = u'[' + objeto.DataField + u']';
                    objeto.DataField.clear();
                }
            }
        }
    }
    // Keeps the current page in range after pages were removed: with 3 pages, pagina_ 5 becomes 2.
    // With no pages it becomes 0.
    pagina_ = qBound(0, pagina_, qMax(0, Paginas() - 1));
    // A selected object that now sits on another page is deselected, so its handles do not show on
    // this one.
    if (!selecionado_.isEmpty() && documento_.Localizar(selecionado_).Pagina != pagina_) {
        selecionado_.clear();
        Q_EMIT SelecaoMudou(selecionado_);
    }
    // The page or its bands may have changed size, so the widget takes its new preferred size.
    resize(sizeHint());
    updateGeometry();
    update();
}

void TTelaDesenho::Notificar() {
    Recarregar();
    Q_EMIT Editado();
}

void TTelaDesenho::DefinirFerramenta(TFerramenta ferramenta) {
    // Choosing the current tool again emits nothing.
    if (ferramenta_ == ferramenta) {
        return;
    }
    ferramenta_ = ferramenta;
    setCursor(ferramenta == TFerramenta::Selecionar ? Qt::ArrowCursor : Qt::CrossCursor);
    Q_EMIT FerramentaMudou(ferramenta);
}

void TTelaDesenho::DefinirZoom(double zoom) {
    zoom = qBound(ZoomMinimo, zoom, ZoomMaximo);
    // Equal zooms after clamping change nothing and emit no signal.
    if (qFuzzyCompare(zoom, zoom_)) {
        return;
    }
    zoom_ = zoom;
    resize(sizeHint());
    updateGeometry();
    update();
    Q_EMIT ZoomMudou(zoom_);
}

// PixelsPorMmX already includes zoom_, so dividing by zoom_ gives pixels per millimetre at zoom 1.
// At 96 DPI that is 3.78, so a 100 mm drawing needs 378 px; with 756 px free after the strip,
// ruler, margins and 16 px for the last ruler number, the fit is zoom 2. The smaller of the width
// and height ratios is used, and the result is clamped.
double TTelaDesenho::ZoomParaCaber(QSize espaco, bool soBandas) const {
    QSizeF mm = TamanhoDesenhoMm();
    if (soBandas && Folha() && !Folha()->Bandas.isEmpty()) {
        const QRectF bandas = AreaBandasMm(*Folha());
        // Fitting to the bands only uses their right and bottom edges, never more than the full
        // drawing.
        mm = QSizeF(bandas.right(), bandas.bottom()).boundedTo(mm);
    }
    const double largura = (espaco.width() - LarguraFaixa - LarguraRegua - 2 * Folga - 16) /
                           (mm.width() * PixelsPorMmX() / zoom_);
    const double altura =
        (espaco.height() - LarguraRegua - 2 * Folga) / (mm.height() * PixelsPorMmY() / zoom_);
    return qBound(ZoomMinimo, qMin(largura, altura), ZoomMaximo);
}

void TTelaDesenho::DefinirGradeVisivel(bool visivel) {
    gradeVisivel_ = visivel;
    update();
}

void TTelaDesenho::DefinirPagina(int pagina) {
    // Out-of-range or current pages are ignored. A real change clears the selection, since objects
    // belong to one page.
    if (pagina < 0 || pagina >= Paginas() || pagina == pagina_) {
        return;
    }
    pagina_ = pagina;
    Selecionar({});
    resize(sizeHint());
    update();
}

void TTelaDesenho::Selecionar(const QString& nome) {
    if (nome == selecionado_) {
        return;
    }
    selecionado_ = nome;
    update();
    Q_EMIT SelecaoMudou(selecionado_);
}

bool TTelaDesenho::ExcluirSelecionado() {
    // Returns false without a selection or when the document does not remove the object.
    if (selecionado_.isEmpty() || !documento_.Remover(selecionado_)) {
        return false;
    }
    Selecionar({});
    Notificar();
    return true;
}

const TPaginaFr3* TTelaDesenho::Folha() const {
    // Null when the template has no pages, because pagina_ is then 0 and copia_ is empty.
    return pagina_ < copia_.size() ? &copia_[pagina_] : nullptr;
}

QSizeF TTelaDesenho::TamanhoDesenhoMm() const {
    const TPaginaFr3* folha = Folha();
    if (!folha) {
        return {100, 50};
    }
    const QRectF bandas = AreaBandasMm(*folha);
    // The drawing is the page grown to cover bands that reach past it. Without a page a 100 × 50
    // mm area is used.
    return QSizeF(folha->LarguraMm, folha->AlturaMm)
        .expandedTo(QSizeF(bandas.right(), bandas.bottom()));
}

double TTelaDesenho::PixelsPorMmX() const {
    // 25.4 mm per inch: at 96 logical DPI and zoom 1.5 this gives 96 / 25.4 × 1.5 ≈ 5.67 px/mm.
    return logicalDpiX() / 25.4 * zoom_;
}

double TTelaDesenho::PixelsPorMmY() const {
    return logicalDpiY() / 25.4 * zoom_;
}

QPointF TTelaDesenho::Origem() const {
    // The page's top-left corner lies right of the band title strip, the left ruler and the
    // margin, and below the top ruler and the margin.
    return {double(LarguraFaixa + LarguraRegua + Folga), double(LarguraRegua + Folga)};
}

QPointF TTelaDesenho::PontoDaPagina(QPointF mm) const {
    return Origem() + QPointF(mm.x() * PixelsPorMmX(), mm.y() * PixelsPorMmY());
}

// Inverse of PontoDaPagina; used to turn mouse and drop positions into page millimetres.
QPointF TTelaDesenho::MmDoPonto(QPointF ponto) const {
    const QPointF d = ponto - Origem();
    return {d.x() / PixelsPorMmX(), d.y() / PixelsPorMmY()};
}

QRectF TTelaDesenho::Retangulo(const QRectF& mm) const {
    // Built from two converted corners, so a rectangle with a negative size keeps it.
    return QRectF(PontoDaPagina(mm.topLeft()), PontoDaPagina(mm.bottomRight()));
}

QRectF TTelaDesenho::AreaBandaMm(int banda) const {
    return Folha() ? ::AreaBandaMm(*Folha(), banda) : QRectF();
}

// Returns the object's area in page millimetres: its stored area converted from engine pixels and
// moved by its band's top-left. Returns an empty rectangle when the object is not on this page or
// its indices fall outside the copy.
QRectF TTelaDesenho::AreaObjetoMm(const QString& nome) const {
    const TDocumentoEditor::TLocal local = documento_.Localizar(nome);
    if (local.Pagina != pagina_ || local.Banda < 0 || local.Objeto < 0 ||
        local.Banda >= Folha()->Bandas.size() ||
        local.Objeto >= Folha()->Bandas[local.Banda].Objetos.size()) {
        return {};
    }
    const QRectF& area = Folha()->Bandas[local.Banda].Objetos[local.Objeto].Area;
    return EmMm(area).translated(AreaBandaMm(local.Banda).topLeft());
}

QSize TTelaDesenho::sizeHint() const {
    const QSizeF mm = TamanhoDesenhoMm();
    // The drawing's bottom-right corner in widget pixels, plus the margin.
    const QPointF canto = PontoDaPagina({mm.width(), mm.height()});
    // Room on the right for the ruler's last number.
    return {qCeil(canto.x()) + Folga + 16, qCeil(canto.y()) + Folga};
}

int TTelaDesenho::BandaEm(QPointF mm) const {
    const TPaginaFr3* folha = Folha();
    // Searches from the last band to the first, so where bands overlap the later one wins; -1
    // means no band is under the point.
    for (int i = folha ? static_cast<int>(folha->Bandas.size()) - 1 : -1; i >= 0; --i) {
        if (AreaBandaMm(i).contains(mm)) {
            return i;
        }
    }
    return -1;
}

QString TTelaDesenho::ObjetoEm(QPointF mm) const {
    const TPaginaFr3* folha = Folha();
    if (!folha) {
        return {};
    }
    // A thin line still takes a click near it.
    const double tolerancia = 1.5 / PixelsPorMmX() * 2;
    // Last band and last object are tried first, so the one drawn on top is picked. The area is
    // normalized so that areas with negative sizes still contain points.
    for (int b = static_cast<int>(folha->Bandas.size()) - 1; b >= 0; --b) {
        const QPointF origem = AreaBandaMm(b).topLeft();
        const QList<TObjetoFr3>& objetos = folha->Bandas[b].Objetos;
        for (int o = static_cast<int>(objetos.size()) - 1; o >= 0; --o) {
            const QRectF area = EmMm(objetos[o].Area).translated(origem).normalized();
            if (area.adjusted(-tolerancia, -tolerancia, tolerancia, tolerancia).contains(mm)) {
                return objetos[o].Nome;
            }
        }
    }
    return {};
}

// Eight handles, clockwise from the top-left: 0 top-left, 1 top-middle, 2 top-right, 3
// right-middle, 4 bottom-right, 5 bottom-middle, 6 bottom-left, 7 left-middle. AreaArrastada and
// AtualizarCursor depend on this order.
QList<QRectF> TTelaDesenho::Alcas(const QRectF& area) const {
    const QRectF r = Retangulo(area).normalized();
    const QPointF pontos[] = {
        r.topLeft(),     {r.center().x(), r.top()},    r.topRight(),   {r.right(), r.center().y()},
        r.bottomRight(), {r.center().x(), r.bottom()}, r.bottomLeft(), {r.left(), r.center().y()}};
    QList<QRectF> alcas;
    for (const QPointF& ponto : pontos) {
        alcas.append(QRectF(ponto - QPointF(TamanhoAlca / 2, TamanhoAlca / 2),
                            QSizeF(TamanhoAlca, TamanhoAlca)));
    }
    return alcas;
}

int TTelaDesenho::AlcaEm(QPointF ponto) const {
    if (selecionado_.isEmpty()) {
        return -1;
    }
    const QList<QRectF> alcas = Alcas(AreaObjetoMm(selecionado_));
    for (int i = 0; i < alcas.size(); ++i) {
        // Each handle is hit-tested 2 px larger on every side than it is drawn; the first match
        // wins.
        if (alcas[i].adjusted(-2, -2, 2, 2).contains(ponto)) {
            return i;
        }
    }
    return -1;
}

double TTelaDesenho::Ajustar(double mm, double origemBanda) const {
    const double passo = documento_.Grade();
    // Snaps to the grid counted from the band's origin, not the page's. With grid 2, band left 3
    // and value 6.4: 3 + round(1.7) × 2 = 7. A grid of 0 or less leaves the value unchanged.
    return passo > 0 ? origemBanda + qRound((mm - origemBanda) / passo) * passo : mm;
}

// The area the current drag shows, snapped to the grid of its band.
QRectF TTelaDesenho::AreaArrastada(QPointF atual) const {
    const QRectF banda = AreaBandaMm(bandaArrasto_);
    const auto x = [&](double v) { return Ajustar(v, banda.left()); };
    const auto y = [&](double v) { return Ajustar(v, banda.top()); };
    // Offset from the press point, in page millimetres.
    const QPointF d = atual - inicioMm_;
    switch (arrasto_) {
        case TArrasto::Mover: {
            const QRectF& a = areaInicialMm_;
            // Only the top-left corner is snapped; the size stays as it was.
            return {QPointF(x(a.left() + d.x()), y(a.top() + d.y())), a.size()};
        }
        case TArrasto::Redimensionar: {
            QRectF a = areaInicialMm_;
            // Handles 0, 6 and 7 move the left edge, 2–4 the right, 0–2 the top and 4–6 the
            // bottom. Handle 1 therefore changes only the top and handle 3 only the right.
            // Normalizing lets an edge dragged past its opposite edge flip the rectangle.
            if (alca_ == 0 || alca_ == 6 || alca_ == 7) {
                a.setLeft(x(a.left() + d.x()));
            }
            if (alca_ >= 2 && alca_ <= 4) {
                a.setRight(x(a.right() + d.x()));
            }
            if (alca_ <= 2) {
                a.setTop(y(a.top() + d.y()));
            }
            if (alca_ >= 4 && alca_ <= 6) {
                a.setBottom(y(a.bottom() + d.y()));
            }
            return a.normalized();
        }
        case TArrasto::Colocar:
            // The rubber band between the snapped press point and the snapped current point.
            return QRectF(QPointF(x(inicioMm_.x()), y(inicioMm_.y())),
                          QPointF(x(atual.x()), y(atual.y())))
                .normalized();
        case TArrasto::Nenhum:
            break;
    }
    return {};
}

void TTelaDesenho::mousePressEvent(QMouseEvent* evento) {
    // Takes focus so the arrows and Delete act on what this click selects.
    setFocus(Qt::MouseFocusReason);
    if (evento->button() != Qt::LeftButton) {
        return;
    }
    const QPointF mm = MmDoPonto(evento->position());
    inicioMm_ = mm;
    // With a placing tool, a press outside every band starts nothing.
    if (ferramenta_ != TFerramenta::Selecionar) {
        bandaArrasto_ = BandaEm(mm);
        arrasto_ = bandaArrasto_ >= 0 ? TArrasto::Colocar : TArrasto::Nenhum;
        areaArrastoMm_ = AreaArrastada(mm);
        update();
        return;
    }
    // Handles are checked before objects, so a handle lying over another object still resizes the
    // selected one. A press elsewhere selects the object under it, or clears the selection.
    alca_ = AlcaEm(evento->position());
    if (alca_ < 0) {
        Selecionar(ObjetoEm(mm));
    }
    if (selecionado_.isEmpty()) {
        arrasto_ = TArrasto::Nenhum;
        return;
    }
    arrasto_ = alca_ >= 0 ? TArrasto::Redimensionar : TArrasto::Mover;
    // The band of the selected object supplies the origin for grid snapping while it is dragged.
    bandaArrasto_ = documento_.Localizar(selecionado_).Banda;
    areaInicialMm_ = AreaObjetoMm(selecionado_);
    areaArrastoMm_ = areaInicialMm_;
}

void TTelaDesenho::mouseMoveEvent(QMouseEvent* evento) {
    const QPointF mm = MmDoPonto(evento->position());
    // Without a drag, a move only updates the cursor and reports the position with an empty area.
    if (arrasto_ == TArrasto::Nenhum) {
        AtualizarCursor(evento->position());
        Q_EMIT PosicaoMudou(mm, {});
        return;
    }
    areaArrastoMm_ = AreaArrastada(mm);
    update();
    Q_EMIT PosicaoMudou(mm, areaArrastoMm_);
}

void TTelaDesenho::mouseReleaseEvent(QMouseEvent* evento) {
    if (evento->button() != Qt::LeftButton || arrasto_ == TArrasto::Nenhum) {
        return;
    }
    const QPointF fim = MmDoPonto(evento->position());
    // The distance is measured in widget pixels, so the click threshold is the same at every zoom.
    const double movido = (PontoDaPagina(fim) - PontoDaPagina(inicioMm_)).manhattanLength();
    QRectF area = AreaArrastada(fim);
    // A click without a drag cancels a move or resize. A placement instead gets the tool's default
    // size at the snapped press point; for example, a memo becomes 40 × 6 mm.
    if (movido < ArrastoMinimo) {
        if (arrasto_ != TArrasto::Colocar) {
            arrasto_ = TArrasto::Nenhum;
            update();
            return;
        }
        area = QRectF(area.topLeft(), TamanhoPadrao(TipoDaFerramenta(ferramenta_)));
    }
    Concluir(area);
}

// Ends a drag: the area in page millimetres becomes one edit of the document.
void TTelaDesenho::Concluir(const QRectF& area) {
    const TArrasto arrasto = arrasto_;
    // Cleared before the document edits so the rubber band is gone in the repaint that follows.
    arrasto_ = TArrasto::Nenhum;
    const QPointF banda = AreaBandaMm(bandaArrasto_).topLeft();
    // The document receives areas relative to the band's top-left.
    const QRectF relativa = area.translated(-banda);
    bool editou = false;
    if (arrasto == TArrasto::Colocar) {
        const QString nome =
            documento_.Adicionar(TipoDaFerramenta(ferramenta_), pagina_, bandaArrasto_, relativa);
        editou = !nome.isEmpty();
        // The tool goes back to Selecionar after every placement, whether or not the document
        // added the object.
        DefinirFerramenta(TFerramenta::Selecionar);
        if (editou) {
            Selecionar(nome);
        }
    } else if (arrasto == TArrasto::Mover) {
        const QPointF d = area.topLeft() - areaInicialMm_.topLeft();
        // A move is passed to the document as the offset of the top-left corner; an unchanged
        // position is not sent.
        editou = !d.isNull() && documento_.Mover(selecionado_, d);
    } else if (area != areaInicialMm_) {
        editou = documento_.DefinirArea(selecionado_, relativa);
    }
    update();
    if (editou) {
        Notificar();
    }
}

void TTelaDesenho::mouseDoubleClickEvent(QMouseEvent* evento) {
    // Any object under the pointer triggers text editing; the press before the double click has
    // already selected it when the select tool is active.
    if (!ObjetoEm(MmDoPonto(evento->position())).isEmpty()) {
        Q_EMIT EditarTexto();
    }
}

void TTelaDesenho::AtualizarCursor(QPointF ponto) {
    if (ferramenta_ != TFerramenta::Selecionar) {
        return;
    }
    static const Qt::CursorShape formas[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                             Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    const int alca = AlcaEm(ponto);
    if (alca >= 0) {
        // Opposite handles share a shape: 0 and 4 get one diagonal, 2 and 6 the other, 1 and 5
        // vertical, 3 and 7 horizontal.
        setCursor(formas[alca % 4]);
    } else if (!ObjetoEm(MmDoPonto(ponto)).isEmpty()) {
        setCursor(Qt::SizeAllCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

void TTelaDesenho::keyPressEvent(QKeyEvent* evento) {
    switch (evento->key()) {
        case Qt::Key_Delete:
            ExcluirSelecionado();
            break;
        case Qt::Key_Escape:
            // Escape undoes one thing at a time: first a running drag, then a placing tool, then
            // the selection.
            if (arrasto_ != TArrasto::Nenhum) {
                arrasto_ = TArrasto::Nenhum;
                update();
            } else if (ferramenta_ != TFerramenta::Selecionar) {
                DefinirFerramenta(TFerramenta::Selecionar);
            } else {
                Selecionar({});
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Without a selection the arrows scroll the view.
            if (selecionado_.isEmpty()) {
                QWidget::keyPressEvent(evento);
                return;
            }
            Teclas(evento);
            break;
        default:
            QWidget::keyPressEvent(evento);
            return;
    }
    // Only keys handled here are accepted; all others were passed to QWidget above.
    evento->accept();
}

// Arrows move by a grid step, with Shift they resize, with Ctrl by a tenth of a millimetre.
void TTelaDesenho::Teclas(QKeyEvent* evento) {
    // Arrows are ignored while the mouse is dragging.
    if (arrasto_ != TArrasto::Nenhum) {
        return;
    }
    const bool fino = evento->modifiers() & Qt::ControlModifier;
    const double grade = documento_.Grade();
    // The step is 0.1 mm with Ctrl, otherwise the grid step, or 1 mm when the grid is off.
    const double passo = fino ? PassoFino : (grade > 0 ? grade : 1);
    QPointF d;
    switch (evento->key()) {
        case Qt::Key_Left:
            d = {-passo, 0};
            break;
        case Qt::Key_Right:
            d = {passo, 0};
            break;
        case Qt::Key_Up:
            d = {0, -passo};
            break;
        default:
            d = {0, passo};
            break;
    }
    // A fine step would be snapped away again.
    if (fino) {
        documento_.DefinirGrade(0);
    }
    bool editou;
    if (evento->modifiers() & Qt::ShiftModifier) {
        QRectF area = documento_.AreaMm(selecionado_);
        // Shift with Left or Up shrinks the width or height; neither goes below zero.
        area.setWidth(qMax(0.0, area.width() + d.x()));
        area.setHeight(qMax(0.0, area.height() + d.y()));
        editou = documento_.DefinirArea(selecionado_, area);
    } else {
        editou = documento_.Mover(selecionado_, d);
    }
    // The grid is restored after the edit, whether or not the edit succeeded.
    documento_.DefinirGrade(grade);
    if (editou) {
        Notificar();
    }
}

void TTelaDesenho::wheelEvent(QWheelEvent* evento) {
    // Without Ctrl the wheel is ignored, so the event goes to the parent, which can scroll.
    if (!(evento->modifiers() & Qt::ControlModifier)) {
        evento->ignore();
        return;
    }
    // One notch is 120 units. Smaller deltas give 0 by integer division and change nothing. Each
    // notch multiplies the zoom by 1.25, so two notches up give × 1.5625.
    const int passos = evento->angleDelta().y() / 120;
    if (passos != 0) {
        DefinirZoom(zoom_ * qPow(1.25, passos));
    }
    evento->accept();
}

void TTelaDesenho::dragEnterEvent(QDragEnterEvent* evento) {
    // Only drags that carry a field from the field list are accepted.
    if (evento->mimeData()->hasFormat(TListaCampos::TipoMime)) {
        evento->acceptProposedAction();
    }
}

void TTelaDesenho::dragMoveEvent(QDragMoveEvent* evento) {
    // The drop is allowed only over a band.
    if (BandaEm(MmDoPonto(evento->position())) >= 0) {
        evento->acceptProposedAction();
    } else {
        evento->ignore();
    }
}

// A field dropped on a band: a barcode or 2D barcode when that tool is chosen, else a memo.
void TTelaDesenho::dropEvent(QDropEvent* evento) {
    const QPointF mm = MmDoPonto(evento->position());
    const int banda = BandaEm(mm);
    // The field name is the UTF-8 payload of the field list's MIME type.
    const QString campo = QString::fromUtf8(evento->mimeData()->data(TListaCampos::TipoMime));
    if (banda < 0 || campo.isEmpty()) {
        evento->ignore();
        return;
    }
    const TTipoObjetoFr3 tipo =
        ferramenta_ == TFerramenta::CodigoBarras || ferramenta_ == TFerramenta::CodigoBarras2D
            ? TipoDaFerramenta(ferramenta_)
            : TTipoObjetoFr3::Memo;
    const QString nome =
        documento_.AdicionarCampo(tipo, campo, pagina_, banda, mm - AreaBandaMm(banda).topLeft());
    if (nome.isEmpty()) {
        evento->ignore();
        return;
    }
    evento->acceptProposedAction();
    // Focus moves here so the arrows act on the new object at once.
    setFocus(Qt::OtherFocusReason);
    Selecionar(nome);
    Notificar();
}

void TTelaDesenho::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xc8, 0xcc, 0xd2));
    const TPaginaFr3* folha = Folha();
    if (!folha) {
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("O modelo não tem páginas."));
        return;
    }
    // Painting order matters: paper, then the band tints, then the grid, then the objects, with
    // the selection and the rulers on top. The shadow is the paper offset by 3 px.
    const QRectF papel = Retangulo(QRectF(0, 0, folha->LarguraMm, folha->AlturaMm));
    p.fillRect(papel.translated(3, 3), QColor(0, 0, 0, 60));
    p.fillRect(papel, Qt::white);
    DesenharBandas(p);
    if (gradeVisivel_) {
        DesenharGrade(p, papel);
    }
    DesenharObjetos(p);
    DesenharSelecao(p);
    DesenharRegua(p);
}

void TTelaDesenho::DesenharGrade(QPainter& p, const QRectF& papel) const {
    const double passo = documento_.Grade() > 0 ? documento_.Grade() : 1;
    // Lines closer than a few pixels would grey the page out; then only every 5 mm shows.
    double mostrado = passo;
    // Grid lines closer than 6 px are thinned by factors of 5. With a 1 mm grid at 3.78 px/mm,
    // lines show every 5 mm (18.9 px apart).
    while (mostrado * PixelsPorMmX() < 6) {
        mostrado *= 5;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor fraca(0, 0, 0, 18), forte(0, 0, 0, 40);
    const QRectF mm = QRectF(MmDoPonto(papel.topLeft()), MmDoPonto(papel.bottomRight()));
    const int colunas = static_cast<int>(mm.width() / mostrado);
    // Lines start at i = 1, so the page's left and top edges are not drawn again. Only lines
    // inside the paper are drawn.
    for (int i = 1; i <= colunas; ++i) {
        const double x = PontoDaPagina({i * mostrado, 0}).x();
        // Lines at multiples of 10 mm are darker. The 1e-9 absorbs the rounding error of i × step,
        // so 10 mm still gives a remainder near zero.
        p.setPen(qFuzzyIsNull(std::fmod(i * mostrado + 1e-9, 10)) ? forte : fraca);
        p.drawLine(QPointF(x, papel.top()), QPointF(x, papel.bottom()));
    }
    const int linhas = static_cast<int>(mm.height() / mostrado);
    for (int i = 1; i <= linhas; ++i) {
        const double y = PontoDaPagina({0, i * mostrado}).y();
        p.setPen(qFuzzyIsNull(std::fmod(i * mostrado + 1e-9, 10)) ? forte : fraca);
        p.drawLine(QPointF(papel.left(), y), QPointF(papel.right(), y));
    }
    p.restore();
}

void TTelaDesenho::DesenharBandas(QPainter& p) const {
    // Only reached through paintEvent, which returns earlier when there is no page.
    const TPaginaFr3& folha = *Folha();
    p.save();
    QFont fonte = font();
    fonte.setPointSizeF(fonte.pointSizeF() * 0.9);
    p.setFont(fonte);
    for (int i = 0; i < folha.Bandas.size(); ++i) {
        const TBandaFr3& banda = folha.Bandas[i];
        const QRectF area = Retangulo(AreaBandaMm(i));
        const QColor cor = CorBanda(banda.Tipo);
        QColor fundo = cor;
        fundo.setAlpha(14);
        p.fillRect(area, fundo);
        p.setPen(QPen(cor, 1, Qt::DashLine));
        p.drawRect(area);
        // The title strip: in the gutter left of the page, beside its band.
        const QRectF faixa(4, area.top(), LarguraFaixa - 8, qMax(area.height(), 18.0));
        QColor fundoFaixa = cor;
        fundoFaixa.setAlpha(40);
        p.fillRect(faixa, fundoFaixa);
        p.fillRect(QRectF(faixa.right() - 4, faixa.top(), 4, faixa.height()), cor);
        p.setPen(cor.darker(150));
        p.drawText(faixa.adjusted(6, 2, -8, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   banda.Nome + u'\n' + NomeTipoBanda(banda.Tipo));
    }
    p.restore();
}

void TTelaDesenho::DesenharObjetos(QPainter& p) const {
    const TPaginaFr3& folha = *Folha();
    // Lays out every band of the page at its template position, margin plus band offset in engine
    // pixels, so the engine draws the template as designed instead of running it over records.
    TPaginaPreparada preparada;
    preparada.PaginaModelo = pagina_;
    for (const TBandaFr3& banda : folha.Bandas) {
        const QPointF origem((folha.MargemEsquerdaMm * PixelsPorMm) + banda.Esquerda,
                             (folha.MargemTopoMm * PixelsPorMm) + banda.Topo);
        preparada.Bandas.append({&banda, origem, banda.Altura, 0, 1});
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(Origem());
    // The painter is moved to the page origin and scaled by the zoom alone before the engine draws
    // in its own units.
    p.scale(zoom_, zoom_);
    TPosicaoImpressao posicao;
    // The engine numbers pages from 1.
    posicao.Pagina = pagina_ + 1;
    posicao.TotalPaginas = Paginas();
    DesenhoFr3::DesenharPagina(p, copia_, preparada, &fonte_, posicao, {});
    p.restore();

    // Every object's outline, so empty memos and pictures can be found and picked.
    p.save();
    p.setPen(QPen(QColor(0x60, 0x7d, 0x8b, 150), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    for (int b = 0; b < folha.Bandas.size(); ++b) {
        const QPointF origem = AreaBandaMm(b).topLeft();
        for (const TObjetoFr3& objeto : folha.Bandas[b].Objetos) {
            p.drawRect(Retangulo(EmMm(objeto.Area).translated(origem)));
        }
    }
    p.restore();
}

void TTelaDesenho::DesenharSelecao(QPainter& p) const {
    p.save();
    const QColor azul(0x19, 0x76, 0xd2);
    // During any drag, the rubber band shows the area the release would apply.
    if (arrasto_ != TArrasto::Nenhum) {
        p.setPen(QPen(azul, 1, Qt::DashLine));
        p.setBrush(QColor(0x19, 0x76, 0xd2, 30));
        p.drawRect(Retangulo(areaArrastoMm_));
    }
    if (!selecionado_.isEmpty()) {
        const QRectF area = AreaObjetoMm(selecionado_);
        // A horizontal line has zero height and is not a valid rectangle, but its width still gets
        // it an outline and handles.
        if (area.isValid() || area.width() > 0 || area.height() > 0) {
            p.setPen(QPen(azul, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(Retangulo(area));
            p.setBrush(Qt::white);
            for (const QRectF& alca : Alcas(area)) {
                p.drawRect(alca);
            }
        }
    }
    p.restore();
}

void TTelaDesenho::DesenharRegua(QPainter& p) const {
    const TPaginaFr3& folha = *Folha();
    const QPointF origem = Origem();
    const QRectF topo(origem.x(), 0, folha.LarguraMm * PixelsPorMmX(), LarguraRegua);
    const QRectF esquerda(LarguraFaixa, origem.y(), LarguraRegua, folha.AlturaMm * PixelsPorMmY());
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(topo, QColor(0xf5, 0xf5, 0xf5));
    p.fillRect(esquerda, QColor(0xf5, 0xf5, 0xf5));
    QFont fonte = font();
    fonte.setPixelSize(9);
    p.setFont(fonte);
    p.setPen(QColor(0x55, 0x55, 0x55));
    // Numbers every 10 mm, or further apart when zoomed out.
    int numeros = 10;
    // Label spacing doubles until labels are at least 28 px apart. At 1.89 px/mm, 10 mm is only
    // 18.9 px, so the spacing becomes 20 mm (37.8 px).
    while (numeros * PixelsPorMmX() < 28) {
        numeros *= 2;
    }
    // Single-millimetre ticks appear only when they are at least 3 px apart; every 5 mm always
    // gets a tick.
    const bool milimetros = PixelsPorMmX() >= 3;
    for (int mm = 0; mm <= folha.LarguraMm; ++mm) {
        const double x = PontoDaPagina({double(mm), 0}).x();
        // Ticks are 10 px long every 10 mm, 6 px every 5 mm and 3 px otherwise.
        const double comprimento = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
        if (mm % 5 == 0 || milimetros) {
            p.drawLine(QPointF(x, LarguraRegua - comprimento), QPointF(x, LarguraRegua));
        }
        if (mm % numeros == 0 && mm > 0) {
            p.drawText(QPointF(x + 2, 10), QString::number(mm));
        }
    }
    for (int mm = 0; mm <= folha.AlturaMm; ++mm) {
        const double y = PontoDaPagina({0, double(mm)}).y();
        const double comprimento = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
        if (mm % 5 == 0 || milimetros) {
            p.drawLine(QPointF(LarguraFaixa + LarguraRegua - comprimento, y),
                       QPointF(LarguraFaixa + LarguraRegua, y));
        }
        if (mm % numeros == 0 && mm > 0) {
            p.drawText(QPointF(LarguraFaixa + 1, y + 10), QString::number(mm));
        }
    }
    p.restore();
}
