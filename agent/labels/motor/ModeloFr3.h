#pragma once

#include "base/Logs.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <memory>
#include <pugixml.hpp>

// A label template in the report designer's XML format. The XML tree is kept whole, so saving
// without edits writes back every element and attribute, interpreted or not; the typed view below
// is read from it. Lengths are pixels at 96 dpi unless a name says millimetres.

struct TFonteFr3 {
    QString Nome = QStringLiteral("Arial");
    double Altura = 13;  // pixels at 96 dpi
    bool Negrito = false, Italico = false, Sublinhado = false, Riscado = false;
    QColor Cor = Qt::black;
};

struct TMolduraFr3 {
    enum Lado { Esquerda = 1, Direita = 2, Topo = 4, Base = 8 };
    int Lados = 0;
    double Largura = 1;
    QColor Cor = Qt::black;
};

// DisplayFormat.* as written; the data side maps them onto its formats.
struct TFormatoFr3 {
    QString Tipo;  // Kind: fkText, fkNumeric, fkDateTime, fkBoolean
    QString Formato;
    QString SeparadorDecimal;
    QString SeparadorMilhar;
};

enum class TTipoObjetoFr3 { Memo, CodigoBarras, CodigoBarras2D, Figura, Linha, Forma };

struct TObjetoFr3 {
    TTipoObjetoFr3 Tipo = TTipoObjetoFr3::Memo;
    QString Nome;
    QRectF Area;  // relative to its band
    TFonteFr3 Fonte;
    TMolduraFr3 Moldura;
    QColor Fundo;  // invalid: transparent
    // Where the value comes from: a field of a data set, an expression, or a fixed text.
    QString DataSetName, DataField, Expressao, Texto;
    TFormatoFr3 Formato;
    // Memo
    Qt::Alignment Alinhamento = Qt::AlignLeft | Qt::AlignTop;
    bool Justificado = false;
    bool QuebraLinha = true;
    bool TagsHtml = false;
    bool LarguraAutomatica = false;
    double EspacoCaracteres = 0, EspacoLinhas = 2, MargemX = 2, MargemY = 1;
    int Rotacao = 0;  // degrees, counter-clockwise
    // Barcodes
    QString TipoBarra;
    bool MostrarTexto = true;
    double Zoom = 1;
    int NivelErro = 0;  // 2D: 0 = the symbology's default
    double TamanhoPixel = 0, ZonaSilencio = 0;
    // Pictures
    QImage Figura;
    bool Esticar = true, ManterProporcao = true, Centralizar = false;
    // Lines and shapes
    bool Diagonal = false;
    QString Forma;  // skRectangle, skEllipse...
    double Curvatura = 0;
};

enum class TTipoBandaFr3 {
    TituloRelatorio,
    CabecalhoPagina,
    Cabecalho,
    DadosMestre,
    Rodape,
    RodapePagina,
    Sumario,
    Filha
};

struct TBandaFr3 {
    TTipoBandaFr3 Tipo = TTipoBandaFr3::DadosMestre;
    QString Nome;
    double Topo = 0;  // designer position only: orders the bands
    double Esquerda = 0, Largura = 0, Altura = 0;
    pugi::xml_node No;  // its element in the tree, for the editor
    QString NomeFilha;  // Child: the band printed right after this one
    // Page header and footer on the first and last pages; a data header again on every page
    // its data continues on.
    bool NaPrimeiraPagina = true, NaUltimaPagina = true, RepetirNaNovaPagina = false;
    // Data bands
    QString DataSetName;
    int RowCount = 0;
    bool NovaPagina = false;
    int Colunas = 1;
    double LarguraColuna = 0, EspacoColunas = 0;
    QList<TObjetoFr3> Objetos;
};

struct TPaginaFr3 {
    double LarguraMm = 210, AlturaMm = 297;
    double MargemEsquerdaMm = 0, MargemDireitaMm = 0, MargemTopoMm = 0, MargemBaseMm = 0;
    bool TituloAntesCabecalho = true;
    int Colunas = 1;
    double LarguraColunaMm = 0;
    QList<double> PosicoesColunasMm;
    QList<TBandaFr3> Bandas;  // ordered by their designer position
};

class TModeloFr3 {
public:
    // Bounds no template may pass.
    static constexpr double LadoMaximoPaginaMm = 2000;
    static constexpr int RowCountMaximo = 10000;
    static constexpr qint64 PixelsMaximosFigura = 50'000'000;
    // All pictures of one template together, as small compressed files can hold huge pictures.
    static constexpr qint64 PixelsMaximosFiguras = 100'000'000;

    static inline const QString PrefixoErro = QStringLiteral("Erro carregando layout: ");

    // "" or PrefixoErro + the reason. Unknown classes and attributes are kept, skipped, and
    // reported once each through log.
    QString Carregar(QByteArrayView bytes, const TEventoLog& log = {});
    void Limpar();
    QByteArray Salvar() const;
    // Reads the typed view again from the tree as it now stands, after edits to Documento():
    // "" or PrefixoErro + the reason, the typed view then empty.
    QString Reler(const TEventoLog& log = {});

    const QList<TPaginaFr3>& Paginas() const { return paginas_; }
    // The tree itself, for the editor.
    pugi::xml_document& Documento() { return *documento_; }
    const pugi::xml_document& Documento() const { return *documento_; }

private:
    std::unique_ptr<pugi::xml_document> documento_ = std::make_unique<pugi::xml_document>();
    QList<TPaginaFr3> paginas_;
};
