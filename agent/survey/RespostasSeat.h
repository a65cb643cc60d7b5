#pragma once

#include <QStringList>

// The answer lines of one day: report line i (from the second, the first is a header) paired with
// attendance line i - 1; report lines without an attendance are left out. Each line is
// "PESQ;" date ";" time ";" rating code ";0;0;" status flag ";" attendance.
QStringList ParearRespostas(const QStringList& relatorio, const QStringList& atendimentos);
