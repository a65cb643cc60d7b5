#include "../AplicativoGraficoFuzz.h"
#include "labels/motor/FonteDadosFr3.h"
#include "labels/motor/RelatorioEtiquetas.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Three records whose every value is the text itself, so no data side is needed.
class TDadosFixos : public TFonteDadosFr3 {
public:
    qsizetype Registros(QStringView) const override { return 3; }
    QString Expandir(QStringView texto, const TFormatoFr3&,
                     const TPosicaoImpressao&) const override {
        return texto.toString();
    }
    QString Avaliar(QStringView expressao, const TFormatoFr3&,
                    const TPosicaoImpressao&) const override {
        return expressao.toString();
    }
};

}  // namespace

// Any bytes as a template: it loads or says why in the layout error, and what loads lays out
// within the page bound and draws its first pages at a low resolution.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TDadosFixos dados;
    TRelatorioEtiquetas relatorio;
    const QString erro = relatorio.CarregarModelo(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!erro.isEmpty()) {
        if (!erro.startsWith(QStringLiteral("Erro carregando layout: "))) {
            std::abort();
        }
        return 0;
    }
    relatorio.VincularDados(&dados);
    if (!relatorio.Preparar().isEmpty()) {
        return 0;
    }
    if (relatorio.PaginasPreparadas() < 1 || relatorio.PaginasPreparadas() > 10000) {
        std::abort();
    }
    for (int pagina = 0; pagina < qMin(2, relatorio.PaginasPreparadas()); ++pagina) {
        const QSizeF mm = relatorio.TamanhoPaginaMm(pagina);
        if (mm.width() > 2000 || mm.height() > 2000) {
            std::abort();
        }
        relatorio.Imagem(pagina, 10);
    }
    return 0;
}
