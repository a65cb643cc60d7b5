#include "labels/editor/DocumentoEditor.h"

#include "labels/editor/ObjetosNovosFr3.h"
#include "labels/motor/ValoresFr3.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>

using ValoresFr3::PixelsPorMm;

namespace {

const char* const coordenadas[] = {"Left", "Top", "Width", "Height"};

bool Componente(pugi::xml_node no) {
    return no.type() == pugi::node_element && QByteArrayView(no.name()).startsWith("Tfrx");
}

double Numero(pugi::xml_node no, const char* atributo, double padrao = 0) {
    const pugi::xml_attribute a = no.attribute(atributo);
    return a ? ValoresFr3::Numero(QString::fromUtf8(a.value()), padrao) : padrao;
}

QRectF AreaPixels(pugi::xml_node no) {
    return QRectF(Numero(no, "Left"), Numero(no, "Top"), Numero(no, "Width"), Numero(no, "Height"));
}

// The room objects have in a band: the band's size, within the page's printable area.
QSizeF EspacoBanda(pugi::xml_node banda) {
    const pugi::xml_node pagina = banda.parent();
    const auto util = [&](const char* papel, double padrao, const char* margem1,
                          const char* margem2) {
        const double lado =
            qBound(0.0, Numero(pagina, papel, padrao), TModeloFr3::LadoMaximoPaginaMm);
        const double sobra = lado - Numero(pagina, margem1) - Numero(pagina, margem2);
        return (sobra > 0 ? qMin(sobra, lado) : lado) * PixelsPorMm;
    };
    const double largura = util("PaperWidth", 210, "LeftMargin", "RightMargin");
    const double altura = util("PaperHeight", 297, "TopMargin", "BottomMargin");
    const double w = Numero(banda, "Width"), h = Numero(banda, "Height");
    return {w > 0 ? qMin(w, largura) : largura, h > 0 ? qMin(h, altura) : altura};
}

// Whole area inside the band, no side negative or beyond it.
QRectF DentroDaBanda(QRectF area, QSizeF espaco) {
    area = area.normalized();
    const double largura = qBound(0.0, area.width(), espaco.width());
    const double altura = qBound(0.0, area.height(), espaco.height());
    return {qBound(0.0, area.x(), espaco.width() - largura),
            qBound(0.0, area.y(), espaco.height() - altura), largura, altura};
}

QRectF EmPixels(const QRectF& mm) {
    return {mm.topLeft() * PixelsPorMm, mm.size() * PixelsPorMm};
}

bool Finito(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

// Attribute names as XML spells them (the ASCII part of its name characters).
bool NomeAtributoValido(const QString& nome) {
    static const QRegularExpression valido(
        QRegularExpression::anchoredPattern(u"[A-Za-z_][A-Za-z0-9_.\\-]*"));
    return valido.match(nome).hasMatch();
}

// Field names are element names of the job, which may hold any letter.
bool NomeCampoValido(const QString& nome) {
    static const QRegularExpression valido(
        QRegularExpression::anchoredPattern(u"[\\p{L}_][\\p{L}\\p{N}_.\\-]*"));
    return valido.match(nome).hasMatch();
}

// Component names are identifiers, as the designer's script refers to them.
bool NomeComponenteValido(const QString& nome) {
    static const QRegularExpression valido(
        QRegularExpression::anchoredPattern(u"[A-Za-z_][A-Za-z0-9_]*"));
    return valido.match(nome).hasMatch();
}

// The decimal separator of the first fractional coordinate, "," when none has one.
QChar SeparadorDoModelo(const pugi::xml_document& documento) {
    QChar separador = u',';
    documento.find_node([&](pugi::xml_node no) {
        for (const char* nome : coordenadas) {
            const QByteArrayView valor(no.attribute(nome).value());
            if (valor.contains(',') || valor.contains('.')) {
                separador = valor.contains(',') ? u',' : u'.';
                return true;
            }
        }
        return false;
    });
    return separador;
}

}  // namespace

QString TDocumentoEditor::Abrir(QByteArrayView bytes) {
    TModeloFr3 aberto;
    const QString erro = aberto.Carregar(bytes);
    if (!erro.isEmpty()) {
        return erro;
    }
    modelo_ = std::move(aberto);
    Recomecar();
    return {};
}

void TDocumentoEditor::Novo(double larguraMm, double alturaMm) {
    const auto lado = [](double mm, double padrao) {
        return std::isfinite(mm) ? qBound(1.0, mm, TModeloFr3::LadoMaximoPaginaMm) : padrao;
    };
    ObjetosNovosFr3::EscreverRelatorio(modelo_.Documento(), lado(larguraMm, 100),
                                       lado(alturaMm, 50), DataSetPadrao);
    modelo_.Reler();
    Recomecar();
}

void TDocumentoEditor::Recomecar() {
    separador_ = SeparadorDoModelo(modelo_.Documento());
    historico_.Limpar();
}

bool TDocumentoEditor::Modificado() const {
    return historico_.Modificado();
}

void TDocumentoEditor::MarcarSalvo() {
    historico_.MarcarSalvo();
}

QString TDocumentoEditor::Adicionar(TTipoObjetoFr3 tipo, int pagina, int banda,
                                    const QRectF& areaMm) {
    return AdicionarObjeto(tipo, {}, pagina, banda, areaMm);
}

QString TDocumentoEditor::AdicionarCampo(TTipoObjetoFr3 tipo, const QString& campo, int pagina,
                                         int banda, QPointF posicaoMm) {
    const bool vinculavel = tipo == TTipoObjetoFr3::Memo || tipo == TTipoObjetoFr3::CodigoBarras ||
                            tipo == TTipoObjetoFr3::CodigoBarras2D;
    if (!vinculavel || !NomeCampoValido(campo)) {
        return {};
    }
    return AdicionarObjeto(tipo, campo, pagina, banda,
                           QRectF(posicaoMm, ObjetosNovosFr3::TamanhoCampoMm(tipo)));
}

QString TDocumentoEditor::AdicionarObjeto(TTipoObjetoFr3 tipo, const QString& campo, int pagina,
                                          int banda, const QRectF& areaMm) {
    const QList<TPaginaFr3>& paginas = modelo_.Paginas();
    if (pagina < 0 || pagina >= paginas.size() || banda < 0 ||
        banda >= paginas[pagina].Bandas.size() || !Finito(areaMm)) {
        return {};
    }
    pugi::xml_node noBanda = paginas[pagina].Bandas[banda].No;
    const QString nome = NomeNovo(tipo);
    const QRectF area =
        DentroDaBanda(EmPixels(AjustarArea(areaMm.normalized())), EspacoBanda(noBanda));
    const bool feito = Editar([&] {
        pugi::xml_node objeto = noBanda.append_child(ObjetosNovosFr3::Classe(tipo));
        objeto.append_attribute("Name").set_value(nome.toUtf8().constData());
        EscreverArea(objeto, area);
        ObjetosNovosFr3::EscreverPadroes(objeto, tipo);
        if (!campo.isEmpty()) {
            ObjetosNovosFr3::VincularCampo(objeto, tipo, DataSetPadrao, campo);
        }
        return true;
    });
    return feito ? nome : QString();
}

bool TDocumentoEditor::Remover(const QString& nome) {
    pugi::xml_node no = No(nome);
    return no && Editar([&] { return no.parent().remove_child(no); });
}

bool TDocumentoEditor::Mover(const QString& nome, QPointF deslocamentoMm) {
    pugi::xml_node no = Objeto(nome);
    if (!no || !std::isfinite(deslocamentoMm.x()) || !std::isfinite(deslocamentoMm.y())) {
        return false;
    }
    // The size stays; only the new position is snapped and kept inside the band.
    const QRectF atual = AreaPixels(no);
    const QPointF destinoMm = atual.topLeft() / PixelsPorMm + deslocamentoMm;
    const QSizeF espaco = EspacoBanda(no.parent());
    const QPointF destino(qBound(0.0, Ajustar(destinoMm.x()) * PixelsPorMm,
                                 qMax(0.0, espaco.width() - atual.width())),
                          qBound(0.0, Ajustar(destinoMm.y()) * PixelsPorMm,
                                 qMax(0.0, espaco.height() - atual.height())));
    const QRectF area(destino, atual.size());
    return Editar([&] { return EscreverArea(no, area); });
}

bool TDocumentoEditor::DefinirArea(const QString& nome, const QRectF& areaMm) {
    pugi::xml_node no = Objeto(nome);
    if (!no || !Finito(areaMm)) {
        return false;
    }
    const QRectF area =
        DentroDaBanda(EmPixels(AjustarArea(areaMm.normalized())), EspacoBanda(no.parent()));
    return Editar([&] { return EscreverArea(no, area); });
}

bool TDocumentoEditor::DefinirAtributo(const QString& nome, const QString& atributo,
                                       const QString& valor) {
    return DefinirAtributos(nome, {{atributo, valor}});
}

bool TDocumentoEditor::DefinirAtributos(const QString& nome,
                                        const QList<std::pair<QString, QString>>& valores) {
    pugi::xml_node no = No(nome);
    if (!no) {
        return false;
    }
    for (const auto& [atributo, valor] : valores) {
        if (!NomeAtributoValido(atributo) || valor.contains(QChar(0))) {
            return false;
        }
        if (atributo == u"Name" && (!NomeComponenteValido(valor) || !NomeLivre(valor, no))) {
            return false;
        }
    }
    return Editar([&] {
        bool mudou = false;
        for (const auto& [atributo, valor] : valores) {
            const QByteArray chave = atributo.toUtf8();
            if (valor.isEmpty()) {
                mudou |= no.remove_attribute(chave.constData());
                continue;
            }
            pugi::xml_attribute a = no.attribute(chave.constData());
            const QByteArray texto = valor.toUtf8();
            if (a && QByteArrayView(a.value()) == texto) {
                continue;
            }
            if (!a) {
                a = no.append_attribute(chave.constData());
            }
            a.set_value(texto.constData());
            mudou = true;
        }
        return mudou;
    });
}

QString TDocumentoEditor::Atributo(const QString& nome, const QString& atributo) const {
    return QString::fromUtf8(No(nome).attribute(atributo.toUtf8().constData()).value());
}

TDocumentoEditor::TLocal TDocumentoEditor::Localizar(const QString& nome) const {
    const QList<TPaginaFr3>& paginas = modelo_.Paginas();
    for (int p = 0; p < paginas.size(); ++p) {
        for (int b = 0; b < paginas[p].Bandas.size(); ++b) {
            const QList<TObjetoFr3>& objetos = paginas[p].Bandas[b].Objetos;
            for (int o = 0; o < objetos.size(); ++o) {
                if (objetos[o].Nome == nome) {
                    return {p, b, o};
                }
            }
        }
    }
    return {};
}

QRectF TDocumentoEditor::AreaMm(const QString& nome) const {
    const pugi::xml_node no = No(nome);
    if (!no) {
        return {};
    }
    const QRectF pixels = AreaPixels(no);
    return {pixels.topLeft() / PixelsPorMm, pixels.size() / PixelsPorMm};
}

bool TDocumentoEditor::PodeDesfazer() const {
    return historico_.PodeDesfazer();
}

bool TDocumentoEditor::PodeRefazer() const {
    return historico_.PodeRefazer();
}

bool TDocumentoEditor::Desfazer() {
    const std::optional<QByteArray> anterior = historico_.Desfazer(modelo_.Salvar());
    return anterior && Restaurar(*anterior);
}

bool TDocumentoEditor::Refazer() {
    const std::optional<QByteArray> seguinte = historico_.Refazer(modelo_.Salvar());
    return seguinte && Restaurar(*seguinte);
}

bool TDocumentoEditor::Editar(const std::function<bool()>& mudanca) {
    QByteArray antes = modelo_.Salvar();
    if (!mudanca()) {
        return true;  // nothing changed: no step to undo
    }
    if (!modelo_.Reler().isEmpty()) {
        Restaurar(antes);
        return false;
    }
    historico_.Registrar(std::move(antes));
    return true;
}

// Every saved copy was a template that loaded, so it loads again.
bool TDocumentoEditor::Restaurar(const QByteArray& bytes) {
    return modelo_.Carregar(bytes).isEmpty();
}

pugi::xml_node TDocumentoEditor::No(const QString& nome) const {
    if (nome.isEmpty()) {
        return {};
    }
    const QByteArray procurado = nome.toUtf8();
    return modelo_.Documento().document_element().find_node([&](pugi::xml_node no) {
        return Componente(no) && procurado == no.attribute("Name").value();
    });
}

pugi::xml_node TDocumentoEditor::Objeto(const QString& nome) const {
    const pugi::xml_node no = No(nome);
    return QByteArrayView(no.parent().parent().name()) == "TfrxReportPage" ? no : pugi::xml_node();
}

// Names are compared as the designer does, without regard to case.
bool TDocumentoEditor::NomeLivre(const QString& nome, pugi::xml_node exceto) const {
    return !modelo_.Documento().document_element().find_node([&](pugi::xml_node no) {
        return Componente(no) && no != exceto &&
               QString::fromUtf8(no.attribute("Name").value()).compare(nome, Qt::CaseInsensitive) ==
                   0;
    });
}

QString TDocumentoEditor::NomeNovo(TTipoObjetoFr3 tipo) const {
    QSet<QString> usados;
    modelo_.Documento().document_element().find_node([&](pugi::xml_node no) {
        if (Componente(no)) {
            usados.insert(QString::fromUtf8(no.attribute("Name").value()).toLower());
        }
        return false;
    });
    const QString prefixo = ObjetosNovosFr3::PrefixoNome(tipo);
    for (int n = 1;; ++n) {
        const QString nome = prefixo + QString::number(n);
        if (!usados.contains(nome.toLower())) {
            return nome;
        }
    }
}

double TDocumentoEditor::Ajustar(double mm) const {
    return gradeMm_ > 0 ? std::round(mm / gradeMm_) * gradeMm_ : mm;
}

// Snaps position and size to the grid; a side that had a length keeps at least one step.
QRectF TDocumentoEditor::AjustarArea(const QRectF& areaMm) const {
    const auto lado = [&](double mm) {
        const double ajustado = Ajustar(mm);
        return mm > 0 && ajustado <= 0 ? gradeMm_ : ajustado;
    };
    return {Ajustar(areaMm.x()), Ajustar(areaMm.y()), lado(areaMm.width()), lado(areaMm.height())};
}

bool TDocumentoEditor::EscreverArea(pugi::xml_node no, const QRectF& areaPixels) const {
    const double valores[] = {areaPixels.x(), areaPixels.y(), areaPixels.width(),
                              areaPixels.height()};
    bool mudou = false;
    for (int i = 0; i < 4; ++i) {
        pugi::xml_attribute a = no.attribute(coordenadas[i]);
        if (a && std::abs(Numero(no, coordenadas[i]) - valores[i]) < 1e-6) {
            continue;
        }
        if (!a) {
            a = no.append_attribute(coordenadas[i]);
        }
        a.set_value(ValoresFr3::TextoNumero(valores[i], separador_).toUtf8().constData());
        mudou = true;
    }
    return mudou;
}
