#include "printing/DispModelos.h"

namespace {

QByteArray Bytes(std::initializer_list<unsigned char> valores) {
    QByteArray bytes;
    for (unsigned char valor : valores) {
        bytes.append(static_cast<char>(valor));
    }
    return bytes;
}

// ESC { n: upside-down printing on or off.
QByteArray Invertido(bool invertido) {
    return Bytes({0x1B, 0x7B, static_cast<unsigned char>(invertido ? 1 : 0)});
}

}  // namespace

QByteArray TDispTMU675::IniciarImpressao(int, bool invertido) {
    // Initialize, line spacing 19, character table 3, print mode 1.
    return EnviarComandoModelo(
        Bytes({0x1B, 0x40, 0x1B, 0x33, 0x13, 0x1B, 0x74, 0x03, 0x1B, 0x21, 0x01}) +
        Invertido(invertido));
}

QByteArray TDispTMU675::ImprimirTexto(QByteArrayView texto, int linhas, bool invertido) {
    return ImprimirEtiqueta(texto.toByteArray() + '\x0C', linhas, invertido);
}

QByteArray TDispTMU675::ImprimirCupom(QByteArrayView texto, int vias) {
    // Initialize, paper sensor 3, character table 3, upside-down off, default line spacing.
    const QByteArray prefixo =
        Bytes({0x1B, 0x40, 0x1B, 0x63, 0x30, 0x03, 0x1B, 0x74, 0x03, 0x1B, 0x7B, 0x00, 0x1B, 0x32});
    return TDispMatricial::ImprimirCupom(prefixo + texto.toByteArray(), vias);
}

QByteArray TDispTMU675::PrepararImpressora() {
    return EnviarComandoModelo(Bytes({0x1B, 0x63, 0x30, 0x04, 0x1B, 0x63, 0x31, 0x03}));
}

QByteArray TDispTM295::IniciarImpressao(int, bool invertido) {
    // Initialize, line spacing 5, print mode 1.
    return EnviarComandoModelo(Bytes({0x1B, 0x40, 0x1B, 0x33, 0x05, 0x1B, 0x21, 0x01}) +
                               Invertido(invertido));
}

QByteArray TDispTM295::ImprimirTexto(QByteArrayView texto, int linhas, bool invertido) {
    // ESC q ejects the slip.
    return ImprimirEtiqueta(texto.toByteArray() + Bytes({0x1B, 0x71}), linhas, invertido);
}

QByteArray TDispTM295::ImprimirCupom(QByteArrayView texto, int vias) {
    return TDispMatricial::ImprimirCupom(Bytes({0x1B, 0x40}) + texto.toByteArray(), vias);
}

QByteArray TDispLX300::IniciarImpressao(int linhas, bool) {
    // Initialize, page length in lines.
    return EnviarComandoModelo(Bytes({0x1B, 0x40, 0x1B, 0x43, static_cast<unsigned char>(linhas)}));
}

QByteArray TDispLX300::ImprimirTexto(QByteArrayView texto, int linhas, bool invertido) {
    // Condensed print, then a form feed after the text.
    return ImprimirEtiqueta('\x0F' + texto.toByteArray() + '\x0C', linhas, invertido);
}
