#pragma once

#include "labels/DadosEtiqueta.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TDocumentoEditor;

// The selected object's properties. Each change is one edit of the document.
class TPainelPropriedades : public QWidget {
    Q_OBJECT
public:
    TPainelPropriedades(TDocumentoEditor& documento, const TDadosEtiqueta& amostra,
                        QWidget* parent = nullptr);

    // Shows an object's properties; "" shows none.
    void Mostrar(const QString& nome);
    void FocarTexto();
    // The picture file a picture object loads; empty asks the user in a file dialog. Tests
    // script it.
    std::function<QString()> EscolherArquivoFigura;

    // Applies what is typed in the text and expression fields but not applied yet.
    void AplicarPendentes();

Q_SIGNALS:
    void Editado();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Criar();
    void Ligar();
    void Aplicar(const QList<std::pair<QString, QString>>& valores);
    void AplicarArea();
    void AplicarFonte();
    void AplicarMoldura();
    void AplicarCampo();
    void AplicarTexto();
    void AplicarExpressao();
    void CarregarFigura();
    void PreencherTipos(bool bidimensional, const QString& atual);

    TDocumentoEditor& documento_;
    const TDadosEtiqueta& amostra_;
    QString nome_;
    QFormLayout* form_ = nullptr;
    QWidget* campos_ = nullptr;
    QLabel* lblNada_ = nullptr;
    QLineEdit* edtNome_ = nullptr;
    QDoubleSpinBox *edtX_ = nullptr, *edtY_ = nullptr, *edtLargura_ = nullptr,
                   *edtAltura_ = nullptr;
    QFontComboBox* cmbFonte_ = nullptr;
    QSpinBox* edtTamanho_ = nullptr;
    QToolButton *btnNegrito_ = nullptr, *btnItalico_ = nullptr, *btnSublinhado_ = nullptr;
    QWidget* linhaEstilo_ = nullptr;
    QComboBox *cmbAlinhamentoH_ = nullptr, *cmbAlinhamentoV_ = nullptr;
    QCheckBox *chkEsquerda_ = nullptr, *chkDireita_ = nullptr, *chkTopo_ = nullptr,
              *chkBase_ = nullptr;
    QWidget* linhaMoldura_ = nullptr;
    QDoubleSpinBox* edtEspessura_ = nullptr;
    QComboBox* cmbTipoBarra_ = nullptr;
    QComboBox* cmbForma_ = nullptr;
    QPushButton* btnFigura_ = nullptr;
    QComboBox* cmbCampo_ = nullptr;
    QLineEdit* edtExpressao_ = nullptr;
    QPlainTextEdit* edtTexto_ = nullptr;
};
