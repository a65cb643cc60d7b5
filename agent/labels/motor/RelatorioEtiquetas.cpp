#include "labels/motor/RelatorioEtiquetas.h"

#include "labels/motor/DesenhoFr3.h"
#include "labels/motor/FonteDadosEtiqueta.h"

#include <QPdfWriter>

namespace {
// PDF coordinates at this resolution keep a module of a 203 or 300 dpi printer close to exact.
constexpr int ResolucaoPdf = 1200;

QPageSize TamanhoPapel(QSizeF mm) {
    return QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}
}  // namespace

void TRelatorioEtiquetas::Limpar() {
    modelo_.Limpar();
    VincularDados(nullptr);
}

void TRelatorioEtiquetas::VincularDados(const TDadosEtiqueta& dados, const QString& nome) {
    auto fonte = std::make_unique<TFonteDadosEtiqueta>(dados, QStringList{nome}, log_);
    VincularDados(fonte.get());
    fonteEtiquetas_ = std::move(fonte);
}

void TRelatorioEtiquetas::VincularDados(const TFonteDadosFr3* dados) {
    dados_ = dados;
    fonteEtiquetas_.reset();
    preparadas_.clear();
}

QString TRelatorioEtiquetas::CarregarModelo(QByteArrayView bytes) {
    preparadas_.clear();
    return modelo_.Carregar(bytes, log_);
}

QString TRelatorioEtiquetas::CarregarModeloDoTrabalho(QByteArrayView bytes) {
    const QString erro = CarregarModelo(bytes);
    return erro.isEmpty() ? erro : erro.sliced(TModeloFr3::PrefixoErro.size());
}

QString TRelatorioEtiquetas::Preparar() {
    const QString erro = LayoutFr3::Preparar(modelo_.Paginas(), dados_, preparadas_);
    if (!erro.isEmpty()) {
        preparadas_.clear();
    }
    return erro;
}

QSizeF TRelatorioEtiquetas::TamanhoPaginaMm(int pagina) const {
    const TPaginaFr3& folha = modelo_.Paginas()[preparadas_[pagina].PaginaModelo];
    return QSizeF(folha.LarguraMm, folha.AlturaMm);
}

void TRelatorioEtiquetas::DesenharPagina(int pagina, QPainter& pintor) const {
    TPosicaoImpressao posicao;
    posicao.Pagina = pagina + 1;
    posicao.TotalPaginas = PaginasPreparadas();
    DesenhoFr3::DesenharPagina(pintor, modelo_.Paginas(), preparadas_[pagina], dados_, posicao,
                               log_);
}

QImage TRelatorioEtiquetas::Imagem(int pagina, int dpi) const {
    const QSizeF mm = TamanhoPaginaMm(pagina);
    const QSize pixels(qCeil(mm.width() * dpi / 25.4), qCeil(mm.height() * dpi / 25.4));
    QImage imagem(pixels, QImage::Format_RGB32);
    if (imagem.isNull()) {
        return imagem;
    }
    imagem.fill(Qt::white);
    const int pontosPorMetro = qRound(dpi / 0.0254);
    imagem.setDotsPerMeterX(pontosPorMetro);
    imagem.setDotsPerMeterY(pontosPorMetro);
    QPainter pintor(&imagem);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    DesenharPagina(pagina, pintor);
    return imagem;
}

QString TRelatorioEtiquetas::GravarPdf(const QString& arquivo) const {
    if (preparadas_.isEmpty()) {
        return QStringLiteral("Nenhuma página preparada");
    }
    QPdfWriter pdf(arquivo);
    pdf.setResolution(ResolucaoPdf);
    pdf.setCreator(QStringLiteral("Quorvel"));
    pdf.setPageMargins(QMarginsF());
    pdf.setPageSize(TamanhoPapel(TamanhoPaginaMm(0)));
    QPainter pintor;
    if (!pintor.begin(&pdf)) {
        return QStringLiteral("Não foi possível gravar ") + arquivo;
    }
    for (int i = 0; i < PaginasPreparadas(); ++i) {
        if (i > 0) {
            pdf.setPageSize(TamanhoPapel(TamanhoPaginaMm(i)));
            pdf.newPage();
        }
        DesenharPagina(i, pintor);
    }
    return pintor.end() ? QString() : QStringLiteral("Falha gravando ") + arquivo;
}
