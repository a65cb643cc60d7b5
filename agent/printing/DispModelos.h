#pragma once

#include "printing/DispMatricial.h"

// The port printer models: each only adds its own bytes around the generic jobs.

class TDispTMU675 : public TDispMatricial {
public:
    QByteArray IniciarImpressao(int linhas, bool invertido) override;
    QByteArray ImprimirTexto(QByteArrayView texto, int linhas, bool invertido) override;
    QByteArray ImprimirCupom(QByteArrayView texto, int vias) override;
    QByteArray PrepararImpressora() override;
};

class TDispTM295 : public TDispMatricial {
public:
    QByteArray IniciarImpressao(int linhas, bool invertido) override;
    QByteArray ImprimirTexto(QByteArrayView texto, int linhas, bool invertido) override;
    QByteArray ImprimirCupom(QByteArrayView texto, int vias) override;
};

class TDispLX300 : public TDispMatricial {
public:
    QByteArray IniciarImpressao(int linhas, bool invertido) override;
    QByteArray ImprimirTexto(QByteArrayView texto, int linhas, bool invertido) override;
};
