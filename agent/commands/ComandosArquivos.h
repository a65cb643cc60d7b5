#pragma once

#include "commands/LocalService.h"

// WRITEFILES|folder|base64 archive: extracts the archive into the folder, creating it.
void ComandoWriteFiles(TLocalService& servico, const TRequisicao& requisicao, QByteArray& resposta);
// ZIPFILES|folder: packs the files directly in the folder; "OK|" and the archive in base64.
void ComandoZipFiles(TLocalService& servico, const TRequisicao& requisicao, QByteArray& resposta);
// WRITEXMLMAS|base64 archive: certificate pairs into [MAS] "Pasta saida PDF", everything else
// into [MAS] "Pasta saida".
void ComandoWriteXmlMas(TLocalService& servico, const TRequisicao& requisicao,
                        QByteArray& resposta);
