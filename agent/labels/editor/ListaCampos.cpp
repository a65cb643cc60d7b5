/*
 * A list of the sample's fields, with columns for the name and the first record's value, that can
 * only be dragged from. Each drag carries the selected field's name as UTF-8 under TipoMime.
 */
#include "labels/editor/ListaCampos.h"

#include "labels/editor/DocumentoEditor.h"
#include "labels/motor/FonteDadosEtiqueta.h"

#include <QHeaderView>
#include <QMimeData>

TListaCampos::TListaCampos(const TDadosEtiqueta& amostra, QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("lstCampos"));
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Valor no 1º registro")});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setToolTip(QStringLiteral("Arraste um campo para uma banda da etiqueta"));
    header()->setStretchLastSection(true);

    // The values as a label prints them, display formats included.
    const TFonteDadosEtiqueta fonte(amostra, {TDocumentoEditor::DataSetPadrao});
    for (const TDefinicaoCampo& campo : amostra.Campos()) {
        const QString expressao =
            QStringLiteral("%1.\"%2\"").arg(TDocumentoEditor::DataSetPadrao, campo.Nome);
        // The expression has the form frxDBDataset1."campo", evaluated with default format and
        // position. simplified folds line breaks and runs of spaces so the value fits one row, and
        // the tooltip shows the same text.
        const QString valor = fonte.Avaliar(expressao, {}, {}).simplified();
        auto* item = new QTreeWidgetItem(this, {campo.Nome, valor});
        item->setToolTip(1, valor);
    }
    resizeColumnToContents(0);
}

QMimeData* TListaCampos::mimeData(const QList<QTreeWidgetItem*>& itens) const {
    // No items means no drag data.
    if (itens.isEmpty()) {
        return nullptr;
    }
    auto* dados = new QMimeData;
    // Only the first item is used, which matches the single selection mode.
    dados->setData(TipoMime, itens.first()->text(0).toUtf8());
    return dados;
}
