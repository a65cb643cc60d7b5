#pragma once

#include "commands/LocalService.h"

// STARTPESQUISA|informação: starts a survey on the configured device; "OK|1".
void ComandoStartPesquisa(TLocalService& servico, const TRequisicao& requisicao,
                          QByteArray& resposta);
// GETRESPOSTAPESQUISA: "OK|" and the answers file's lines, "OK|0" when there is none.
void ComandoGetRespostaPesquisa(TLocalService& servico, const TRequisicao& requisicao,
                                QByteArray& resposta);
// LIMPAPESQUISA: clears the device's answers; "OK".
void ComandoLimpaPesquisa(TLocalService& servico, const TRequisicao& requisicao,
                          QByteArray& resposta);
