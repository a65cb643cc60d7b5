#pragma once

#include <QByteArray>
#include <QString>

// Folds the accented letters of the agent's table to plain ones; every other character stays.
QString RemoverAcentos(const QString& texto);
// The same on UTF-8 bytes, in place and in one pass (replies may be large).
void RemoverAcentosUtf8(QByteArray& texto);
