#pragma once

#include "labels/DadosEtiqueta.h"
#include "labels/motor/FonteDadosEtiqueta.h"

// The values the design view draws: memo texts as written, so the layout shows which field goes
// where ([frxDBDataset1."nome"] is shortened to [nome]), and expressions of barcodes from the
// sample's first record, so a bound barcode still draws as a code.
class TFonteDadosProjeto : public TFonteDadosFr3 {
public:
    explicit TFonteDadosProjeto(const TDadosEtiqueta& amostra);

    qsizetype Registros(QStringView dataSetName) const override;
    QString Expandir(QStringView texto, const TFormatoFr3& formato,
                     const TPosicaoImpressao& posicao) const override;
    QString Avaliar(QStringView expressao, const TFormatoFr3& formato,
                    const TPosicaoImpressao& posicao) const override;

    // [frxDBDataset1."nome"] as [nome].
    static QString Resumir(QStringView texto);

private:
    TFonteDadosEtiqueta amostra_;
};
