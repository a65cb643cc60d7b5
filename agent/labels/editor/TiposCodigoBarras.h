#pragma once

#include <QList>
#include <QString>

// A barcode type as the template names it (BarType) and as the designer shows it.
struct TTipoCodigoBarras {
    QString Nome;
    QString Descricao;
};

// The types the label engine draws: the linear ones, or the 2D ones.
const QList<TTipoCodigoBarras>& TiposCodigoBarras(bool bidimensional);
