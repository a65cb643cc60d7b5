#pragma once

#include "labels/editor/HistoricoEdicao.h"
#include "labels/motor/ModeloFr3.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>

// The template a designer window edits: the engine's model with edit operations, undo and redo.
// Objects are named by their Name attribute, unique in a template. Every edit writes the XML tree
// (so what the engine does not interpret survives), rereads the typed view and is one undo step.
// Positions and sizes given here are millimetres relative to the object's band, snapped to the
// grid when one is set.
class TDocumentoEditor {
public:
    // The data set name the sample is bound under, as published templates call it.
    static inline const QString DataSetPadrao = QStringLiteral("frxDBDataset1");

    // "" or TModeloFr3::PrefixoErro + the reason; the document is unchanged on failure.
    QString Abrir(QByteArrayView bytes);
    // A page of the given size with one master data band on DataSetPadrao, nothing else.
    void Novo(double larguraMm = 100, double alturaMm = 50);
    QByteArray Salvar() const { return modelo_.Salvar(); }

    const TModeloFr3& Modelo() const { return modelo_; }
    // True after an edit since Abrir/Novo/MarcarSalvo.
    bool Modificado() const;
    void MarcarSalvo();

    // 0 turns snapping off.
    void DefinirGrade(double passoMm) { gradeMm_ = passoMm; }
    double Grade() const { return gradeMm_; }

    // Adds an object to a band of a page, with the defaults the designer gives new objects;
    // returns its new unique name, "" when the band does not exist.
    QString Adicionar(TTipoObjetoFr3 tipo, int pagina, int banda, const QRectF& areaMm);
    // Adds an object bound to a field of the sample: a memo with the text [frxDBDataset1."campo"],
    // a barcode or 2D barcode with DataSetName and DataField. Returns its name or "".
    QString AdicionarCampo(TTipoObjetoFr3 tipo, const QString& campo, int pagina, int banda,
                           QPointF posicaoMm);
    bool Remover(const QString& nome);
    bool Mover(const QString& nome, QPointF deslocamentoMm);
    bool DefinirArea(const QString& nome, const QRectF& areaMm);
    // Sets, or with an empty value removes, one attribute as the format spells it
    // ("Font.Name", "HAlign", "Frame.Typ", "BarType", "Text", "Expression"...).
    bool DefinirAtributo(const QString& nome, const QString& atributo, const QString& valor);
    // Several attribute changes of one object as a single undo step.
    bool DefinirAtributos(const QString& nome, const QList<std::pair<QString, QString>>& valores);
    QString Atributo(const QString& nome, const QString& atributo) const;

    // Where an object is: page, band and index in the typed view, or -1s.
    struct TLocal {
        int Pagina = -1, Banda = -1, Objeto = -1;
    };
    TLocal Localizar(const QString& nome) const;
    // The object's area in millimetres relative to its band.
    QRectF AreaMm(const QString& nome) const;

    bool PodeDesfazer() const;
    bool PodeRefazer() const;
    bool Desfazer();
    bool Refazer();

private:
    // Applies one change to the tree as an undo step; mudanca says whether it changed anything.
    // Callers check the change first; one that leaves a template the engine cannot read is taken
    // back and gives false.
    bool Editar(const std::function<bool()>& mudanca);
    bool Restaurar(const QByteArray& bytes);
    void Recomecar();
    QString AdicionarObjeto(TTipoObjetoFr3 tipo, const QString& campo, int pagina, int banda,
                            const QRectF& areaMm);
    // A named element of the report (page, band, object), "" when there is none.
    pugi::xml_node No(const QString& nome) const;
    // A named object inside a band.
    pugi::xml_node Objeto(const QString& nome) const;
    bool NomeLivre(const QString& nome, pugi::xml_node exceto = {}) const;
    QString NomeNovo(TTipoObjetoFr3 tipo) const;
    double Ajustar(double mm) const;
    QRectF AjustarArea(const QRectF& areaMm) const;
    // Writes the coordinates that differ from the element's, in the template's number spelling;
    // false when none did.
    bool EscreverArea(pugi::xml_node no, const QRectF& areaPixels) const;

    TModeloFr3 modelo_;
    double gradeMm_ = 1;
    QChar separador_ = u',';  // the decimal separator the template writes its coordinates with
    THistoricoEdicao historico_;
};
