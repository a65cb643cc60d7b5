#pragma once

#include "printing/Impressoras.h"

#include <QString>

// The application's printer, one for the whole process as the print commands share it: the
// current printer and at most one open document.
namespace ImpressoraAplicativo {

// The current printer; the system's default until one is chosen.
QString Atual();
void DefinirAtual(const QString& nome);

// Throws when a document is already open.
void IniciarDocumento(const QString& titulo, const QString& fonte);
bool Imprimindo();
// The open document; throws when none is open.
IDocumento& Documento();
// Ends the open document; throws when none is open.
void FinalizarDocumento();

// Drops the open document unprinted, if there is one.
void AbortarDocumento();

// Forgets the current printer and drops an open document unprinted.
void Reiniciar();

}  // namespace ImpressoraAplicativo

// Makes the application's current printer the user's default printer. Returns the empty text,
// or the error's message.
QString DefinirImpressoraPadrao();

// The printers of the list, in order, whose name with accents folded and upper-cased equals the
// setting upper-cased (only a to z change; the setting itself is not folded).
QStringList AcharImpressoras(const QStringList& impressoras, const QString& configurada);
