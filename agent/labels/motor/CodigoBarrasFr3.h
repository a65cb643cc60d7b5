#pragma once

#include "labels/motor/ModeloFr3.h"

#include <QPainter>

// Draws a 1D or 2D code from zint's vector output in the object's area of the painter's current
// coordinates. Module widths are whole device dots, so a 203-dpi printer prints every bar exactly.
// A 1D code's text is in the object's font, the same size on every device, under bars that take
// the height it leaves.
// Returns "" or zint's reason (unknown type, data the symbology refuses or too long).
QString DesenharCodigoBarras(QPainter& pintor, const TObjetoFr3& objeto, const QString& dados);
