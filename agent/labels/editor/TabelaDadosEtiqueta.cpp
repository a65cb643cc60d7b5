/*
 * Presents a TDadosEtiqueta to Qt views as a flat table with one row per record and one column per
 * field. The model holds the data set by reference and copies nothing, so each count and cell is
 * read from it when a view asks. Atualizar forces views to ask again. Currency values get a fixed
 * numeric format, and everything else goes through TextoSimples.
 */
#include "labels/editor/TabelaDadosEtiqueta.h"

#include "base/FuncoesConversao.h"
#include "labels/FormatosExibicao.h"

TTabelaDadosEtiqueta::TTabelaDadosEtiqueta(const TDadosEtiqueta& dados, QObject* pai)
    : QAbstractTableModel(pai), dados_(dados) {}

void TTabelaDadosEtiqueta::Atualizar() {
    // An empty reset pair: the model keeps no state of its own, so this only makes attached views
    // discard everything and query counts and cells again.
    beginResetModel();
    endResetModel();
}

int TTabelaDadosEtiqueta::rowCount(const QModelIndex& pai) const {
    // A valid parent means a child level, and the table has none, so this is what keeps the model
    // flat.
    return pai.isValid() ? 0 : int(dados_.Registros());
}

int TTabelaDadosEtiqueta::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : int(dados_.Campos().size());
}

QString TTabelaDadosEtiqueta::Texto(TTipoCampo tipo, const QVariant& valor) {
    // Null currency values fall through to TextoSimples. Non-null ones are read as a 64-bit
    // integer, wrapped in TMoeda and formatted as a number.
    if (tipo == TTipoCampo::Moeda && !valor.isNull()) {
        TFormatoExibicao formato;
        formato.Tipo = TFormatoExibicao::Tipo::Numero;
        formato.Formato = QStringLiteral("%2.2n");
        return Formatar(QVariant::fromValue(TMoeda{valor.toLongLong()}), formato);
    }
    return TextoSimples(valor);
}

QVariant TTabelaDadosEtiqueta::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid()) {
        return {};
    }
    const TTipoCampo tipo = dados_.Campos()[indice.column()].Tipo;
    switch (papel) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return Texto(tipo, dados_.Valor(indice.row(), indice.column()));
        case Qt::TextAlignmentRole:
            // Only text fields are left-aligned; numbers, dates and every other type are
            // right-aligned.
            return int(tipo == TTipoCampo::Texto ? Qt::AlignLeft | Qt::AlignVCenter
                                                 : Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant TTabelaDadosEtiqueta::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (papel != Qt::DisplayRole) {
        return {};
    }
    if (orientacao == Qt::Vertical) {
        // Row headers count from 1, so section 0 shows "1".
        return secao + 1;
    }
    // A section past the last field gets no header instead of reading out of range.
    return secao < dados_.Campos().size() ? dados_.Campos()[secao].Nome : QVariant();
}
