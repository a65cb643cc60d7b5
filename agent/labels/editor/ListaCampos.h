#pragma once

#include "labels/DadosEtiqueta.h"

#include <QTreeWidget>

// The sample's fields with the first record's value beside each; a field dragged from here onto
// a band of the design view is placed there bound to that field.
class TListaCampos : public QTreeWidget {
    Q_OBJECT
public:
    // The drag carries the field name under this type.
    static inline const QString TipoMime = QStringLiteral("application/x-quorvel-campo");

    explicit TListaCampos(const TDadosEtiqueta& amostra, QWidget* parent = nullptr);

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& itens) const override;
    QStringList mimeTypes() const override { return {TipoMime}; }
};
