#pragma once

#include <QString>
#include <QStringList>

// The label types the template editor offers, in the order of its list.
const QStringList& TiposDeEtiqueta();

// The sample job's file name for a label type: the two "Atos - ..." entries have names of their
// own; any other has its accents folded, its spaces and full stops removed and ".xml" appended.
QString ArquivoDeExemplo(const QString& tipo);
