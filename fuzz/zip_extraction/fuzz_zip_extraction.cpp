#include "commands/ArquivoZip.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

// Any bytes as an archive: opening and extracting either throws runtime_error or writes only
// inside the target folder; nothing ever appears beside it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir raiz;
    const QString zip = raiz.filePath(QStringLiteral("a.zip"));
    const QString destino = raiz.filePath(QStringLiteral("destino/interna"));
    QFile arquivo(zip);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        arquivo.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size)) {
        std::abort();
    }
    arquivo.close();
    try {
        const TArquivoZip entradas(zip);
        for (qsizetype i = 0; i < entradas.Entradas().size(); ++i) {
            entradas.Extrair(i, destino);
        }
    } catch (const std::runtime_error&) {
    }
    const QStringList aoLado =
        QDir(raiz.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList naPasta =
        QDir(raiz.filePath(QStringLiteral("destino")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (!(aoLado == QStringList{"a.zip"} || aoLado == QStringList{"a.zip", "destino"}) ||
        !(naPasta.isEmpty() || naPasta == QStringList{"interna"})) {
        std::abort();
    }
    QDir(raiz.filePath(QStringLiteral("destino"))).removeRecursively();
    return 0;
}
