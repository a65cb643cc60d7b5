#pragma once

#include "labels/motor/ModeloFr3.h"

#include <QSizeF>

// What the designer writes for new templates and objects, only attributes the engine reads or
// knows as the designer's own, so a fresh template loads without a line in the log.
namespace ObjetosNovosFr3 {
// The element name of an object type (TfrxMemoView...).
const char* Classe(TTipoObjetoFr3 tipo);
// New objects are named prefix + the first free number, as the designer names them: Memo1...
QString PrefixoNome(TTipoObjetoFr3 tipo);
// The size an object bound to a field gets where it is dropped.
QSizeF TamanhoCampoMm(TTipoObjetoFr3 tipo);
// The type's default attributes, after the name and area already written on objeto.
void EscreverPadroes(pugi::xml_node objeto, TTipoObjetoFr3 tipo);
// Binds an object to a field of dataSet; only memos and barcodes take one.
bool VincularCampo(pugi::xml_node objeto, TTipoObjetoFr3 tipo, const QString& dataSet,
                   const QString& campo);
// Replaces documento by a report of one page with one master data band on dataSet filling it.
void EscreverRelatorio(pugi::xml_document& documento, double larguraMm, double alturaMm,
                       const QString& dataSet);
}  // namespace ObjetosNovosFr3
