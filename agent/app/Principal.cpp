#include "app/Principal.h"

#include "acquisition/PerguntaOperador.h"
#include "acquisition/VisaoImagem.h"
#include "app/Agente.h"
#include "app/JanelaModal.h"
#include "app/Operador.h"
#include "base/LinkAppUtil.h"
#include "base/Logs.h"
#include "commands/ComandosDigitalizacao.h"
#include "labels/editor/SelecionarEtiqueta.h"
#include "settings/ConfigImpressao.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

namespace {

const QString naoDefinido = QStringLiteral("<Não definido>");
const QString titulo = QStringLiteral("Brenvo - Central de soluções");

QString ValorOuNaoDefinido(const TChaveTexto& chave) {
    return LerTexto(QString::fromUtf8(chave.secao), QString::fromUtf8(chave.chave), naoDefinido);
}

QFont Sublinhada(QFont fonte) {
    fonte.setUnderline(true);
    fonte.setBold(true);
    return fonte;
}

}  // namespace

TfrmPrincipal::TfrmPrincipal(std::unique_ptr<TAgente> agente)
    : QWidget(nullptr, Qt::FramelessWindowHint), agente_(std::move(agente)) {
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Tavolo Soluções"));
    setWindowIcon(QIcon(QStringLiteral(":/recursos/icone.svg")));
    setFixedSize(394, 387);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    paleta.setColor(QPalette::WindowText, Qt::black);
    setPalette(paleta);

    CriarComponentes();
    CriarBandeja();
    AtualizarRotulos();

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setSingleShot(true);
    timer1_->setInterval(200);
    connect(timer1_, &QTimer::timeout, this, &TfrmPrincipal::Timer1Timer);
    timer1_->start();
}

// The agent goes with the window: its destructor stops the server and frees it.
TfrmPrincipal::~TfrmPrincipal() {
    DefinirVisaoImagemPrincipal(nullptr);
}

QLabel* TfrmPrincipal::Rotulo(const char* nome, const QString& texto, int x, int y, int largura) {
    auto* rotulo = new QLabel(texto, this);
    rotulo->setObjectName(QString::fromLatin1(nome));
    rotulo->setGeometry(x, y, largura, 18);
    return rotulo;
}

QLabel* TfrmPrincipal::Valor(const char* nome, int x, int y) {
    QLabel* valor = Rotulo(nome, naoDefinido, x, y, width() - x - 10);
    QFont fonte = valor->font();
    fonte.setBold(true);
    valor->setFont(fonte);
    return valor;
}

void TfrmPrincipal::CriarComponentes() {
    auto* image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setGeometry(1, 1, 392, 127);
    image1->setPixmap(QPixmap(QStringLiteral(":/recursos/logo.svg")));

    auto* panel1 = new QPushButton(QStringLiteral("X"), this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setGeometry(width() - 23, 1, 22, 20);
    panel1->setCursor(Qt::PointingHandCursor);
    panel1->setStyleSheet(QStringLiteral(
        "QPushButton { background: #d81e1e; color: white; font-weight: bold; border: none; }"
        "QPushButton:hover { background: #f03a3a; }"));
    connect(panel1, &QPushButton::clicked, this, &TfrmPrincipal::OcultarNaBandeja);

    const int xRotulo = 24;
    const int xValor = 118;
    const int largura = xValor - xRotulo;
    Rotulo("Label1", QStringLiteral("Impressão de etiquetas/carimbos:"), 12, 136, 300)
        ->setFont(Sublinhada(font()));
    Rotulo("Label2", QStringLiteral("Modelo:"), xRotulo, 156, largura);
    lblModeloEtq_ = Valor("lblModeloEtq", xValor, 156);
    lblCEtq_ = Rotulo("lblCEtq", QStringLiteral("Porta:"), xRotulo, 174, largura);
    lblEtq_ = Valor("lblEtq", xValor, 174);

    Rotulo("Label4", QStringLiteral("Impressão de cupons"), 12, 198, 300)
        ->setFont(Sublinhada(font()));
    Rotulo("Label8", QStringLiteral("Modelo:"), xRotulo, 218, largura);
    lblModeloCupom_ = Valor("lblModeloCupom", xValor, 218);
    Rotulo("Label5", QStringLiteral("Porta:"), xRotulo, 236, largura);
    lblCupom_ = Valor("lblCupom", xValor, 236);

    Rotulo("Label3", QStringLiteral("Identificação biométrica"), 12, 260, 300)
        ->setFont(Sublinhada(font()));
    Rotulo("Label6", QStringLiteral("Servidor:"), xRotulo, 280, largura);
    lblServerBio_ = Valor("lblServerBio", xValor, 280);
    Rotulo("Label7", QStringLiteral("Computador:"), xRotulo, 298, largura);
    lblComputador_ = Valor("lblComputador", xValor, 298);
    lblComputador_->clear();

    lblVersao_ = Rotulo("lblVersao", QString(), 1, 324, 392);
    lblVersao_->setAlignment(Qt::AlignCenter);
    lblVersao_->setStyleSheet(QStringLiteral("color: navy;"));
    lblPorta_ = Rotulo("lblPorta", QString(), width() - 70, 324, 60);
    lblPorta_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    const struct {
        const char* nome;
        QString texto;
    } botoes[] = {{"SpeedButton1", QStringLiteral("Configurar ")},
                  {"SpeedButton2", QStringLiteral("Selecionar scanner")},
                  {"SpeedButton3", QStringLiteral("Editor etiquetas")}};
    const int larguraBotao = (width() - 20 - 2 * 6) / 3;
    int x = 10;
    for (const auto& b : botoes) {
        auto* botao = new QPushButton(b.texto, this);
        botao->setObjectName(QString::fromLatin1(b.nome));
        botao->setGeometry(x, 347, larguraBotao, 30);
        x += larguraBotao + 6;
        if (b.nome == botoes[0].nome) {
            connect(botao, &QPushButton::clicked, this, &TfrmPrincipal::SpeedButton1Click);
        } else if (b.nome == botoes[1].nome) {
            connect(botao, &QPushButton::clicked, this, &TfrmPrincipal::SpeedButton2Click);
        } else {
            connect(botao, &QPushButton::clicked, this,
                    &TfrmPrincipal::Lerarquivodeetiquetas1Click);
        }
    }

    // The scratch surface on which the scan windows turn and cut their files.
    imgEn_ = new TVisaoImagem(this);
    DefinirVisaoImagemPrincipal(imgEn_);
}

void TfrmPrincipal::CriarBandeja() {
    popupMenu1_ = new QMenu(this);
    popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* exibir = popupMenu1_->addAction(QStringLiteral("Exibir interface"));
    exibir->setObjectName(QStringLiteral("Abrirteladeconfigurao1"));
    QAction* scanner = popupMenu1_->addAction(QStringLiteral("Selecionar scanner"));
    scanner->setObjectName(QStringLiteral("Selecionarscanner1"));
    QAction* encerrar = popupMenu1_->addAction(QStringLiteral("Encerrar aplicativo"));
    encerrar->setObjectName(QStringLiteral("Encerraraplicativo1"));
    connect(exibir, &QAction::triggered, this, &TfrmPrincipal::CoolTrayIcon1Click);
    connect(scanner, &QAction::triggered, this, &TfrmPrincipal::SpeedButton2Click);
    connect(encerrar, &QAction::triggered, this, &TfrmPrincipal::Encerraraplicativo1Click);

    // Also on the window itself, so the menu stays reachable where no tray exists.
    addActions(popupMenu1_->actions());
    setContextMenuPolicy(Qt::ActionsContextMenu);

    const QString p = agente_->PortaAbreviada();
    lblPorta_->setText(QStringLiteral("P ") + p);
    coolTrayIcon1_ = new QSystemTrayIcon(windowIcon(), this);
    coolTrayIcon1_->setObjectName(QStringLiteral("CoolTrayIcon1"));
    coolTrayIcon1_->setToolTip(titulo + QStringLiteral(" (") + p + QStringLiteral(")"));
    coolTrayIcon1_->setContextMenu(popupMenu1_);
    connect(coolTrayIcon1_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason motivo) {
                if (motivo == QSystemTrayIcon::Trigger || motivo == QSystemTrayIcon::DoubleClick) {
                    CoolTrayIcon1Click();
                }
            });
    coolTrayIcon1_->show();
}

void TfrmPrincipal::AtualizarRotulos() {
    const QString modelo = ValorOuNaoDefinido(Chaves::ModeloEtiqueta);
    lblModeloEtq_->setText(modelo);
    const QString tipo = TipoImpressora(modelo);
    if (tipo == u"GRAFICA" || tipo == u"GRAFICA2") {
        lblCEtq_->setText(QStringLiteral("Driver Win.:"));
        lblEtq_->setText(ValorOuNaoDefinido(Chaves::ImpressoraWindows));
    } else {
        lblCEtq_->setText(QStringLiteral("Porta:"));
        lblEtq_->setText(ValorOuNaoDefinido(Chaves::PortaEtiqueta));
    }
    lblModeloCupom_->setText(ValorOuNaoDefinido(Chaves::ModeloCupom));
    lblCupom_->setText(ValorOuNaoDefinido(Chaves::PortaCupom));
    lblServerBio_->setText(LerTexto(Chaves::ServidorBiometria));
}

bool TfrmPrincipal::TemBandeja() const {
    return QSystemTrayIcon::isSystemTrayAvailable() && coolTrayIcon1_->isVisible();
}

void TfrmPrincipal::OcultarNaBandeja() {
    if (TemBandeja()) {
        hide();
    } else {
        showMinimized();
    }
}

void TfrmPrincipal::ExibirConfiguracao() {
    TfrmConfigImpressao dialogo(this);
    ExecutarModal(dialogo);
}

void TfrmPrincipal::showEvent(QShowEvent* evento) {
    QString versao;
    QString data;
    VersaoPrograma(versao, data);
    Logs::DefinirVersao(versao);
    if (!data.isEmpty()) {
        lblVersao_->setText(QStringLiteral("Lomarin v.") + versao + QStringLiteral(" de ") + data);
    }
    lblComputador_->setText(NomeComputador());
    if (!centralizada_ && screen() != nullptr) {
        centralizada_ = true;
        move(screen()->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(evento);
}

void TfrmPrincipal::changeEvent(QEvent* evento) {
    QWidget::changeEvent(evento);
    // Minimising sends the window to the tray, leaving no taskbar button. Hiding waits for the
    // window system to finish the state change.
    if (evento->type() == QEvent::WindowStateChange && isMinimized() && TemBandeja()) {
        QTimer::singleShot(0, this, [this] {
            if (isMinimized()) {
                OcultarNaBandeja();
            }
        });
    }
}

void TfrmPrincipal::closeEvent(QCloseEvent* evento) {
    // Only "Encerrar aplicativo" ends the agent; closing the window hides it.
    evento->ignore();
    OcultarNaBandeja();
}

void TfrmPrincipal::paintEvent(QPaintEvent* evento) {
    QWidget::paintEvent(evento);
    QPainter pintor(this);
    pintor.setPen(QColor(0, 0, 255));
    pintor.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrmPrincipal::mousePressEvent(QMouseEvent* evento) {
    // Without a caption bar, the window is moved by dragging its body.
    if (evento->button() == Qt::LeftButton && windowHandle() != nullptr) {
        windowHandle()->startSystemMove();
    }
    QWidget::mousePressEvent(evento);
}

void TfrmPrincipal::Timer1Timer() {
    if (!QFile::exists(ArquivoConfiguracao())) {
        SpeedButton1Click();
    }
    OcultarNaBandeja();
}

void TfrmPrincipal::CoolTrayIcon1Click() {
    showNormal();
    raise();
    activateWindow();
}

void TfrmPrincipal::SpeedButton1Click() {
    ExibirConfiguracao();
    AtualizarRotulos();
}

void TfrmPrincipal::SpeedButton2Click() {
    SelecionarScanner();
}

void TfrmPrincipal::Lerarquivodeetiquetas1Click() {
    TfrmSelecionar selecionar(this);
    PerguntarAoOperador(selecionar);
}

void TfrmPrincipal::Encerraraplicativo1Click() {
    const bool encerrar =
        agente_->WebSocket().Pendentes() > 0
            ? Operador().ConfirmarAviso(QStringLiteral(
                  "ATENÇÃO - Existem operações em andamento, deseja sair do aplicativo?"))
            : Operador().Confirmar(QStringLiteral("Deseja realmente encerrar o aplicativo?"));
    if (encerrar) {
        QCoreApplication::exit(0);
    }
}
