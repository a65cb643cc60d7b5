#include "labels/editor/TiposCodigoBarras.h"

const QList<TTipoCodigoBarras>& TiposCodigoBarras(bool bidimensional) {
    static const QList<TTipoCodigoBarras> lineares = {
        {QStringLiteral("bcCode128"), QStringLiteral("Code 128")},
        {QStringLiteral("bcCode128A"), QStringLiteral("Code 128 A")},
        {QStringLiteral("bcCode128B"), QStringLiteral("Code 128 B")},
        {QStringLiteral("bcCode128C"), QStringLiteral("Code 128 C")},
        {QStringLiteral("bcCode39"), QStringLiteral("Code 39")},
        {QStringLiteral("bcCode39Extended"), QStringLiteral("Code 39 estendido")},
        {QStringLiteral("bcCode93"), QStringLiteral("Code 93")},
        {QStringLiteral("bcCode93Extended"), QStringLiteral("Code 93 estendido")},
        {QStringLiteral("bcCodeEAN13"), QStringLiteral("EAN-13")},
        {QStringLiteral("bcCodeEAN8"), QStringLiteral("EAN-8")},
        {QStringLiteral("bcCodeUPC_A"), QStringLiteral("UPC-A")},
        {QStringLiteral("bcCodeUPC_E0"), QStringLiteral("UPC-E (sistema 0)")},
        {QStringLiteral("bcCodeUPC_E1"), QStringLiteral("UPC-E (sistema 1)")},
        {QStringLiteral("bcCodeUPC_Supp2"), QStringLiteral("Suplemento UPC de 2 dígitos")},
        {QStringLiteral("bcCodeUPC_Supp5"), QStringLiteral("Suplemento UPC de 5 dígitos")},
        {QStringLiteral("bcCodeEAN128"), QStringLiteral("EAN-128 (GS1-128)")},
        {QStringLiteral("bcCodeEAN128A"), QStringLiteral("EAN-128 A")},
        {QStringLiteral("bcCodeEAN128B"), QStringLiteral("EAN-128 B")},
        {QStringLiteral("bcCodeEAN128C"), QStringLiteral("EAN-128 C")},
        {QStringLiteral("bcGS1Code128"), QStringLiteral("GS1 Code 128")},
        {QStringLiteral("bcCode_2_5_interleaved"), QStringLiteral("2 de 5 intercalado (ITF)")},
        {QStringLiteral("bcCode_2_5_industrial"), QStringLiteral("2 de 5 industrial")},
        {QStringLiteral("bcCode_2_5_matrix"), QStringLiteral("2 de 5 matricial")},
        {QStringLiteral("bcCodeCodabar"), QStringLiteral("Codabar")},
        {QStringLiteral("bcCodeMSI"), QStringLiteral("MSI Plessey")},
        {QStringLiteral("bcCodePostNet"), QStringLiteral("PostNet")},
        {QStringLiteral("bcCodeUSPSIntelligentMail"), QStringLiteral("USPS Intelligent Mail")},
    };
    static const QList<TTipoCodigoBarras> bidimensionais = {
        {QStringLiteral("bcCodeQR"), QStringLiteral("QR Code")},
        {QStringLiteral("bcCodeDataMatrix"), QStringLiteral("Data Matrix")},
        {QStringLiteral("bcCodePDF417"), QStringLiteral("PDF417")},
        {QStringLiteral("bcCodeAztec"), QStringLiteral("Aztec")},
        {QStringLiteral("bcCodeMaxiCode"), QStringLiteral("MaxiCode")},
    };
    return bidimensional ? bidimensionais : lineares;
}
