#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>

// Attribute texts of the template format: numbers written with "," or "." as the decimal
// separator, "True"/"False", Windows colour integers, sizes in millimetres or 96-dpi pixels.
namespace ValoresFr3 {
inline constexpr double PixelsPorMm = 96.0 / 25.4;

// The number of a text with either decimal separator; padrao when it is not a number.
double Numero(QStringView texto, double padrao = 0);
// A number as the designer writes it: up to eight decimals, no trailing zeros.
QString TextoNumero(double valor, QChar separadorDecimal = u',');
int Inteiro(QStringView texto, int padrao = 0);
bool Booleano(QStringView texto, bool padrao = false);
// A Windows colour: red in the low byte; negative values are system colours. clNone and an
// unreadable text give an invalid colour (nothing drawn).
QColor Cor(QStringView texto, QColor padrao = {});
// One number per line, as ColumnPositions.Text holds them.
QList<double> Numeros(QStringView linhas);
// A Delphi set bit field ("15") or its named form ("[fsBold,fsItalic]") by the names of its bits.
int Conjunto(QStringView texto, const QList<QStringView>& nomesDosBits);
}  // namespace ValoresFr3
