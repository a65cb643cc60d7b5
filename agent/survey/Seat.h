#pragma once

#include "survey/Plauson.h"

// The SEAT satisfaction keypad, whose own software meets the agent only through files: the
// agent hands over each attendance and pairs the software's daily report lines with them by
// position. A new object serves every command (it never becomes active).
class TSEAT : public TPlauson {
public:
    bool Ativar() override;
    bool IniciarPesquisa(const QByteArray& informacao) override;
    // Always true; errors reading reports or writing files are raised.
    bool ObterResposta(const QString& arquivoDestino) override;
    // Archives the reports and attendances of earlier days; rename failures are ignored.
    bool LimparPesquisa() override;
};
