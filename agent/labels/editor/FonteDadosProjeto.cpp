/*
 * Gives the design view the values it draws. Memo texts are not evaluated but only shortened,
 * while barcode expressions are read from the sample, which is bound under DataSetPadrao alone. A
 * fixed digit string stands in when the sample yields nothing.
 */
#include "labels/editor/FonteDadosProjeto.h"

#include "labels/editor/DocumentoEditor.h"

#include <QRegularExpression>

TFonteDadosProjeto::TFonteDadosProjeto(const TDadosEtiqueta& amostra)
    : amostra_(amostra, {TDocumentoEditor::DataSetPadrao}) {}

// Counts come straight from the sample, so only DataSetPadrao has records.
qsizetype TFonteDadosProjeto::Registros(QStringView dataSetName) const {
    return amostra_.Registros(dataSetName);
}

// Format and print position are ignored, since the text is shown as written rather than expanded.
QString TFonteDadosProjeto::Expandir(QStringView texto, const TFormatoFr3&,
                                     const TPosicaoImpressao&) const {
    return Resumir(texto);
}

QString TFonteDadosProjeto::Avaliar(QStringView expressao, const TFormatoFr3& formato,
                                    const TPosicaoImpressao& posicao) const {
    const QString valor = amostra_.Avaliar(expressao, formato, posicao);
    // Without a value the code could not be drawn at all; digits suit every symbology.
    return valor.isEmpty() ? QStringLiteral("123456") : valor;
}

// Any dataset name made of word characters matches, spaces around the dot included; the captured
// field stops at a quote or bracket, so [ds . "cod"] becomes [cod].
QString TFonteDadosProjeto::Resumir(QStringView texto) {
    static const QRegularExpression campo(
        QStringLiteral("\\[\\s*\\w+\\s*\\.\\s*\"([^\"\\]]*)\"\\s*\\]"));
    return texto.toString().replace(campo, QStringLiteral("[\\1]"));
}
