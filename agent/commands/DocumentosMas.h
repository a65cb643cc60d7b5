#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Digital certificates reach the service-support application as a PDF and an XML of the same
// document, which go to their own folder; every other file goes to the outbox.

// Whether entries a and b form a certificate pair: one ".pdf" and the other ".xml" (any case),
// and their file names agree, ignoring case, over the first n characters, where n is the
// position (from 1) of the first "." in a's full name; no pair when n is below 2.
bool MesmoDocumento(const QString& a, const QString& b);

// Splits entry names, in archive order, into the pairs (each PDF or XML followed by the first
// later entry that pairs with it) and the others, as indexes into nomes.
void SepararPares(const QStringList& nomes, QList<qsizetype>& pares, QList<qsizetype>& outros);
