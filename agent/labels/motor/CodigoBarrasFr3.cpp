#include "labels/motor/CodigoBarrasFr3.h"

#include "labels/motor/TextoFr3.h"

#include <zint.h>
#include <QHash>
#include <QPainterPath>
#include <cmath>
#include <memory>

namespace {

// zint's vector output spends two units on one module at scale 1.
constexpr double UnidadesPorModulo = 2;

const QHash<QString, int>& Simbologias() {
    static const QHash<QString, int> tabela = {
        {QStringLiteral("bcCode_2_5_interleaved"), BARCODE_C25INTER},
        {QStringLiteral("bcCode_2_5_industrial"), BARCODE_C25IND},
        {QStringLiteral("bcCode_2_5_matrix"), BARCODE_C25STANDARD},
        {QStringLiteral("bcCode39"), BARCODE_CODE39},
        {QStringLiteral("bcCode39Extended"), BARCODE_EXCODE39},
        {QStringLiteral("bcCode128"), BARCODE_CODE128},
        {QStringLiteral("bcCode128A"), BARCODE_CODE128},
        {QStringLiteral("bcCode128B"), BARCODE_CODE128B},
        {QStringLiteral("bcCode128C"), BARCODE_CODE128},
        {QStringLiteral("bcCode93"), BARCODE_CODE93},
        {QStringLiteral("bcCode93Extended"), BARCODE_CODE93},
        {QStringLiteral("bcCodeMSI"), BARCODE_MSI_PLESSEY},
        {QStringLiteral("bcCodePostNet"), BARCODE_POSTNET},
        {QStringLiteral("bcCodeCodabar"), BARCODE_CODABAR},
        {QStringLiteral("bcCodeEAN8"), BARCODE_EANX},
        {QStringLiteral("bcCodeEAN13"), BARCODE_EANX},
        {QStringLiteral("bcCodeUPC_A"), BARCODE_UPCA},
        {QStringLiteral("bcCodeUPC_E0"), BARCODE_UPCE},
        {QStringLiteral("bcCodeUPC_E1"), BARCODE_UPCE},
        {QStringLiteral("bcCodeUPC_Supp2"), BARCODE_EANX},
        {QStringLiteral("bcCodeUPC_Supp5"), BARCODE_EANX},
        {QStringLiteral("bcCodeEAN128"), BARCODE_GS1_128},
        {QStringLiteral("bcCodeEAN128A"), BARCODE_GS1_128},
        {QStringLiteral("bcCodeEAN128B"), BARCODE_GS1_128},
        {QStringLiteral("bcCodeEAN128C"), BARCODE_GS1_128},
        {QStringLiteral("bcCodeUSPSIntelligentMail"), BARCODE_USPS_IMAIL},
        {QStringLiteral("bcGS1Code128"), BARCODE_GS1_128},
        {QStringLiteral("bcCodeQR"), BARCODE_QRCODE},
        {QStringLiteral("bcCodePDF417"), BARCODE_PDF417},
        {QStringLiteral("bcCodeDataMatrix"), BARCODE_DATAMATRIX},
        {QStringLiteral("bcCodeAztec"), BARCODE_AZTEC},
        {QStringLiteral("bcCodeMaxiCode"), BARCODE_MAXICODE},
    };
    return tabela;
}

struct TApagarSimbolo {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using TSimbolo = std::unique_ptr<zint_symbol, TApagarSimbolo>;

// Encodes and lays out the vectors; "" or zint's reason.
QString Codificar(zint_symbol* s, const QByteArray& utf8) {
    const int erro = ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(utf8.constData()),
                                     static_cast<int>(utf8.size()));
    if (erro >= ZINT_ERROR) {
        return QString::fromUtf8(s->errtxt);
    }
    if (ZBarcode_Buffer_Vector(s, 0) >= ZINT_ERROR || !s->vector) {
        return QString::fromUtf8(s->errtxt);
    }
    return {};
}

TSimbolo NovoSimbolo(int simbologia, const TObjetoFr3& o, bool bidimensional) {
    TSimbolo s(ZBarcode_Create());
    s->symbology = simbologia;
    s->input_mode = UNICODE_MODE;
    s->show_hrt = !bidimensional && o.MostrarTexto ? 1 : 0;
    if (simbologia == BARCODE_QRCODE && o.NivelErro > 0) {
        s->option_1 = o.NivelErro;
    }
    if (bidimensional) {
        s->whitespace_width = s->whitespace_height = qRound(o.ZonaSilencio);
    }
    return s;
}

// The human-readable text in the object's font, in device dots.
struct TTextoLegivel {
    QFont fonte;
    double maiorFsize = 0;    // zint's size for the main text, drawn at the font's size
    double topo = 0;          // the text band's top: the bars' bottom
    double alturaObjeto = 0;  // the text is clipped here
};

double MaiorFsize(const zint_vector& v) {
    double maior = 0;
    for (const zint_vector_string* t = v.strings; t; t = t->next) {
        maior = qMax(maior, static_cast<double>(t->fsize));
    }
    return maior;
}

// How far zint's bars reach below the symbol's bar height (EAN/UPC guard bars), in zint units.
double DescidaBarras(const zint_symbol& s) {
    double fundo = 0;
    for (const zint_vector_rect* r = s.vector->rectangles; r; r = r->next) {
        fundo = qMax(fundo, static_cast<double>(r->y + r->height));
    }
    return qMax(0.0, fundo - s.height * UnidadesPorModulo);
}

// zint's strings keep their content and horizontal place (EAN/UPC split the digits in groups);
// the size comes from the object's font, and text zint puts under the bars hangs from their bottom.
void DesenharTextos(QPainter& pintor, const zint_vector& v, double k,
                    const TTextoLegivel& legivel) {
    pintor.save();
    pintor.setPen(Qt::black);
    pintor.setClipRect(QRectF(-v.width * k, 0, 3 * v.width * k, legivel.alturaObjeto),
                       Qt::IntersectClip);
    QFont f = legivel.fonte;
    for (const zint_vector_string* t = v.strings; t; t = t->next) {
        f.setPixelSize(qMax(1, qRound(legivel.fonte.pixelSize() * t->fsize / legivel.maiorFsize)));
        pintor.setFont(f);
        const QFontMetricsF medidas(f, pintor.device());
        const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(t->text), t->length);
        const double largura = medidas.horizontalAdvance(texto);
        const double x = t->halign == 1   ? t->x * k
                         : t->halign == 2 ? t->x * k - largura
                                          : t->x * k - largura / 2;
        const bool embaixo = t->y * k >= legivel.topo;
        const double base = embaixo ? legivel.topo + medidas.ascent() : t->y * k;
        pintor.drawText(QPointF(x, base), texto);
    }
    pintor.restore();
}

void DesenharVetores(QPainter& pintor, const zint_vector& v, double k) {
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(Qt::black);
    for (const zint_vector_rect* r = v.rectangles; r; r = r->next) {
        if (r->colour == 8) {  // white
            continue;
        }
        pintor.drawRect(QRectF(std::round(r->x * k), std::round(r->y * k), std::round(r->width * k),
                               std::round(r->height * k)));
    }
    for (const zint_vector_hexagon* h = v.hexagons; h; h = h->next) {
        QPainterPath caminho;
        const double raio = h->diameter * k / 2;
        for (int i = 0; i < 6; ++i) {
            const double a = (30 + 60 * i + h->rotation) * M_PI / 180;
            const QPointF p(h->x * k + raio * std::cos(a), h->y * k + raio * std::sin(a));
            i == 0 ? caminho.moveTo(p) : caminho.lineTo(p);
        }
        pintor.drawPath(caminho);
    }
    for (const zint_vector_circle* c = v.circles; c; c = c->next) {
        pintor.setBrush(Qt::NoBrush);
        pintor.setPen(QPen(c->colour ? Qt::white : Qt::black, c->width * k));
        const double raio = c->diameter * k / 2;
        pintor.drawEllipse(QPointF(c->x * k, c->y * k), raio, raio);
    }
}

}  // namespace

QString DesenharCodigoBarras(QPainter& pintor, const TObjetoFr3& o, const QString& dados) {
    const auto simbologia = Simbologias().constFind(o.TipoBarra);
    if (simbologia == Simbologias().constEnd()) {
        return QStringLiteral("tipo de código de barras desconhecido: ") + o.TipoBarra;
    }
    const bool bidimensional = o.Tipo == TTipoObjetoFr3::CodigoBarras2D;
    const QByteArray utf8 = dados.toUtf8();
    TSimbolo s = NovoSimbolo(*simbologia, o, bidimensional);
    QString erro = Codificar(s.get(), utf8);
    if (!erro.isEmpty()) {
        return erro;
    }

    // Device dots per template pixel, and the area with a quarter turn when rotated sideways.
    const QTransform base = pintor.worldTransform();
    const double escala = std::hypot(base.m11(), base.m12());
    const bool deitado = o.Rotacao == 90 || o.Rotacao == 270;
    const double larguraPontos = (deitado ? o.Area.height() : o.Area.width()) * escala;
    const double alturaPontos = (deitado ? o.Area.width() : o.Area.height()) * escala;
    const double modulosLargura = s->vector->width / UnidadesPorModulo;
    int modulo = qMax(1, static_cast<int>(larguraPontos / modulosLargura));
    TTextoLegivel legivel;
    if (bidimensional) {
        const double modulosAltura = s->vector->height / UnidadesPorModulo;
        modulo = qMax(1, static_cast<int>(
                             qMin(larguraPontos / modulosLargura, alturaPontos / modulosAltura)));
        if (o.TamanhoPixel > 0) {
            modulo = qBound(1, qRound(o.TamanhoPixel * o.Zoom * escala), modulo);
        }
    } else {
        // The text is the object's font at the same physical size on every device, and the bars
        // take the height it leaves, never less than a module.
        legivel.fonte = FonteQt(o.Fonte);
        legivel.fonte.setPixelSize(qMax(1, qRound(o.Fonte.Altura * escala)));
        legivel.maiorFsize = MaiorFsize(*s->vector);
        legivel.alturaObjeto = alturaPontos;
        double reserva = DescidaBarras(*s) / UnidadesPorModulo * modulo;
        if (legivel.maiorFsize > 0) {
            reserva = qMax(reserva, QFontMetricsF(legivel.fonte, pintor.device()).height());
        }
        const double barras = qMax(1.0, (alturaPontos - reserva) / modulo);
        legivel.topo = barras * modulo;
        s = NovoSimbolo(*simbologia, o, false);
        s->height = static_cast<float>(barras);
        erro = Codificar(s.get(), utf8);
        if (!erro.isEmpty()) {
            return erro;
        }
    }

    pintor.save();
    // Whole dots: the origin lands on a device pixel and every module spans `modulo` dots.
    QPointF canto = o.Area.topLeft();
    const QPointF centro = o.Area.center();
    QTransform giro;
    giro.translate(centro.x(), centro.y()).rotate(-o.Rotacao).translate(-centro.x(), -centro.y());
    const QSizeF tamanho = deitado ? o.Area.size().transposed() : o.Area.size();
    canto = QPointF(centro.x() - tamanho.width() / 2, centro.y() - tamanho.height() / 2);
    const QTransform dispositivo = giro * base;
    const QPointF origem = dispositivo.map(canto);
    const double angulo = std::atan2(dispositivo.m12(), dispositivo.m11()) * 180 / M_PI;
    QTransform pontos;
    pontos.translate(std::round(origem.x()), std::round(origem.y())).rotate(angulo);
    pintor.setWorldTransform(pontos);
    pintor.setRenderHint(QPainter::Antialiasing, false);
    DesenharVetores(pintor, *s->vector, modulo / UnidadesPorModulo);
    if (legivel.maiorFsize > 0) {
        DesenharTextos(pintor, *s->vector, modulo / UnidadesPorModulo, legivel);
    }
    pintor.restore();
    return {};
}
