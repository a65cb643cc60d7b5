/*
 * Converts a band's designer position from pixels to millimetres from the paper's corner, adding
 * the page margins; the union of all bands gives their common extent.
 */
#include "labels/editor/GeometriaBandas.h"

#include "labels/motor/ValoresFr3.h"

using ValoresFr3::PixelsPorMm;

QRectF AreaBandaMm(const TPaginaFr3& folha, int banda) {
    // An out-of-range index gives a null rectangle.
    if (banda < 0 || banda >= folha.Bandas.size()) {
        return {};
    }
    const TBandaFr3& b = folha.Bandas[banda];
    const double util = folha.LarguraMm - folha.MargemEsquerdaMm - folha.MargemDireitaMm;
    // A width of zero or less takes the paper width minus both margins.
    const double largura = b.Largura > 0 ? b.Largura / PixelsPorMm : util;
    return {folha.MargemEsquerdaMm + b.Esquerda / PixelsPorMm,
            folha.MargemTopoMm + b.Topo / PixelsPorMm, largura, b.Altura / PixelsPorMm};
}

QRectF AreaBandasMm(const TPaginaFr3& folha) {
    QRectF todas;
    for (int i = 0; i < folha.Bandas.size(); ++i) {
        // Uniting with a null rectangle yields the other one, so no bands leave it null.
        todas |= AreaBandaMm(folha, i);
    }
    return todas;
}
