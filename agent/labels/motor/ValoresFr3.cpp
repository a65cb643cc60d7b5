#include "labels/motor/ValoresFr3.h"

#include <cmath>

namespace ValoresFr3 {

double Numero(QStringView texto, double padrao) {
    QString t = texto.trimmed().toString();
    t.replace(u',', u'.');
    bool ok = false;
    const double valor = t.toDouble(&ok);
    return ok && std::isfinite(valor) ? valor : padrao;
}

QString TextoNumero(double valor, QChar separadorDecimal) {
    QString texto = QString::number(valor, 'f', 8);
    while (texto.endsWith(u'0')) {
        texto.chop(1);
    }
    if (texto.endsWith(u'.')) {
        texto.chop(1);
    }
    if (texto == u"-0") {
        return QStringLiteral("0");
    }
    return texto.replace(u'.', separadorDecimal);
}

int Inteiro(QStringView texto, int padrao) {
    const double valor = Numero(texto, padrao);
    if (valor > 2e9 || valor < -2e9) {
        return padrao;
    }
    return static_cast<int>(valor);
}

bool Booleano(QStringView texto, bool padrao) {
    if (texto.compare(u"True", Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (texto.compare(u"False", Qt::CaseInsensitive) == 0) {
        return false;
    }
    return padrao;
}

namespace {
constexpr qint64 clNone = 0x1FFFFFFF;
constexpr qint64 clDefault = 0x20000000;

QColor CorDoSistema(int indice) {
    switch (indice) {
        case 5:   // clWindow
        case 14:  // clHighlightText
            return Qt::white;
        case 4:   // clMenu
        case 15:  // clBtnFace
            return QColor(0xF0, 0xF0, 0xF0);
        case 16:  // clBtnShadow
            return QColor(0xA0, 0xA0, 0xA0);
        case 17:  // clGrayText
            return QColor(0x6D, 0x6D, 0x6D);
        default:  // the text colours and everything else print black
            return Qt::black;
    }
}

const QList<std::pair<QStringView, QRgb>> coresNomeadas = {
    {u"clBlack", 0x000000},  {u"clWhite", 0xFFFFFF},  {u"clRed", 0xFF0000},
    {u"clGreen", 0x008000},  {u"clBlue", 0x0000FF},   {u"clYellow", 0xFFFF00},
    {u"clGray", 0x808080},   {u"clSilver", 0xC0C0C0}, {u"clMaroon", 0x800000},
    {u"clNavy", 0x000080},   {u"clOlive", 0x808000},  {u"clPurple", 0x800080},
    {u"clTeal", 0x008080},   {u"clLime", 0x00FF00},   {u"clAqua", 0x00FFFF},
    {u"clFuchsia", 0xFF00FF}};
}  // namespace

QColor Cor(QStringView texto, QColor padrao) {
    const QStringView t = texto.trimmed();
    if (t.compare(u"clNone", Qt::CaseInsensitive) == 0) {
        return {};
    }
    for (const auto& [nome, rgb] : coresNomeadas) {
        if (t.compare(nome, Qt::CaseInsensitive) == 0) {
            return QColor(rgb);
        }
    }
    bool ok = false;
    qint64 valor = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
    if (!ok) {
        return padrao;
    }
    if (valor == clNone || valor == clDefault) {
        return {};
    }
    if (valor < 0) {
        return CorDoSistema(static_cast<int>(valor & 0xFF));
    }
    valor &= 0xFFFFFF;
    return QColor(static_cast<int>(valor & 0xFF), static_cast<int>((valor >> 8) & 0xFF),
                  static_cast<int>((valor >> 16) & 0xFF));
}

QList<double> Numeros(QStringView linhas) {
    QList<double> numeros;
    for (QStringView linha : linhas.split(u'\n')) {
        linha = linha.trimmed();
        if (!linha.isEmpty()) {
            numeros.append(Numero(linha));
        }
    }
    return numeros;
}

int Conjunto(QStringView texto, const QList<QStringView>& nomesDosBits) {
    const QStringView t = texto.trimmed();
    if (!t.startsWith(u'[')) {
        return Inteiro(t);
    }
    int bits = 0;
    for (QStringView nome : t.mid(1, t.size() - 2).split(u',')) {
        const qsizetype bit = nomesDosBits.indexOf(nome.trimmed());
        if (bit >= 0) {
            bits |= 1 << bit;
        }
    }
    return bits;
}

}  // namespace ValoresFr3
