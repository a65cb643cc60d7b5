#pragma once

#include <QDialog>

class QButtonGroup;

// "Editor de etiquetas": the operator picks a label type and starts the editor on its sample job
// from the program folder.
class TfrmSelecionar : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelecionar(QWidget* pai = nullptr);

    QString TipoSelecionado() const;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    // "Iniciar editor": the sample's data window, or a message when the sample is missing.
    void btnIniciarClick();

    QButtonGroup* rgTipos_;
};
