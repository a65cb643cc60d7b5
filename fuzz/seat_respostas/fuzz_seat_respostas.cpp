// The keypad's report and the day's attendances (split at the first byte 0), read as lines and
// paired into answer lines.
#include "survey/ArquivoLinhas.h"
#include "survey/RespostasSeat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArray entrada(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    const qsizetype zero = entrada.indexOf('\0');
    const QStringList relatorio = LinhasDeTexto(zero < 0 ? entrada : entrada.left(zero));
    const QStringList atendimentos = LinhasDeTexto(zero < 0 ? QByteArray() : entrada.mid(zero + 1));
    const QStringList respostas = ParearRespostas(relatorio, atendimentos);

    const qsizetype esperadas =
        std::min(std::max<qsizetype>(relatorio.size() - 1, 0), atendimentos.size());
    if (respostas.size() != esperadas) {
        std::abort();
    }
    for (qsizetype i = 0; i < respostas.size(); ++i) {
        const QString& linha = respostas[i];
        if (!linha.startsWith(QStringLiteral("PESQ;")) || !linha.endsWith(u';' + atendimentos[i])) {
            std::abort();
        }
    }
    return 0;
}
