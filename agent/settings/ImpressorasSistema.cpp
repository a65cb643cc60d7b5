#include "settings/ImpressorasSistema.h"

#include <QPrinterInfo>

QStringList ListarImpressoras() {
    return QPrinterInfo::availablePrinterNames();
}

QString ImpressoraAtual() {
    return QPrinterInfo::defaultPrinterName();
}
