#pragma once

#include "labels/DadosEtiqueta.h"
#include "labels/editor/DocumentoEditor.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QScrollArea;
class TListaCampos;
class TPainelPropriedades;
class TPreviaEtiqueta;
class TTelaDesenho;

// The label template designer: the page with its bands and objects, a palette of objects, the
// sample's fields to drag onto the bands, the selected object's properties and a preview of the
// first record as it prints. Saving writes only the file it was given.
class TfrmDesigner : public QDialog {
    Q_OBJECT
public:
    // The empty template the designer starts from; saving never writes over it.
    static inline const QString ModeloVazio = QStringLiteral("etiqueta_3x10_vazia.fr3");

    // amostra must outlive the window. arquivoModelo: the template to start from (an empty
    // label when the file is missing); arquivoSalvar: where saving writes.
    TfrmDesigner(const TDadosEtiqueta& amostra, const QString& arquivoModelo,
                 const QString& arquivoSalvar, QWidget* parent = nullptr);
    ~TfrmDesigner() override;

    // Writes the template to the save file at once (atomically): true when written.
    bool Salvar();

    // The answer to "save the changes?" on closing: Save, Discard or Cancel. Empty asks the
    // user in a message box; tests script it.
    std::function<QMessageBox::StandardButton()> PerguntarAoFechar;

    TDocumentoEditor& Documento() { return documento_; }
    TTelaDesenho* Tela() const { return tela_; }
    TPainelPropriedades* Painel() const { return painel_; }
    TPreviaEtiqueta* Previa() const { return previa_; }
    TListaCampos* Campos() const { return campos_; }

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Abrir(const QString& arquivoModelo);
    void CriarBarra();
    void CriarAreas();
    // After any change of the document; the design view rereads it unless it made the change.
    void Editado(bool recarregarTela);
    void AtualizarEstado();
    void Desfazer();
    void Refazer();
    void AjustarZoom();
    QMessageBox::StandardButton Perguntar();

    const TDadosEtiqueta& amostra_;
    const QString arquivoSalvar_;
    TDocumentoEditor documento_;
    TTelaDesenho* tela_ = nullptr;
    TPainelPropriedades* painel_ = nullptr;
    TPreviaEtiqueta* previa_ = nullptr;
    TListaCampos* campos_ = nullptr;
    QScrollArea* rolagem_ = nullptr;
    QAction *actSalvar_ = nullptr, *actDesfazer_ = nullptr, *actRefazer_ = nullptr,
            *actExcluir_ = nullptr;
    QActionGroup* ferramentas_ = nullptr;
    QLabel* lblZoom_ = nullptr;
    bool zoomInicial_ = false;
};
