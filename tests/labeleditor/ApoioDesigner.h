#pragma once

#include "labels/DadosEtiqueta.h"

#include <QDateTime>

// The sample the designer tests work on: a few fields of a label job, two records.
inline TDadosEtiqueta AmostraDesigner() {
    TDadosEtiqueta amostra;
    amostra.DefinirCampos({{QStringLiteral("nome"), TTipoCampo::Texto, 512},
                           {QStringLiteral("codigo"), TTipoCampo::Texto, 512},
                           {QStringLiteral("selo"), TTipoCampo::Texto, 512},
                           {QStringLiteral("quantidade"), TTipoCampo::Inteiro, 0}});
    amostra.AcrescentarRegistro({QStringLiteral("MARIA APARECIDA SOUZA"),
                                 QStringLiteral("7894900011517"), QStringLiteral("ABC12345-XY"),
                                 3});
    amostra.AcrescentarRegistro({QStringLiteral("JOSE DA SILVA"), QStringLiteral("7891000100103"),
                                 QStringLiteral("ABC12346-XY"), 1});
    return amostra;
}
