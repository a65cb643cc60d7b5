#pragma once

#include "labels/motor/ModeloFr3.h"

#include <QRectF>

// Where the designer shows a band: its designer position inside the page margins, in millimetres
// from the paper's corner. A band without a width spans the space between the margins.
QRectF AreaBandaMm(const TPaginaFr3& folha, int banda);
// All bands of a page together; empty when it has none.
QRectF AreaBandasMm(const TPaginaFr3& folha);
