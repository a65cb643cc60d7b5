#pragma once

#include "labels/DadosEtiqueta.h"
#include "labels/editor/FonteDadosProjeto.h"
#include "labels/motor/ModeloFr3.h"

#include <QRectF>
#include <QWidget>

class TDocumentoEditor;

// The page of the template at true scale (zoom 1: the screen's millimetres), with rulers, a
// millimetre grid and its bands, the objects drawn by the label engine. Places objects with the
// chosen tool, selects, moves and resizes them with the mouse and the arrow keys, and takes the
// sample's fields dropped from the field list. Every change goes through the document.
class TTelaDesenho : public QWidget {
    Q_OBJECT
public:
    enum class TFerramenta { Selecionar, Memo, CodigoBarras, CodigoBarras2D, Figura, Linha, Forma };
    static constexpr double ZoomMinimo = 0.25, ZoomMaximo = 8;
    // Widget pixels left of and above the page for the band titles and the rulers.
    static constexpr int LarguraFaixa = 112, LarguraRegua = 22, Folga = 16;

    TTelaDesenho(TDocumentoEditor& documento, const TDadosEtiqueta& amostra,
                 QWidget* parent = nullptr);

    // Reads the document again; after edits made elsewhere (the property panel, undo, redo).
    void Recarregar();

    void DefinirFerramenta(TFerramenta ferramenta);
    TFerramenta Ferramenta() const { return ferramenta_; }
    void DefinirZoom(double zoom);
    double Zoom() const { return zoom_; }
    // The zoom at which the whole drawing, or only the bands (from the paper's corner), fits in
    // a viewport of this size: one label of a sheet fills the view.
    double ZoomParaCaber(QSize espaco, bool soBandas = false) const;
    void DefinirGradeVisivel(bool visivel);
    void DefinirPagina(int pagina);
    int Pagina() const { return pagina_; }
    int Paginas() const { return static_cast<int>(copia_.size()); }

    void Selecionar(const QString& nome);
    const QString& Selecionado() const { return selecionado_; }
    bool ExcluirSelecionado();

    // Page millimetres (from the paper's corner) to widget pixels and back.
    QPointF PontoDaPagina(QPointF mm) const;
    QPointF MmDoPonto(QPointF ponto) const;
    // Where a band and an object lie, in page millimetres.
    QRectF AreaBandaMm(int banda) const;
    QRectF AreaObjetoMm(const QString& nome) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void SelecaoMudou(const QString& nome);
    void Editado();
    void FerramentaMudou(TTelaDesenho::TFerramenta ferramenta);
    void ZoomMudou(double zoom);
    void EditarTexto();
    // The mouse over the page, and the area a drag would give (null when not dragging), both
    // in millimetres from the paper's corner.
    void PosicaoMudou(QPointF mm, const QRectF& area);

protected:
    void paintEvent(QPaintEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void wheelEvent(QWheelEvent* evento) override;
    void dragEnterEvent(QDragEnterEvent* evento) override;
    void dragMoveEvent(QDragMoveEvent* evento) override;
    void dropEvent(QDropEvent* evento) override;

private:
    enum class TArrasto { Nenhum, Mover, Redimensionar, Colocar };

    const TPaginaFr3* Folha() const;
    // The paper and every band: designer positions may place bands below the paper.
    QSizeF TamanhoDesenhoMm() const;
    double PixelsPorMmX() const;
    double PixelsPorMmY() const;
    QPointF Origem() const;
    QRectF Retangulo(const QRectF& mm) const;
    int BandaEm(QPointF mm) const;
    QString ObjetoEm(QPointF mm) const;
    // 0-7 clockwise from the top-left corner, -1 when the point is on none.
    int AlcaEm(QPointF ponto) const;
    QList<QRectF> Alcas(const QRectF& area) const;
    double Ajustar(double mm, double origemBanda) const;
    QRectF AreaArrastada(QPointF atual) const;
    void Concluir(const QRectF& area);
    void Teclas(QKeyEvent* evento);
    void AtualizarCursor(QPointF ponto);
    // After an edit of this view: reread, then tell the window.
    void Notificar();

    void DesenharRegua(QPainter& p) const;
    void DesenharGrade(QPainter& p, const QRectF& folha) const;
    void DesenharBandas(QPainter& p) const;
    void DesenharObjetos(QPainter& p) const;
    void DesenharSelecao(QPainter& p) const;

    TDocumentoEditor& documento_;
    TFonteDadosProjeto fonte_;
    // The template as the design view draws it: fields of memos shown by name.
    QList<TPaginaFr3> copia_;
    TFerramenta ferramenta_ = TFerramenta::Selecionar;
    double zoom_ = 1;
    bool gradeVisivel_ = true;
    int pagina_ = 0;
    QString selecionado_;

    TArrasto arrasto_ = TArrasto::Nenhum;
    QPointF inicioMm_;
    QRectF areaInicialMm_;
    QRectF areaArrastoMm_;
    int alca_ = -1, bandaArrasto_ = -1;
};
