/*
 * Renders a preview of the template being edited, filled with the sample data, and shows it in a
 * label, or an error text below it. Agendar restarts a single-shot timer, so a burst of edits or
 * resizes leads to one Atualizar after AtrasoMs. Atualizar saves the document into relatorio_,
 * binds the sample, prepares the report and has Desenhar render the first page. Mostrar then
 * scales the cached imagem_ to the label.
 */
#include "labels/editor/PreviaEtiqueta.h"

#include "labels/editor/DocumentoEditor.h"
#include "labels/editor/GeometriaBandas.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtMath>

namespace {
// Sharp enough on screen, small enough to draw while the user drags.
constexpr int DpiMinimo = 20, DpiMaximo = 300;
// The most pixels the whole first page may take at the chosen dpi.
constexpr qint64 PixelsMaximos = 4'000'000;
}  // namespace

TPreviaEtiqueta::TPreviaEtiqueta(const TDocumentoEditor& documento, const TDadosEtiqueta& amostra,
                                 QWidget* parent)
    : QWidget(parent),
      documento_(documento),
      amostra_(amostra),
      lblImagem_(new QLabel(this)),
      lblErro_(new QLabel(this)) {
    setObjectName(QStringLiteral("pnlPrevia"));
    lblImagem_->setAlignment(Qt::AlignCenter);
    lblImagem_->setMinimumSize(1, 1);
    lblImagem_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // A white label shows its edges on grey.
    lblImagem_->setAutoFillBackground(true);
    QPalette cores = lblImagem_->palette();
    cores.setColor(QPalette::Window, QColor(0xc8, 0xcc, 0xd2));
    lblImagem_->setPalette(cores);
    lblErro_->setObjectName(QStringLiteral("lblErroPrevia"));
    lblErro_->setWordWrap(true);
    lblErro_->setStyleSheet(QStringLiteral("color: #b00020;"));
    lblErro_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblImagem_, 1);
    layout->addWidget(lblErro_);
    timer_.setSingleShot(true);
    timer_.setInterval(AtrasoMs);
    connect(&timer_, &QTimer::timeout, this, &TPreviaEtiqueta::Atualizar);
}

void TPreviaEtiqueta::Agendar() {
    timer_.start();
}

QString TPreviaEtiqueta::Erro() const {
    return lblErro_->isHidden() ? QString() : lblErro_->text();
}

void TPreviaEtiqueta::Atualizar() {
    timer_.stop();
    imagem_ = QImage();
    // An error from loading or preparing skips the later steps and is shown instead of an image.
    QString erro = relatorio_.CarregarModelo(documento_.Salvar());
    if (erro.isEmpty()) {
        relatorio_.VincularDados(amostra_, TDocumentoEditor::DataSetPadrao);
        erro = relatorio_.Preparar();
    }
    if (erro.isEmpty() && relatorio_.PaginasPreparadas() == 0) {
        erro = QStringLiteral("A amostra não tem registros para mostrar.");
    }
    if (erro.isEmpty()) {
        imagem_ = Desenhar();
    }
    lblErro_->setText(erro);
    lblErro_->setVisible(!erro.isEmpty());
    Mostrar();
}

// The first page; of a sheet of labels only the corner the bands take in the designer, where the
// first label prints, so it can be read.
QImage TPreviaEtiqueta::Desenhar() const {
    const QSizeF mm = relatorio_.TamanhoPaginaMm(0);
    QRectF recorte(QPointF(0, 0), mm);
    const QList<TPaginaFr3>& paginas = documento_.Modelo().Paginas();
    if (!paginas.isEmpty()) {
        const QRectF bandas = AreaBandasMm(paginas[0]);
        // The crop is used only when the bands cover less than half the page. It reaches 1 mm past
        // the bands and never past the page: bands ending at 100×50 mm on 210×297 crop to 101×51.
        if (!bandas.isEmpty() && bandas.width() * bandas.height() < mm.width() * mm.height() / 2) {
            recorte.setSize(QSizeF(bandas.right() + 1, bandas.bottom() + 1).boundedTo(mm));
        }
    }
    const QSize espaco = lblImagem_->size() - QSize(8, 8);
    const double escala = qMin(qMax(50, espaco.width()) / qMax(1.0, recorte.width()),
                               qMax(50, espaco.height()) / qMax(1.0, recorte.height()));
    // escala is label pixels per millimetre, and ×25.4 gives dpi: 8 px/mm gives 203.
    int dpi = qBound(DpiMinimo, qFloor(escala * 25.4), DpiMaximo);
    // The whole page is rendered even when cropped, so its full size is what's limited. For A4,
    // 300 dpi gives about 8.7 million pixels and 225 about 4.9 million, so the loop settles at
    // 168, about 2.7 million.
    while (dpi > DpiMinimo && mm.width() * mm.height() * dpi * dpi / (25.4 * 25.4) >
                                  static_cast<double>(PixelsMaximos)) {
        dpi = dpi * 3 / 4;
    }
    const QImage pagina = relatorio_.Imagem(0, dpi);
    if (recorte.size() == mm) {
        return pagina;
    }
    const double pontos = dpi / 25.4;
    return pagina.copy(
        QRect(0, 0, qCeil(recorte.width() * pontos), qCeil(recorte.height() * pontos)));
}

// Only shrinks, keeping the aspect ratio. A smaller image is shown at its own size.
void TPreviaEtiqueta::Mostrar() {
    if (imagem_.isNull()) {
        lblImagem_->clear();
        return;
    }
    const QSize espaco = lblImagem_->size() - QSize(8, 8);
    QPixmap figura = QPixmap::fromImage(imagem_);
    if (figura.width() > espaco.width() || figura.height() > espaco.height()) {
        figura = figura.scaled(espaco.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
    }
    lblImagem_->setPixmap(figura);
}

// The dpi depends on the label's size, so a resize renders again.
void TPreviaEtiqueta::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    Agendar();
}
