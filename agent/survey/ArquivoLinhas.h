#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <optional>

// Text files as lists of lines: a line ends at CR LF, CR or LF, and a last line without an end
// still counts.
QByteArrayList SepararLinhas(const QByteArray& conteudo);
// The lines as text: each line UTF-8 when it is valid UTF-8, else Windows-1252.
QStringList LinhasDeTexto(const QByteArray& conteudo);
// The lines of a file (LinhasDeTexto); nothing when it cannot be read.
std::optional<QStringList> LerLinhas(const QString& arquivo);
// Replaces the file with the lines in UTF-8, each ended by CR LF; false when it cannot be
// written (an earlier file then stays as it was).
bool GravarLinhas(const QString& arquivo, const QStringList& linhas);
