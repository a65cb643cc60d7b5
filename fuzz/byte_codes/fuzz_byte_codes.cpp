#include "ReferenciaCodigos.h"
#include "printing/CodigosBytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The first byte picks the QR variant and module size. The expansion of any text equals the
// rules applied literally to its QR-expanded form; a settings byte list decodes without fault.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 4096) {
        return 0;
    }
    const TConfigQRCode config{
        (data[0] & 1) ? QStringLiteral("EPSON_TM_T20") : QStringLiteral("BEMATECH_4200_TM"),
        1 + (data[0] >> 1)};
    const QByteArrayView texto(reinterpret_cast<const char*>(data + 1),
                               static_cast<qsizetype>(size - 1));
    if (ExpandirCodigos(texto, config) != ExpandirCodigosLiteral(ExpandirQRCode(texto, config))) {
        std::abort();
    }
    DecodificarComandos(QString::fromLatin1(texto));
    return 0;
}
