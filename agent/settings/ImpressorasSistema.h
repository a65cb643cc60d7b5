#pragma once

#include <QString>
#include <QStringList>

// The printers of the system: CUPS queue names, in the order CUPS gives them.
QStringList ListarImpressoras();
// The printer a print job goes to when none is named: the user's default CUPS destination.
QString ImpressoraAtual();
