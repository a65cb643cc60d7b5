#pragma once

#include "commands/LocalService.h"

// GETVERSION: "OK|10|" and the computer name; the 10 is the protocol's fixed version number.
void ComandoGetVersion(TLocalService& servico, const TRequisicao& requisicao, QByteArray& resposta);
