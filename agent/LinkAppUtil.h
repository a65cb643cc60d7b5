#pragma once

#include <QString>
#include <QStringList>

// Settings file "srn.ini" in the program folder. Every call opens the file, does one read or
// write and closes it, so a change on disk applies to the next read. Section and key names match
// without regard to case; the file is stored in Windows-1252 with CR LF lines.
QString LerTexto(const QString& secao, const QString& chave, const QString& padrao);
int LerInteiro(const QString& secao, const QString& chave, int padrao);
bool LerBooleano(const QString& secao, const QString& chave, bool padrao);
// Writes throw std::runtime_error (UTF-8 message) when the file cannot be written.
void GravarTexto(const QString& secao, const QString& chave, const QString& valor);
void GravarInteiro(const QString& secao, const QString& chave, int valor);
void GravarBooleano(const QString& secao, const QString& chave, bool valor);

// The folder of the running executable, ending in "/". Tests point it at a temporary folder.
QString PastaPrograma();
void DefinirPastaPrograma(const QString& pasta);
QString ArquivoConfiguracao();

// A drive path ("C:\VOZ-UV\...") resolved through [Unidades]; other texts only get "/" for "\".
QString ResolverCaminho(const QString& caminho);

void VersaoPrograma(QString& versao, QString& data);
QString NomeComputador();

// Runs the event loop for ms milliseconds, so sockets and timers keep working during a pause.
void Aguardar(int ms);
