#include "labels/editor/DesignerEtiquetas.h"

#include "app/Operador.h"
#include "labels/editor/ListaCampos.h"
#include "labels/editor/PainelPropriedades.h"
#include "labels/editor/PreviaEtiqueta.h"
#include "labels/editor/TelaDesenho.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A template file larger than this is not a label layout.
constexpr qint64 TamanhoMaximoModelo = 64 * 1024 * 1024;
constexpr int SaltosMaximosLink = 40;

// The file a path finally names, links followed, so a link cannot lead a save onto a file that
// must not be written.
QString Resolver(const QString& caminho) {
    QString atual = QFileInfo(caminho).absoluteFilePath();
    for (int i = 0; i < SaltosMaximosLink && QFileInfo(atual).isSymLink(); ++i) {
        atual = QFileInfo(atual).symLinkTarget();
    }
    const QFileInfo info(atual);
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

QGroupBox* Grupo(const QString& titulo, QWidget* conteudo) {
    auto* grupo = new QGroupBox(titulo);
    auto* layout = new QVBoxLayout(grupo);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(conteudo);
    return grupo;
}

}  // namespace

TfrmDesigner::TfrmDesigner(const TDadosEtiqueta& amostra, const QString& arquivoModelo,
                           const QString& arquivoSalvar, QWidget* parent)
    : QDialog(parent), amostra_(amostra), arquivoSalvar_(arquivoSalvar) {
    setObjectName(QStringLiteral("frmDesigner"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    Abrir(arquivoModelo);
    CriarAreas();
    CriarBarra();
    resize(1200, 800);
    setWindowTitle(
        QStringLiteral("%1[*] - Editor de etiquetas").arg(QFileInfo(arquivoSalvar_).fileName()));
    AtualizarEstado();
    previa_->Agendar();
}

// Hidden while the document still exists: losing focus applies what the panel holds typed.
TfrmDesigner::~TfrmDesigner() {
    hide();
}

void TfrmDesigner::Abrir(const QString& arquivoModelo) {
    QFile arquivo(arquivoModelo);
    if (!arquivo.exists()) {
        documento_.Novo();
        return;
    }
    QString erro;
    if (arquivo.size() > TamanhoMaximoModelo) {
        erro = TModeloFr3::PrefixoErro + QStringLiteral("arquivo grande demais");
    } else if (!arquivo.open(QIODevice::ReadOnly)) {
        erro = TModeloFr3::PrefixoErro + arquivo.errorString();
    } else {
        erro = documento_.Abrir(arquivo.readAll());
    }
    if (!erro.isEmpty()) {
        Operador().Mostrar(erro);
        documento_.Novo();
    }
}

void TfrmDesigner::CriarAreas() {
    tela_ = new TTelaDesenho(documento_, amostra_);
    rolagem_ = new QScrollArea;
    rolagem_->setObjectName(QStringLiteral("sbxPagina"));
    rolagem_->setWidget(tela_);
    rolagem_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    rolagem_->setBackgroundRole(QPalette::Dark);

    campos_ = new TListaCampos(amostra_);
    auto* dica = new QLabel(
        QStringLiteral("Arraste um campo para a etiqueta. Com a ferramenta \"Código de barras\" ou "
                       "\"Código 2D\" escolhida, o campo vira um código."));
    dica->setWordWrap(true);
    auto* ladoCampos = new QWidget;
    auto* layoutCampos = new QVBoxLayout(ladoCampos);
    layoutCampos->setContentsMargins(0, 0, 0, 0);
    layoutCampos->addWidget(campos_, 1);
    layoutCampos->addWidget(dica);

    painel_ = new TPainelPropriedades(documento_, amostra_);
    auto* rolagemPainel = new QScrollArea;
    rolagemPainel->setWidget(painel_);
    rolagemPainel->setWidgetResizable(true);
    rolagemPainel->setFrameShape(QFrame::NoFrame);
    rolagemPainel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previa_ = new TPreviaEtiqueta(documento_, amostra_);

    auto* direita = new QSplitter(Qt::Vertical);
    direita->addWidget(Grupo(QStringLiteral("Propriedades"), rolagemPainel));
    direita->addWidget(Grupo(QStringLiteral("Prévia com o 1º registro"), previa_));
    direita->setSizes({440, 300});

    auto* divisor = new QSplitter(Qt::Horizontal);
    divisor->setObjectName(QStringLiteral("splPrincipal"));
    divisor->addWidget(Grupo(QStringLiteral("Campos da amostra"), ladoCampos));
    divisor->addWidget(rolagem_);
    divisor->addWidget(direita);
    divisor->setStretchFactor(1, 1);
    divisor->setSizes({210, 630, 360});

    auto* ajuda = new QLabel(QStringLiteral(
        "Clique para selecionar; arraste para mover ou pelas alças para redimensionar. "
        "Setas movem um passo da grade, Shift+setas redimensionam, Ctrl+setas fazem ajuste fino, "
        "Delete exclui, Ctrl+roda muda o zoom."));
    ajuda->setObjectName(QStringLiteral("lblAjuda"));
    ajuda->setWordWrap(true);

    auto* lblPosicao = new QLabel;
    lblPosicao->setObjectName(QStringLiteral("lblPosicao"));
    lblPosicao->setMinimumWidth(lblPosicao->fontMetrics().horizontalAdvance(
        QStringLiteral("X 000,0  Y 000,0  L 000,0  A 000,0 mm")));
    lblPosicao->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(tela_, &TTelaDesenho::PosicaoMudou, lblPosicao,
            [lblPosicao](QPointF mm, const QRectF& area) {
                const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
                const auto n = [&](double v) { return brasil.toString(v, 'f', 1); };
                lblPosicao->setText(
                    area.isNull()
                        ? QStringLiteral("X %1  Y %2 mm").arg(n(mm.x()), n(mm.y()))
                        : QStringLiteral("X %1  Y %2  L %3  A %4 mm")
                              .arg(n(area.x()), n(area.y()), n(area.width()), n(area.height())));
            });
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(ajuda, 1);
    rodape->addWidget(lblPosicao);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(divisor, 1);
    layout->addLayout(rodape);

    connect(tela_, &TTelaDesenho::Editado, this, [this] { Editado(false); });
    connect(painel_, &TPainelPropriedades::Editado, this, [this] { Editado(true); });
    connect(tela_, &TTelaDesenho::SelecaoMudou, this, [this](const QString& nome) {
        painel_->Mostrar(nome);
        actExcluir_->setEnabled(!nome.isEmpty());
    });
    connect(tela_, &TTelaDesenho::EditarTexto, painel_, &TPainelPropriedades::FocarTexto);
}

void TfrmDesigner::CriarBarra() {
    auto* barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("tbrDesigner"));
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout()->setMenuBar(barra);

    actSalvar_ = barra->addAction(QStringLiteral("Salvar"), this, &TfrmDesigner::Salvar);
    actSalvar_->setObjectName(QStringLiteral("actSalvar"));
    actSalvar_->setShortcut(QKeySequence::Save);
    actSalvar_->setToolTip(QStringLiteral("Salvar em %1 (Ctrl+S)").arg(arquivoSalvar_));
    actDesfazer_ = barra->addAction(QStringLiteral("Desfazer"), this, &TfrmDesigner::Desfazer);
    actDesfazer_->setObjectName(QStringLiteral("actDesfazer"));
    actDesfazer_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    actRefazer_ = barra->addAction(QStringLiteral("Refazer"), this, &TfrmDesigner::Refazer);
    actRefazer_->setObjectName(QStringLiteral("actRefazer"));
    actRefazer_->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    barra->addSeparator();

    ferramentas_ = new QActionGroup(this);
    const std::tuple<TTelaDesenho::TFerramenta, const char*, const char*, const char*> itens[] = {
        {TTelaDesenho::TFerramenta::Selecionar, "actSelecionar", "Selecionar",
         "Selecionar, mover e redimensionar objetos"},
        {TTelaDesenho::TFerramenta::Memo, "actTexto", "Texto", "Colocar um texto"},
        {TTelaDesenho::TFerramenta::CodigoBarras, "actCodigoBarras", "Código de barras",
         "Colocar um código de barras"},
        {TTelaDesenho::TFerramenta::CodigoBarras2D, "actCodigo2D", "Código 2D",
         "Colocar um QR Code ou outro código 2D"},
        {TTelaDesenho::TFerramenta::Figura, "actFigura", "Figura", "Colocar uma figura"},
        {TTelaDesenho::TFerramenta::Linha, "actLinha", "Linha", "Colocar uma linha"},
        {TTelaDesenho::TFerramenta::Forma, "actForma", "Forma",
         "Colocar um retângulo, elipse ou outra forma"},
    };
    for (const auto& [ferramenta, nome, texto, dica] : itens) {
        QAction* acao = barra->addAction(QString::fromUtf8(texto));
        acao->setObjectName(QString::fromLatin1(nome));
        acao->setToolTip(QString::fromUtf8(dica) +
                         QStringLiteral(": clique ou arraste um retângulo numa banda"));
        acao->setCheckable(true);
        acao->setChecked(ferramenta == TTelaDesenho::TFerramenta::Selecionar);
        acao->setData(static_cast<int>(ferramenta));
        ferramentas_->addAction(acao);
        connect(acao, &QAction::triggered, tela_,
                [this, ferramenta = ferramenta] { tela_->DefinirFerramenta(ferramenta); });
    }
    connect(tela_, &TTelaDesenho::FerramentaMudou, this, [this](TTelaDesenho::TFerramenta f) {
        for (QAction* acao : ferramentas_->actions()) {
            acao->setChecked(acao->data().toInt() == static_cast<int>(f));
        }
    });
    barra->addSeparator();
    actExcluir_ =
        barra->addAction(QStringLiteral("Excluir"), tela_, &TTelaDesenho::ExcluirSelecionado);
    actExcluir_->setObjectName(QStringLiteral("actExcluir"));
    actExcluir_->setEnabled(false);
    barra->addSeparator();

    const auto acaoZoom = [this, barra](const QString& texto, const char* nome, const QString& dica,
                                        double fator) {
        QAction* acao = barra->addAction(texto);
        acao->setObjectName(QString::fromLatin1(nome));
        acao->setToolTip(dica);
        // 0 fits the drawing in the view, a negative factor is true size.
        connect(acao, &QAction::triggered, this, [this, fator] {
            if (fator == 0) {
                AjustarZoom();
            } else {
                tela_->DefinirZoom(fator < 0 ? 1 : tela_->Zoom() * fator);
            }
        });
    };
    acaoZoom(QStringLiteral("−"), "actZoomMenos", QStringLiteral("Diminuir o zoom (Ctrl+roda)"),
             1 / 1.25);
    lblZoom_ = new QLabel;
    lblZoom_->setObjectName(QStringLiteral("lblZoom"));
    lblZoom_->setMinimumWidth(44);
    lblZoom_->setAlignment(Qt::AlignCenter);
    barra->addWidget(lblZoom_);
    acaoZoom(QStringLiteral("+"), "actZoomMais", QStringLiteral("Aumentar o zoom (Ctrl+roda)"),
             1.25);
    acaoZoom(QStringLiteral("100%"), "actZoomReal",
             QStringLiteral("Tamanho real: os milímetros da etiqueta na tela"), -1);
    acaoZoom(QStringLiteral("Ajustar"), "actAjustar", QStringLiteral("Mostrar a página inteira"),
             0);
    const auto mostrarZoom = [this](double zoom) {
        lblZoom_->setText(QStringLiteral("%1%").arg(qRound(zoom * 100)));
    };
    connect(tela_, &TTelaDesenho::ZoomMudou, this, mostrarZoom);
    mostrarZoom(tela_->Zoom());
    barra->addSeparator();

    auto* chkGrade = new QCheckBox(QStringLiteral("Grade"));
    chkGrade->setObjectName(QStringLiteral("chkGrade"));
    chkGrade->setToolTip(QStringLiteral("Encaixar posições e tamanhos na grade"));
    chkGrade->setChecked(documento_.Grade() > 0);
    auto* cmbGrade = new QComboBox;
    cmbGrade->setObjectName(QStringLiteral("cmbGrade"));
    for (const double passo : {0.5, 1.0, 2.0, 5.0}) {
        cmbGrade->addItem(QStringLiteral("%1 mm").arg(QLocale().toString(passo)), passo);
    }
    cmbGrade->setCurrentIndex(
        qMax(0, cmbGrade->findData(documento_.Grade() > 0 ? documento_.Grade() : 1.0)));
    const auto aplicarGrade = [this, chkGrade, cmbGrade] {
        documento_.DefinirGrade(chkGrade->isChecked() ? cmbGrade->currentData().toDouble() : 0);
        cmbGrade->setEnabled(chkGrade->isChecked());
        tela_->DefinirGradeVisivel(chkGrade->isChecked());
    };
    connect(chkGrade, &QCheckBox::toggled, this, aplicarGrade);
    connect(cmbGrade, &QComboBox::currentIndexChanged, this, aplicarGrade);
    aplicarGrade();
    barra->addWidget(chkGrade);
    barra->addWidget(cmbGrade);

    if (tela_->Paginas() > 1) {
        barra->addSeparator();
        auto* cmbPagina = new QComboBox;
        cmbPagina->setObjectName(QStringLiteral("cmbPagina"));
        for (int i = 0; i < tela_->Paginas(); ++i) {
            cmbPagina->addItem(QStringLiteral("Página %1").arg(i + 1));
        }
        connect(cmbPagina, &QComboBox::currentIndexChanged, tela_, &TTelaDesenho::DefinirPagina);
        barra->addWidget(cmbPagina);
    }
}

void TfrmDesigner::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!zoomInicial_) {
        zoomInicial_ = true;
        // A small label at true size is hard to work on; a large sheet does not fit. The
        // viewport has its size once the layout has run.
        QTimer::singleShot(0, this, [this] {
            tela_->DefinirZoom(qMin(tela_->ZoomParaCaber(rolagem_->viewport()->size(), true), 3.0));
        });
    }
}

void TfrmDesigner::AjustarZoom() {
    tela_->DefinirZoom(tela_->ZoomParaCaber(rolagem_->viewport()->size()));
}

void TfrmDesigner::Editado(bool recarregarTela) {
    if (recarregarTela) {
        tela_->Recarregar();
    }
    painel_->Mostrar(tela_->Selecionado());
    previa_->Agendar();
    AtualizarEstado();
}

void TfrmDesigner::AtualizarEstado() {
    setWindowModified(documento_.Modificado());
    actDesfazer_->setEnabled(documento_.PodeDesfazer());
    actRefazer_->setEnabled(documento_.PodeRefazer());
}

void TfrmDesigner::Desfazer() {
    if (documento_.Desfazer()) {
        Editado(true);
    }
}

void TfrmDesigner::Refazer() {
    if (documento_.Refazer()) {
        Editado(true);
    }
}

bool TfrmDesigner::Salvar() {
    painel_->AplicarPendentes();
    const QString alvo = Resolver(arquivoSalvar_);
    if (QFileInfo(alvo).fileName().compare(ModeloVazio, Qt::CaseInsensitive) == 0) {
        Operador().Mostrar(
            QStringLiteral("O layout não foi salvo: \"%1\" é o modelo vazio das etiquetas, que "
                           "não pode ser substituído.")
                .arg(alvo));
        return false;
    }
    QSaveFile arquivo(alvo);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(documento_.Salvar()) < 0 ||
        !arquivo.commit()) {
        Operador().Mostrar(
            QStringLiteral("Não foi possível salvar \"%1\": %2").arg(alvo, arquivo.errorString()));
        return false;
    }
    documento_.MarcarSalvo();
    AtualizarEstado();
    return true;
}

QMessageBox::StandardButton TfrmDesigner::Perguntar() {
    if (PerguntarAoFechar) {
        return PerguntarAoFechar();
    }
    QMessageBox caixa(QMessageBox::Question, windowTitle().remove(QStringLiteral("[*]")),
                      QStringLiteral("O layout tem alterações não salvas. Salvar antes de fechar?"),
                      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    caixa.button(QMessageBox::Save)->setText(QStringLiteral("Salvar"));
    caixa.button(QMessageBox::Discard)->setText(QStringLiteral("Descartar"));
    caixa.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    caixa.setDefaultButton(QMessageBox::Save);
    return static_cast<QMessageBox::StandardButton>(caixa.exec());
}

void TfrmDesigner::reject() {
    painel_->AplicarPendentes();
    if (documento_.Modificado()) {
        switch (Perguntar()) {
            case QMessageBox::Save:
                if (!Salvar()) {
                    return;
                }
                break;
            case QMessageBox::Discard:
                break;
            default:
                return;
        }
    }
    QDialog::reject();
}
