#pragma once

#include "labels/DadosEtiqueta.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;
class TTabelaDadosEtiqueta;

// "Dados de exemplo": the records of a label type's sample job in a grid, and the button that
// opens the designer on the empty template with them.
class TfrmDados : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDados(QWidget* pai = nullptr);
    ~TfrmDados() override;

    // Reads the sample job and fills the grid with what the loader keeps; a loader error is shown
    // to the operator, and the window still shows whatever was loaded.
    void Carregar(const QString& arquivo);
    const TDadosEtiqueta& Dados() const { return dados_; }

private:
    // "Editar layout": the designer on the empty template, saving to "nova_etiqueta.fr3".
    void btnEditarClick();

    TDadosEtiqueta dados_;
    TTabelaDadosEtiqueta* tabela_;
    QPushButton* btnEditar_;
    QLabel* lblResumo_;
    QTableView* grdDados_;
};
