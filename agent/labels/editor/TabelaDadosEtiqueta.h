#pragma once

#include "labels/DadosEtiqueta.h"

#include <QAbstractTableModel>

// A label data set as a grid shows it: one column per field, named as the templates name it, one
// row per record; dates as dd/mm/yyyy, times as hh:mm:ss, currency with two decimals.
class TTabelaDadosEtiqueta : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TTabelaDadosEtiqueta(const TDadosEtiqueta& dados, QObject* pai = nullptr);

    // Call after the data set was filled again.
    void Atualizar();

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;

    // The text of a value of the field as the grid shows it.
    static QString Texto(TTipoCampo tipo, const QVariant& valor);

private:
    const TDadosEtiqueta& dados_;
};
