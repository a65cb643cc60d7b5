#pragma once

#include "commands/LocalService.h"

#include <optional>

// Port and coupon printing: PRINTTEXT, PRINTMULTIPLETEXT (multiplosCupons false), PRINTCUPOM,
// PRINTMULTIPLECUPOM (multiplosCupons true) and PRINTAUTENTICACAO.
void ComandoPrintText(TLocalService& servico, const TRequisicao& requisicao, QByteArray& resposta);
void ComandoPrintCupom(TLocalService& servico, const TRequisicao& requisicao, QByteArray& resposta);
void ComandoPrintAutenticacao(TLocalService& servico, const TRequisicao& requisicao,
                              QByteArray& resposta);
void ImprimirMultiplos(TLocalService& servico, const TRequisicao& requisicao, QByteArray& resposta,
                       bool multiplosCupons);

// The printer list and the label print run: GETPRINTERS, GETPRINTERTYPE, STARTPRINT,
// FINISHPRINT and SETPRINTERREADY.
void ComandoGetPrinters(TLocalService& servico, const TRequisicao& requisicao,
                        QByteArray& resposta);
void ComandoGetPrinterType(TLocalService& servico, const TRequisicao& requisicao,
                           QByteArray& resposta);
void ComandoStartPrint(TLocalService& servico, const TRequisicao& requisicao, QByteArray& resposta);
void ComandoFinishPrint(TLocalService& servico, const TRequisicao& requisicao,
                        QByteArray& resposta);
void ComandoSetPrinterReady(TLocalService& servico, const TRequisicao& requisicao,
                            QByteArray& resposta);

// A whole decimal number of 32 bits, with an optional sign; nothing else around it.
std::optional<int> InteiroDecimal(QByteArrayView texto);
