#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTimer;
class TAgente;
class TVisaoImagem;

// The agent's only window: a summary of the printer and fingerprint settings, the tray icon and
// its menu. It owns the running agent; destroying the window stops the server. Where no tray
// exists, hiding minimises the window, and the window's context menu offers the tray menu.
class TfrmPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPrincipal(std::unique_ptr<TAgente> agente);
    ~TfrmPrincipal() override;

    // Fills the setting labels from the settings file.
    void AtualizarRotulos();
    void OcultarNaBandeja();
    TAgente& Agente() { return *agente_; }

protected:
    // Creates the settings dialog and shows it modally; tests answer it instead.
    virtual void ExibirConfiguracao();

    void showEvent(QShowEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;

private:
    bool TemBandeja() const;
    void CriarComponentes();
    void CriarBandeja();
    QLabel* Rotulo(const char* nome, const QString& texto, int x, int y, int largura);
    QLabel* Valor(const char* nome, int x, int y);

    void Timer1Timer();
    void CoolTrayIcon1Click();
    void SpeedButton1Click();
    // "Selecionar scanner", the button and the tray item.
    void SpeedButton2Click();
    // "Editor etiquetas": the label template editor's chooser.
    void Lerarquivodeetiquetas1Click();
    void Encerraraplicativo1Click();

    std::unique_ptr<TAgente> agente_;
    QLabel* lblModeloEtq_ = nullptr;
    QLabel* lblCEtq_ = nullptr;
    QLabel* lblEtq_ = nullptr;
    QLabel* lblModeloCupom_ = nullptr;
    QLabel* lblCupom_ = nullptr;
    QLabel* lblServerBio_ = nullptr;
    QLabel* lblComputador_ = nullptr;
    QLabel* lblVersao_ = nullptr;
    QLabel* lblPorta_ = nullptr;
    TVisaoImagem* imgEn_ = nullptr;
    QTimer* timer1_ = nullptr;
    QMenu* popupMenu1_ = nullptr;
    QSystemTrayIcon* coolTrayIcon1_ = nullptr;
    bool centralizada_ = false;
};
