#include "labels/motor/LeitorFr3.h"

#include "labels/motor/FiguraFr3.h"
#include "labels/motor/ValoresFr3.h"

#include <QSet>

using namespace ValoresFr3;

namespace {

// Lengths beyond a 2 m page are cut there, so no coordinate can grow without bound.
constexpr double LimitePixels = TModeloFr3::LadoMaximoPaginaMm * PixelsPorMm;

double Limitar(double pixels) {
    return qBound(-LimitePixels, pixels, LimitePixels);
}

// Attributes every object or band may carry that change nothing drawn.
const QSet<QString> atributosDoDesigner = {
    QStringLiteral("Name"),
    QStringLiteral("Tag"),
    QStringLiteral("TagStr"),
    QStringLiteral("Description"),
    QStringLiteral("Restrictions"),
    QStringLiteral("ParentFont"),
    QStringLiteral("Font.Charset"),
    QStringLiteral("DataSet"),
    QStringLiteral("Hint"),
    QStringLiteral("Version"),
    QStringLiteral("IniFile"),
    QStringLiteral("ScriptLanguage"),
    QStringLiteral("DotMatrixReport"),
    QStringLiteral("HGuides.Text"),
    QStringLiteral("VGuides.Text"),
    QStringLiteral("PaperSize"),
};
// Option groups of the designer's preview and report dialogs.
const QStringList prefixosDoDesigner = {QStringLiteral("PreviewOptions."),
                                        QStringLiteral("ReportOptions."),
                                        QStringLiteral("PrintOptions.")};

bool DoDesigner(const QString& nome) {
    return atributosDoDesigner.contains(nome) ||
           std::any_of(prefixosDoDesigner.begin(), prefixosDoDesigner.end(),
                       [&](const QString& prefixo) { return nome.startsWith(prefixo); });
}

// The attributes of one element, remembering which were read; the rest are logged once per
// class and name for the whole load.
class TAtributos {
public:
    TAtributos(pugi::xml_node no, QSet<QString>& avisados, const TEventoLog& log)
        : no_(no), avisados_(avisados), log_(log) {}
    ~TAtributos() {
        const QString classe = QString::fromUtf8(no_.name());
        for (const pugi::xml_attribute atributo : no_.attributes()) {
            const QString nome = QString::fromUtf8(atributo.name());
            if (!lidos_.contains(nome) && !DoDesigner(nome)) {
                Avisar(classe + u'.' + nome,
                       QStringLiteral("Etiqueta: atributo ignorado %1.%2").arg(classe, nome));
            }
        }
    }
    bool Tem(const char* nome) {
        lidos_.insert(QString::fromUtf8(nome));
        return !no_.attribute(nome).empty();
    }
    QString Texto(const char* nome, const QString& padrao = {}) {
        return Tem(nome) ? QString::fromUtf8(no_.attribute(nome).value()) : padrao;
    }
    QByteArrayView Bytes(const char* nome) {
        Tem(nome);
        return QByteArrayView(no_.attribute(nome).value());
    }
    double Numero(const char* nome, double padrao = 0) {
        return Tem(nome) ? ValoresFr3::Numero(Texto(nome), padrao) : padrao;
    }
    double Pixels(const char* nome, double padrao = 0) { return Limitar(Numero(nome, padrao)); }
    int Inteiro(const char* nome, int padrao = 0) {
        return Tem(nome) ? ValoresFr3::Inteiro(Texto(nome), padrao) : padrao;
    }
    bool Booleano(const char* nome, bool padrao = false) {
        return Tem(nome) ? ValoresFr3::Booleano(Texto(nome), padrao) : padrao;
    }
    QColor Cor(const char* nome, QColor padrao = {}) {
        return Tem(nome) ? ValoresFr3::Cor(Texto(nome), padrao) : padrao;
    }
    void Avisar(const QString& chave, const QString& linha) {
        if (!avisados_.contains(chave)) {
            avisados_.insert(chave);
            if (log_) {
                log_(linha);
            }
        }
    }

private:
    pugi::xml_node no_;
    QSet<QString>& avisados_;
    const TEventoLog& log_;
    QSet<QString> lidos_;
};

bool Oculto(pugi::xml_node no) {
    return !ValoresFr3::Booleano(QString::fromUtf8(no.attribute("Visible").value()), true);
}

class TLeitor {
public:
    TLeitor(const TEventoLog& log) : log_(log) {}
    QList<TPaginaFr3> Ler(const pugi::xml_document& documento, QString& erro);

private:
    void ClasseDesconhecida(pugi::xml_node no) {
        const QString classe = QString::fromUtf8(no.name());
        TAtributos(no, avisados_, log_)
            .Avisar(classe, QStringLiteral("Etiqueta: classe ignorada %1").arg(classe));
    }
    bool LerPagina(pugi::xml_node no, TPaginaFr3& pagina, QString& erro);
    // False for a band or object the designer hid (Visible="False").
    bool LerBanda(pugi::xml_node no, TTipoBandaFr3 tipo, TBandaFr3& banda);
    bool LerObjeto(pugi::xml_node no, TObjetoFr3& objeto);
    void LerComum(TAtributos& a, TObjetoFr3& objeto);
    void LerMemo(TAtributos& a, TObjetoFr3& objeto);
    void LerCodigo(TAtributos& a, TObjetoFr3& objeto);
    void LerFigura(TAtributos& a, TObjetoFr3& objeto);

    const TEventoLog& log_;
    QSet<QString> avisados_;
    qint64 pixelsFiguras_ = 0;  // decoded so far, against the template's budget
};

const QList<std::pair<const char*, TTipoBandaFr3>> classesBanda = {
    {"TfrxReportTitle", TTipoBandaFr3::TituloRelatorio},
    {"TfrxPageHeader", TTipoBandaFr3::CabecalhoPagina},
    {"TfrxHeader", TTipoBandaFr3::Cabecalho},
    {"TfrxMasterData", TTipoBandaFr3::DadosMestre},
    {"TfrxFooter", TTipoBandaFr3::Rodape},
    {"TfrxPageFooter", TTipoBandaFr3::RodapePagina},
    {"TfrxReportSummary", TTipoBandaFr3::Sumario},
    {"TfrxChild", TTipoBandaFr3::Filha},
};

const QList<std::pair<const char*, TTipoObjetoFr3>> classesObjeto = {
    {"TfrxMemoView", TTipoObjetoFr3::Memo},
    {"TfrxSysMemoView", TTipoObjetoFr3::Memo},
    {"TfrxBarCodeView", TTipoObjetoFr3::CodigoBarras},
    {"TfrxBarcode2DView", TTipoObjetoFr3::CodigoBarras2D},
    {"TfrxPictureView", TTipoObjetoFr3::Figura},
    {"TfrxLineView", TTipoObjetoFr3::Linha},
    {"TfrxShapeView", TTipoObjetoFr3::Forma},
};

QList<TPaginaFr3> TLeitor::Ler(const pugi::xml_document& documento, QString& erro) {
    const pugi::xml_node raiz = documento.document_element();
    if (QByteArrayView(raiz.name()) != "TfrxReport") {
        erro = QStringLiteral("o modelo não é um relatório (raiz %1)")
                   .arg(raiz ? QString::fromUtf8(raiz.name()) : QStringLiteral("ausente"));
        return {};
    }
    TAtributos(raiz, avisados_, log_);  // scripts are not run: ScriptText is logged
    QList<TPaginaFr3> paginas;
    for (const pugi::xml_node filho : raiz.children()) {
        if (filho.type() != pugi::node_element) {
            continue;
        }
        const QByteArrayView classe(filho.name());
        if (classe == "TfrxReportPage") {
            TPaginaFr3 pagina;
            if (!LerPagina(filho, pagina, erro)) {
                return {};
            }
            paginas.append(std::move(pagina));
        } else if (classe != "TfrxDataPage" && classe != "Datasets" && classe != "Variables") {
            ClasseDesconhecida(filho);
        }
    }
    if (paginas.isEmpty()) {
        erro = QStringLiteral("o modelo não tem página");
    }
    return paginas;
}

bool TLeitor::LerPagina(pugi::xml_node no, TPaginaFr3& pagina, QString& erro) {
    {
        TAtributos a(no, avisados_, log_);
        pagina.LarguraMm = a.Numero("PaperWidth", pagina.LarguraMm);
        pagina.AlturaMm = a.Numero("PaperHeight", pagina.AlturaMm);
        pagina.MargemEsquerdaMm = a.Numero("LeftMargin");
        pagina.MargemDireitaMm = a.Numero("RightMargin");
        pagina.MargemTopoMm = a.Numero("TopMargin");
        pagina.MargemBaseMm = a.Numero("BottomMargin");
        pagina.Colunas = qBound(1, a.Inteiro("Columns", 1), 100);
        pagina.LarguraColunaMm = a.Numero("ColumnWidth");
        pagina.PosicoesColunasMm = ValoresFr3::Numeros(a.Texto("ColumnPositions.Text"));
        pagina.TituloAntesCabecalho = a.Booleano("TitleBeforeHeader", true);
    }
    const double limite = TModeloFr3::LadoMaximoPaginaMm;
    if (!(pagina.LarguraMm > 0 && pagina.AlturaMm > 0 && pagina.LarguraMm <= limite &&
          pagina.AlturaMm <= limite)) {
        erro = QStringLiteral("página de %1 x %2 mm fora do limite de 2 x 2 m")
                   .arg(pagina.LarguraMm)
                   .arg(pagina.AlturaMm);
        return false;
    }
    for (double* margem : {&pagina.MargemEsquerdaMm, &pagina.MargemDireitaMm, &pagina.MargemTopoMm,
                           &pagina.MargemBaseMm}) {
        *margem = qBound(0.0, *margem, limite);
    }
    for (const pugi::xml_node filho : no.children()) {
        if (filho.type() != pugi::node_element) {
            continue;
        }
        const auto classe = std::find_if(classesBanda.begin(), classesBanda.end(), [&](auto& c) {
            return QByteArrayView(filho.name()) == c.first;
        });
        if (classe == classesBanda.end()) {
            ClasseDesconhecida(filho);
            continue;
        }
        TBandaFr3 banda;
        if (LerBanda(filho, classe->second, banda)) {
            pagina.Bandas.append(std::move(banda));
        }
    }
    std::stable_sort(pagina.Bandas.begin(), pagina.Bandas.end(),
                     [](const TBandaFr3& a, const TBandaFr3& b) { return a.Topo < b.Topo; });
    return true;
}

bool TLeitor::LerBanda(pugi::xml_node no, TTipoBandaFr3 tipo, TBandaFr3& banda) {
    if (Oculto(no)) {
        return false;
    }
    {
        TAtributos a(no, avisados_, log_);
        a.Tem("Visible");
        banda.Tipo = tipo;
        banda.No = no;
        banda.Nome = a.Texto("Name");
        banda.Topo = a.Pixels("Top");
        banda.Esquerda = a.Pixels("Left");
        banda.Largura = qMax(0.0, a.Pixels("Width"));
        banda.Altura = qMax(0.0, a.Pixels("Height"));
        banda.NomeFilha = a.Texto("Child");
        if (tipo == TTipoBandaFr3::CabecalhoPagina || tipo == TTipoBandaFr3::RodapePagina) {
            banda.NaPrimeiraPagina = a.Booleano("PrintOnFirstPage", true);
        }
        if (tipo == TTipoBandaFr3::RodapePagina) {
            banda.NaUltimaPagina = a.Booleano("PrintOnLastPage", true);
        }
        if (tipo == TTipoBandaFr3::Cabecalho) {
            banda.RepetirNaNovaPagina = a.Booleano("ReprintOnNewPage");
        }
        if (tipo == TTipoBandaFr3::DadosMestre) {
            banda.DataSetName = a.Texto("DataSetName");
            const int linhas = a.Inteiro("RowCount");
            banda.RowCount = qBound(0, linhas, TModeloFr3::RowCountMaximo);
            if (linhas > TModeloFr3::RowCountMaximo) {
                a.Avisar(banda.Nome + QStringLiteral("#RowCount"),
                         QStringLiteral("Etiqueta: RowCount %1 de %2 limitado a %3")
                             .arg(linhas)
                             .arg(banda.Nome)
                             .arg(TModeloFr3::RowCountMaximo));
            }
            banda.NovaPagina = a.Booleano("StartNewPage");
            banda.Colunas = qBound(1, a.Inteiro("Columns", 1), 100);
            banda.LarguraColuna = qMax(0.0, a.Pixels("ColumnWidth"));
            banda.EspacoColunas = qMax(0.0, a.Pixels("ColumnGap"));
        }
    }
    for (const pugi::xml_node filho : no.children()) {
        if (filho.type() != pugi::node_element) {
            continue;
        }
        TObjetoFr3 objeto;
        if (LerObjeto(filho, objeto)) {
            banda.Objetos.append(std::move(objeto));
        }
    }
    return true;
}

bool TLeitor::LerObjeto(pugi::xml_node no, TObjetoFr3& objeto) {
    const auto classe = std::find_if(classesObjeto.begin(), classesObjeto.end(),
                                     [&](auto& c) { return QByteArrayView(no.name()) == c.first; });
    if (classe == classesObjeto.end()) {
        ClasseDesconhecida(no);
        return false;
    }
    for (const pugi::xml_node filho : no.children()) {
        if (filho.type() == pugi::node_element) {
            ClasseDesconhecida(filho);
        }
    }
    if (Oculto(no)) {
        return false;  // kept in the tree, never drawn
    }
    TAtributos a(no, avisados_, log_);
    a.Tem("Visible");
    objeto.Tipo = classe->second;
    LerComum(a, objeto);
    switch (objeto.Tipo) {
        case TTipoObjetoFr3::Memo:
            LerMemo(a, objeto);
            break;
        case TTipoObjetoFr3::CodigoBarras:
        case TTipoObjetoFr3::CodigoBarras2D:
            LerCodigo(a, objeto);
            break;
        case TTipoObjetoFr3::Figura:
            LerFigura(a, objeto);
            break;
        case TTipoObjetoFr3::Linha:
            objeto.Diagonal = a.Booleano("Diagonal");
            break;
        case TTipoObjetoFr3::Forma:
            objeto.Forma = a.Texto("Shape", QStringLiteral("skRectangle"));
            objeto.Curvatura = a.Numero("Curve");
            break;
    }
    return true;
}

void TLeitor::LerComum(TAtributos& a, TObjetoFr3& objeto) {
    objeto.Nome = a.Texto("Name");
    objeto.Area = QRectF(a.Pixels("Left"), a.Pixels("Top"), a.Pixels("Width"), a.Pixels("Height"));
    static const QList<QStringView> lados = {u"ftLeft", u"ftRight", u"ftTop", u"ftBottom"};
    objeto.Moldura.Lados = ValoresFr3::Conjunto(a.Texto("Frame.Typ"), lados) & 15;
    objeto.Moldura.Largura = qBound(0.0, a.Numero("Frame.Width", 1), 1000.0);
    objeto.Moldura.Cor = a.Cor("Frame.Color", Qt::black);
    objeto.Fundo = a.Cor("Fill.BackColor", a.Cor("Color"));
    objeto.DataSetName = a.Texto("DataSetName");
    objeto.DataField = a.Texto("DataField");
    objeto.Expressao = a.Texto("Expression");
    objeto.Texto = a.Texto("Text");
    objeto.Formato.Tipo = a.Texto("DisplayFormat.Kind");
    objeto.Formato.Formato = a.Texto("DisplayFormat.FormatStr");
    objeto.Formato.SeparadorDecimal = a.Texto("DisplayFormat.DecimalSeparator");
    objeto.Formato.SeparadorMilhar = a.Texto("DisplayFormat.ThousandSeparator");
    objeto.Rotacao = ((a.Inteiro("Rotation") % 360) + 360) % 360;
    TFonteFr3& fonte = objeto.Fonte;
    fonte.Nome = a.Texto("Font.Name", fonte.Nome);
    fonte.Altura = qBound(1.0, std::abs(a.Numero("Font.Height", -fonte.Altura)), 2000.0);
    static const QList<QStringView> estilos = {u"fsBold", u"fsItalic", u"fsUnderline",
                                               u"fsStrikeOut"};
    const int estilo = ValoresFr3::Conjunto(a.Texto("Font.Style"), estilos);
    fonte.Negrito = estilo & 1;
    fonte.Italico = estilo & 2;
    fonte.Sublinhado = estilo & 4;
    fonte.Riscado = estilo & 8;
    fonte.Cor = a.Cor("Font.Color", Qt::black);
}

void TLeitor::LerMemo(TAtributos& a, TObjetoFr3& objeto) {
    const QString h = a.Texto("HAlign", QStringLiteral("haLeft"));
    const QString v = a.Texto("VAlign", QStringLiteral("vaTop"));
    const Qt::Alignment horizontal = h == u"haRight"    ? Qt::AlignRight
                                     : h == u"haCenter" ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
    const Qt::Alignment vertical = v == u"vaBottom"   ? Qt::AlignBottom
                                   : v == u"vaCenter" ? Qt::AlignVCenter
                                                      : Qt::AlignTop;
    objeto.Alinhamento = horizontal | vertical;
    objeto.Justificado = h == u"haBlock";
    objeto.QuebraLinha = a.Booleano("WordWrap", true);
    objeto.TagsHtml = a.Booleano("AllowHTMLTags");
    objeto.LarguraAutomatica = a.Booleano("AutoWidth");
    objeto.EspacoCaracteres = qBound(-100.0, a.Numero("CharSpacing"), 100.0);
    objeto.EspacoLinhas = qBound(-100.0, a.Numero("LineSpacing", 2), 100.0);
    objeto.MargemX = qBound(0.0, a.Numero("GapX", 2), 100.0);
    objeto.MargemY = qBound(0.0, a.Numero("GapY", 1), 100.0);
}

void TLeitor::LerCodigo(TAtributos& a, TObjetoFr3& objeto) {
    objeto.TipoBarra = a.Texto("BarType");
    objeto.MostrarTexto = a.Booleano("ShowText", true);
    objeto.Zoom = qBound(0.01, a.Numero("Zoom", 1), 100.0);
    const QString nivel = a.Texto("BarProperties.ErrorLevels");
    static const QList<QStringView> niveis = {u"ecL", u"ecM", u"ecQ", u"ecH"};
    objeto.NivelErro = static_cast<int>(niveis.indexOf(nivel)) + 1;
    objeto.TamanhoPixel = qBound(0.0, a.Numero("BarProperties.PixelSize"), 100.0);
    objeto.ZonaSilencio = qBound(0.0, a.Numero("BarProperties.QuietZone"), 100.0);
    // 2D data may come as UTF-16LE hex, which keeps any character through the XML.
    if (a.Tem("HexData") && objeto.Texto.isEmpty()) {
        const QByteArray bytes = QByteArray::fromHex(a.Bytes("HexData").toByteArray());
        objeto.Texto = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                          bytes.size() / 2);
    }
}

void TLeitor::LerFigura(TAtributos& a, TObjetoFr3& objeto) {
    objeto.Esticar = a.Booleano("Stretched", true);
    objeto.ManterProporcao = a.Booleano("KeepAspectRatio", true);
    objeto.Centralizar = a.Booleano("Center");
    if (!a.Tem("Picture.PropData")) {
        return;
    }
    QString erro;
    const qint64 restantes = TModeloFr3::PixelsMaximosFiguras - pixelsFiguras_;
    objeto.Figura = LerFiguraFr3(a.Bytes("Picture.PropData"),
                                 qMin(TModeloFr3::PixelsMaximosFigura, restantes), erro);
    pixelsFiguras_ += qint64(objeto.Figura.width()) * objeto.Figura.height();
    if (!erro.isEmpty() && log_) {
        log_(QStringLiteral("Etiqueta: %1 sem figura: %2").arg(objeto.Nome, erro));
    }
}

}  // namespace

namespace LeitorFr3 {
QList<TPaginaFr3> LerRelatorio(const pugi::xml_document& documento, const TEventoLog& log,
                               QString& erro) {
    return TLeitor(log).Ler(documento, erro);
}
}  // namespace LeitorFr3
