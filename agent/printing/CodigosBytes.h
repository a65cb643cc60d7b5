#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The job text notation of the port printers: "#" and up to three decimal digits stand for one
// byte, and one QR code may be written as "<QRC>content</QRC>".

// The QR command variant and module size of [Impressão] "Modelo QRCode" and "Tamanho QRCode".
struct TConfigQRCode {
    QString modelo = QStringLiteral("BEMATECH_4200_TM");
    int tamanho = 1;
};

// Reads the two QR settings; a size below 1 (or no number) is 1.
TConfigQRCode LerConfigQRCode();

// Replaces the first QR tag pair by the printer's QR command for its content.
QByteArray ExpandirQRCode(QByteArrayView texto, const TConfigQRCode& config);
// The same with the settings of the moment; pending events are processed afterwards.
QByteArray ExpandirQRCode(QByteArrayView texto);

// Expands the QR tag, then every byte code, into the bytes that go to the printer. Linear in the
// text's length.
QByteArray ExpandirCodigos(QByteArrayView texto, const TConfigQRCode& config);
QByteArray ExpandirCodigos(QByteArrayView texto);

// A settings list of decimal byte values ("27,64", "27 64", '"27" 64'); 0 and empty items add
// nothing.
QByteArray DecodificarComandos(const QString& texto);
