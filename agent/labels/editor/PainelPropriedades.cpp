/*
 * A Qt panel that shows the selected object of a TDocumentoEditor template and turns each change
 * in its widgets into attribute writes on the document. Criar builds every row once, Ligar
 * connects each widget to an Aplicar* method, and Mostrar fills the widgets from the named object
 * with their signals blocked, hiding the rows its type doesn't use. The panel keeps only the
 * object's name in nome_ and looks the object up again on each use. Every write goes through
 * Aplicar, which emits Editado only when the document reports a change. Memo text and barcode
 * expressions are applied on focus loss, Ctrl+Enter, editingFinished or AplicarPendentes, not at
 * each key.
 */
#include "labels/editor/PainelPropriedades.h"

#include "app/Operador.h"
#include "labels/editor/DocumentoEditor.h"
#include "labels/editor/TiposCodigoBarras.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtEndian>
#include <vector>

namespace {

// Pictures the designer takes: the file at most this large, stored at most this wide and high.
constexpr qint64 PixelsMaximosArquivo = 50'000'000;
constexpr int LadoMaximoFigura = 1600;

// The format's numbers are written with a decimal comma, as the office's templates have them.
QString Numero(double valor) {
    // Ten significant digits, then the point becomes a comma: 1.5 gives "1,5", 2 gives "2".
    return QString::number(valor, 'g', 10).replace(u'.', u',');
}

// The caller sets the minimum: negative for positions, 0 for sizes. With keyboard tracking off,
// valueChanged fires when the user confirms a typed value, not at each digit, so typing "12,5"
// makes one edit.
QDoubleSpinBox* CampoMm(const QString& nome, double minimo) {
    auto* campo = new QDoubleSpinBox;
    campo->setObjectName(nome);
    campo->setRange(minimo, TModeloFr3::LadoMaximoPaginaMm);
    campo->setDecimals(2);
    campo->setSingleStep(0.5);
    campo->setSuffix(QStringLiteral(" mm"));
    campo->setKeyboardTracking(false);
    return campo;
}

// Checkable, so its toggled signal drives AplicarFonte and Mostrar can set it from the object's
// style.
QToolButton* BotaoEstilo(const QString& nome, const QString& texto, const QString& dica) {
    auto* botao = new QToolButton;
    botao->setObjectName(nome);
    botao->setText(texto);
    botao->setToolTip(dica);
    botao->setCheckable(true);
    botao->setMinimumWidth(28);
    return botao;
}

// Localizar gives negative indices when the name isn't found, and then the result is null. The
// pointer points into the model's own lists, so callers use it at once and keep only the name.
const TObjetoFr3* Objeto(const TDocumentoEditor& documento, const QString& nome) {
    const TDocumentoEditor::TLocal local = documento.Localizar(nome);
    if (local.Pagina < 0 || local.Banda < 0 || local.Objeto < 0) {
        return nullptr;
    }
    return &documento.Modelo().Paginas()[local.Pagina].Bandas[local.Banda].Objetos[local.Objeto];
}

QString NomeTipo(TTipoObjetoFr3 tipo) {
    switch (tipo) {
        case TTipoObjetoFr3::Memo:
            return QStringLiteral("Texto");
        case TTipoObjetoFr3::CodigoBarras:
            return QStringLiteral("Código de barras");
        case TTipoObjetoFr3::CodigoBarras2D:
            return QStringLiteral("Código 2D");
        case TTipoObjetoFr3::Figura:
            return QStringLiteral("Figura");
        case TTipoObjetoFr3::Linha:
            return QStringLiteral("Linha");
        case TTipoObjetoFr3::Forma:
            return QStringLiteral("Forma");
    }
    // A type outside the switch gets an empty name, and the name field then shows "Memo1 ()".
    return {};
}

}  // namespace

// Criar must build the widgets before Ligar connects them. Mostrar({}) then starts with the hint
// shown and the fields hidden.
TPainelPropriedades::TPainelPropriedades(TDocumentoEditor& documento, const TDadosEtiqueta& amostra,
                                         QWidget* parent)
    : QWidget(parent), documento_(documento), amostra_(amostra) {
    setObjectName(QStringLiteral("pnlPropriedades"));
    Criar();
    Ligar();
    Mostrar({});
}

// Every row exists for every object type. Mostrar hides the rows the selected type doesn't use,
// rather than the panel rebuilding the form.
void TPainelPropriedades::Criar() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lblNada_ = new QLabel(QStringLiteral(
        "Selecione um objeto na etiqueta para ver e mudar suas propriedades, ou escolha uma "
        "ferramenta na barra e clique numa banda para colocar um objeto."));
    lblNada_->setObjectName(QStringLiteral("lblNadaSelecionado"));
    lblNada_->setWordWrap(true);
    lblNada_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    campos_ = new QWidget;
    layout->addWidget(lblNada_);
    layout->addWidget(campos_);
    layout->addStretch();
    form_ = new QFormLayout(campos_);
    form_->setContentsMargins(0, 0, 0, 0);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    edtNome_ = new QLineEdit;
    edtNome_->setObjectName(QStringLiteral("edtNome"));
    edtNome_->setReadOnly(true);
    form_->addRow(QStringLiteral("Nome:"), edtNome_);
    edtX_ = CampoMm(QStringLiteral("edtX"), -TModeloFr3::LadoMaximoPaginaMm);
    edtY_ = CampoMm(QStringLiteral("edtY"), -TModeloFr3::LadoMaximoPaginaMm);
    edtLargura_ = CampoMm(QStringLiteral("edtLargura"), 0);
    edtAltura_ = CampoMm(QStringLiteral("edtAltura"), 0);
    form_->addRow(QStringLiteral("Esquerda:"), edtX_);
    form_->addRow(QStringLiteral("Topo:"), edtY_);
    form_->addRow(QStringLiteral("Largura:"), edtLargura_);
    form_->addRow(QStringLiteral("Altura:"), edtAltura_);

    edtTexto_ = new QPlainTextEdit;
    edtTexto_->setObjectName(QStringLiteral("edtTexto"));
    edtTexto_->setToolTip(
        QStringLiteral("Texto do campo; [frxDBDataset1.\"campo\"] mostra um campo da amostra.\n"
                       "Aplicado ao sair do campo ou com Ctrl+Enter."));
    // Four text lines high, plus 10 pixels for the frame.
    edtTexto_->setFixedHeight(edtTexto_->fontMetrics().lineSpacing() * 4 + 10);
    // The filter lets eventFilter apply the text on focus loss and on Ctrl+Enter.
    edtTexto_->installEventFilter(this);
    form_->addRow(QStringLiteral("Texto:"), edtTexto_);
    cmbCampo_ = new QComboBox;
    cmbCampo_->setObjectName(QStringLiteral("cmbCampo"));
    // The empty data of "(nenhum)" is what AplicarCampo reads as unbinding the object.
    cmbCampo_->addItem(QStringLiteral("(nenhum)"), QString());
    for (const TDefinicaoCampo& campo : amostra_.Campos()) {
        cmbCampo_->addItem(campo.Nome, campo.Nome);
    }
    form_->addRow(QStringLiteral("Campo:"), cmbCampo_);
    edtExpressao_ = new QLineEdit;
    edtExpressao_->setObjectName(QStringLiteral("edtExpressao"));
    edtExpressao_->setPlaceholderText(QStringLiteral("<frxDBDataset1.\"campo\">"));
    form_->addRow(QStringLiteral("Expressão:"), edtExpressao_);
    cmbTipoBarra_ = new QComboBox;
    cmbTipoBarra_->setObjectName(QStringLiteral("cmbTipoBarra"));
    form_->addRow(QStringLiteral("Tipo do código:"), cmbTipoBarra_);
    cmbForma_ = new QComboBox;
    cmbForma_->setObjectName(QStringLiteral("cmbForma"));
    // First the value written to the Shape attribute, kept as item data for findData in Mostrar,
    // then the label shown.
    const std::pair<const char*, const char*> formas[] = {
        {"skRectangle", "Retângulo"},  {"skRoundRectangle", "Retângulo arredondado"},
        {"skEllipse", "Elipse"},       {"skTriangle", "Triângulo"},
        {"skDiamond", "Losango"},      {"skDiagonal1", "Diagonal /"},
        {"skDiagonal2", "Diagonal \\"}};
    for (const auto& [valor, texto] : formas) {
        cmbForma_->addItem(QString::fromUtf8(texto), QString::fromLatin1(valor));
    }
    form_->addRow(QStringLiteral("Forma:"), cmbForma_);
    btnFigura_ = new QPushButton(QStringLiteral("Carregar arquivo..."));
    btnFigura_->setObjectName(QStringLiteral("btnFigura"));
    btnFigura_->setToolTip(QStringLiteral("PNG, JPEG, BMP ou GIF"));
    form_->addRow(QStringLiteral("Figura:"), btnFigura_);

    cmbFonte_ = new QFontComboBox;
    cmbFonte_->setObjectName(QStringLiteral("cmbFonte"));
    cmbFonte_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Twelve characters keep the combo from widening the panel to the longest family name.
    cmbFonte_->setMinimumContentsLength(12);
    form_->addRow(QStringLiteral("Fonte:"), cmbFonte_);
    linhaEstilo_ = new QWidget;
    auto* estilo = new QHBoxLayout(linhaEstilo_);
    estilo->setContentsMargins(0, 0, 0, 0);
    edtTamanho_ = new QSpinBox;
    edtTamanho_->setObjectName(QStringLiteral("edtTamanho"));
    edtTamanho_->setRange(4, 200);
    edtTamanho_->setSuffix(QStringLiteral(" pt"));
    edtTamanho_->setKeyboardTracking(false);
    btnNegrito_ =
        BotaoEstilo(QStringLiteral("btnNegrito"), QStringLiteral("N"), QStringLiteral("Negrito"));
    btnItalico_ =
        BotaoEstilo(QStringLiteral("btnItalico"), QStringLiteral("I"), QStringLiteral("Itálico"));
    btnSublinhado_ = BotaoEstilo(QStringLiteral("btnSublinhado"), QStringLiteral("S"),
                                 QStringLiteral("Sublinhado"));
    QFont negrito = btnNegrito_->font();
    negrito.setBold(true);
    btnNegrito_->setFont(negrito);
    QFont italico = btnItalico_->font();
    italico.setItalic(true);
    btnItalico_->setFont(italico);
    QFont sublinhado = btnSublinhado_->font();
    sublinhado.setUnderline(true);
    btnSublinhado_->setFont(sublinhado);
    estilo->addWidget(edtTamanho_, 1);
    estilo->addWidget(btnNegrito_);
    estilo->addWidget(btnItalico_);
    estilo->addWidget(btnSublinhado_);
    form_->addRow(QStringLiteral("Tamanho:"), linhaEstilo_);

    cmbAlinhamentoH_ = new QComboBox;
    cmbAlinhamentoH_->setObjectName(QStringLiteral("cmbAlinhamentoH"));
    // The item order matters: Mostrar picks indices 0 to 3 by position (3 when justified), and the
    // data is the value written to HAlign.
    cmbAlinhamentoH_->addItem(QStringLiteral("Esquerda"), QStringLiteral("haLeft"));
    cmbAlinhamentoH_->addItem(QStringLiteral("Centro"), QStringLiteral("haCenter"));
    cmbAlinhamentoH_->addItem(QStringLiteral("Direita"), QStringLiteral("haRight"));
    cmbAlinhamentoH_->addItem(QStringLiteral("Justificado"), QStringLiteral("haBlock"));
    form_->addRow(QStringLiteral("Alinhamento:"), cmbAlinhamentoH_);
    cmbAlinhamentoV_ = new QComboBox;
    cmbAlinhamentoV_->setObjectName(QStringLiteral("cmbAlinhamentoV"));
    // Mostrar picks the index by position here too: 0 top, 1 centre, 2 bottom.
    cmbAlinhamentoV_->addItem(QStringLiteral("Topo"), QStringLiteral("vaTop"));
    cmbAlinhamentoV_->addItem(QStringLiteral("Centro"), QStringLiteral("vaCenter"));
    cmbAlinhamentoV_->addItem(QStringLiteral("Base"), QStringLiteral("vaBottom"));
    form_->addRow(QStringLiteral("Vertical:"), cmbAlinhamentoV_);

    linhaMoldura_ = new QWidget;
    auto* moldura = new QHBoxLayout(linhaMoldura_);
    moldura->setContentsMargins(0, 0, 0, 0);
    chkEsquerda_ = new QCheckBox(QStringLiteral("Esq."));
    chkEsquerda_->setObjectName(QStringLiteral("chkMolduraEsquerda"));
    chkDireita_ = new QCheckBox(QStringLiteral("Dir."));
    chkDireita_->setObjectName(QStringLiteral("chkMolduraDireita"));
    chkTopo_ = new QCheckBox(QStringLiteral("Topo"));
    chkTopo_->setObjectName(QStringLiteral("chkMolduraTopo"));
    chkBase_ = new QCheckBox(QStringLiteral("Base"));
    chkBase_->setObjectName(QStringLiteral("chkMolduraBase"));
    for (QCheckBox* lado : {chkEsquerda_, chkDireita_, chkTopo_, chkBase_}) {
        moldura->addWidget(lado);
    }
    moldura->addStretch();
    form_->addRow(QStringLiteral("Moldura:"), linhaMoldura_);
    edtEspessura_ = new QDoubleSpinBox;
    edtEspessura_->setObjectName(QStringLiteral("edtEspessura"));
    // The thickness is written to Frame.Width with a decimal comma, so 1.5 becomes "1,5".
    edtEspessura_->setRange(0.1, 20);
    edtEspessura_->setDecimals(1);
    edtEspessura_->setSingleStep(0.5);
    edtEspessura_->setKeyboardTracking(false);
    edtEspessura_->setToolTip(
        QStringLiteral("Espessura da moldura ou da linha, em pontos de tela"));
    form_->addRow(QStringLiteral("Espessura:"), edtEspessura_);
}

void TPainelPropriedades::Ligar() {
    // All four boxes call AplicarArea, which reads all four, so changing one resends the other
    // three as shown.
    for (QDoubleSpinBox* campo : {edtX_, edtY_, edtLargura_, edtAltura_}) {
        connect(campo, &QDoubleSpinBox::valueChanged, this, &TPainelPropriedades::AplicarArea);
    }
    // The family as the template names it: a font missing here (Arial) must not be replaced
    // by the one the system shows instead.
    connect(cmbFonte_, &QFontComboBox::activated, this, &TPainelPropriedades::AplicarFonte);
    // A typed family is applied on editingFinished only if it differs from the object's, so
    // leaving the field untouched makes no edit.
    connect(cmbFonte_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const TObjetoFr3* objeto = Objeto(documento_, nome_);
        if (objeto && cmbFonte_->currentText() != objeto->Fonte.Nome) {
            AplicarFonte();
        }
    });
    // The size and the three style buttons all rewrite the whole font through AplicarFonte.
    connect(edtTamanho_, &QSpinBox::valueChanged, this, &TPainelPropriedades::AplicarFonte);
    for (QToolButton* botao : {btnNegrito_, btnItalico_, btnSublinhado_}) {
        connect(botao, &QToolButton::toggled, this, &TPainelPropriedades::AplicarFonte);
    }
    // The combos use activated, which fires only on the user's choice, so setting an index from
    // code writes nothing back.
    connect(cmbAlinhamentoH_, &QComboBox::activated, this, [this] {
        Aplicar({{QStringLiteral("HAlign"), cmbAlinhamentoH_->currentData().toString()}});
    });
    connect(cmbAlinhamentoV_, &QComboBox::activated, this, [this] {
        Aplicar({{QStringLiteral("VAlign"), cmbAlinhamentoV_->currentData().toString()}});
    });
    for (QCheckBox* lado : {chkEsquerda_, chkDireita_, chkTopo_, chkBase_}) {
        connect(lado, &QCheckBox::toggled, this, &TPainelPropriedades::AplicarMoldura);
    }
    connect(edtEspessura_, &QDoubleSpinBox::valueChanged, this, [this](double valor) {
        Aplicar({{QStringLiteral("Frame.Width"), Numero(valor)}});
    });
    connect(cmbTipoBarra_, &QComboBox::activated, this, [this] {
        Aplicar({{QStringLiteral("BarType"), cmbTipoBarra_->currentData().toString()}});
    });
    connect(cmbForma_, &QComboBox::activated, this, [this] {
        Aplicar({{QStringLiteral("Shape"), cmbForma_->currentData().toString()}});
    });
    connect(btnFigura_, &QPushButton::clicked, this, &TPainelPropriedades::CarregarFigura);
    connect(cmbCampo_, &QComboBox::activated, this, &TPainelPropriedades::AplicarCampo);
    connect(edtExpressao_, &QLineEdit::editingFinished, this,
            &TPainelPropriedades::AplicarExpressao);
}

// For a name not found, nome_ is cleared, so any Aplicar* call that follows does nothing until an
// object is shown.
void TPainelPropriedades::Mostrar(const QString& nome) {
    const TObjetoFr3* objeto = Objeto(documento_, nome);
    nome_ = objeto ? nome : QString();
    lblNada_->setVisible(!objeto);
    campos_->setVisible(objeto != nullptr);
    if (!objeto) {
        return;
    }
    const bool memo = objeto->Tipo == TTipoObjetoFr3::Memo;
    const bool barras = objeto->Tipo == TTipoObjetoFr3::CodigoBarras ||
                        objeto->Tipo == TTipoObjetoFr3::CodigoBarras2D;
    const bool forma = objeto->Tipo == TTipoObjetoFr3::Forma;
    const bool linha = objeto->Tipo == TTipoObjetoFr3::Linha;
    form_->setRowVisible(edtTexto_, memo);
    // Barcodes always show the field row. Memos show it only when they are already bound to a
    // field, since typed text replaces the binding (see AplicarTexto).
    form_->setRowVisible(cmbCampo_, barras || (memo && !objeto->DataField.isEmpty()));
    form_->setRowVisible(edtExpressao_, barras);
    form_->setRowVisible(cmbTipoBarra_, barras);
    form_->setRowVisible(cmbForma_, forma);
    form_->setRowVisible(btnFigura_, objeto->Tipo == TTipoObjetoFr3::Figura);
    form_->setRowVisible(cmbFonte_, memo || barras);
    form_->setRowVisible(linhaEstilo_, memo || barras);
    form_->setRowVisible(cmbAlinhamentoH_, memo);
    form_->setRowVisible(cmbAlinhamentoV_, memo);
    // Lines and shapes have no frame row.
    form_->setRowVisible(linhaMoldura_, !linha && !forma);

    // A blocker for every child widget, released when the vector goes out of scope at the end.
    // Filling the widgets must not fire the Aplicar* slots and write the values straight back as
    // edits.
    std::vector<QSignalBlocker> bloqueios;
    for (QWidget* campo : findChildren<QWidget*>()) {
        bloqueios.emplace_back(campo);
    }
    edtNome_->setText(QStringLiteral("%1 (%2)").arg(nome_, NomeTipo(objeto->Tipo)));
    const QRectF area = documento_.AreaMm(nome_);
    edtX_->setValue(area.x());
    edtY_->setValue(area.y());
    edtLargura_->setValue(area.width());
    edtAltura_->setValue(area.height());
    // The CRs are removed for editing. AplicarTexto puts them back before comparing, so an
    // unchanged text makes no edit.
    edtTexto_->setPlainText(QString(objeto->Texto).remove(u'\r'));
    // A field the sample doesn't have is appended as an extra item so the current binding still
    // shows. It stays in the list for later selections.
    const int campo = cmbCampo_->findData(objeto->DataField);
    if (campo >= 0) {
        cmbCampo_->setCurrentIndex(campo);
    } else {
        cmbCampo_->addItem(objeto->DataField, objeto->DataField);
        cmbCampo_->setCurrentIndex(cmbCampo_->count() - 1);
    }
    edtExpressao_->setText(objeto->Expressao);
    if (barras) {
        // Only barcodes refill the type list, because the 1D and 2D lists differ.
        PreencherTipos(objeto->Tipo == TTipoObjetoFr3::CodigoBarras2D, objeto->TipoBarra);
    }
    // A shape value not in the list shows the first item, Retângulo.
    cmbForma_->setCurrentIndex(qMax(0, cmbForma_->findData(objeto->Forma)));
    // setCurrentFont settles on an installed family. setEditText then puts the template's exact
    // name back, so currentText reports, for example, "Arial" even where it is missing.
    cmbFonte_->setCurrentFont(QFont(objeto->Fonte.Nome));
    cmbFonte_->setEditText(objeto->Fonte.Nome);
    // The height is in pixels at 96 dpi, and ×72/96 gives points: 16 gives 12 pt. AplicarFonte
    // converts the other way.
    edtTamanho_->setValue(qRound(objeto->Fonte.Altura * 72 / 96));
    btnNegrito_->setChecked(objeto->Fonte.Negrito);
    btnItalico_->setChecked(objeto->Fonte.Italico);
    btnSublinhado_->setChecked(objeto->Fonte.Sublinhado);
    const Qt::Alignment h = objeto->Alinhamento & Qt::AlignHorizontal_Mask;
    // Justified takes precedence over the horizontal flags. The index follows the item order in
    // Criar.
    cmbAlinhamentoH_->setCurrentIndex(objeto->Justificado    ? 3
                                      : h & Qt::AlignHCenter ? 1
                                      : h & Qt::AlignRight   ? 2
                                                             : 0);
    const Qt::Alignment v = objeto->Alinhamento & Qt::AlignVertical_Mask;
    cmbAlinhamentoV_->setCurrentIndex(v & Qt::AlignVCenter ? 1 : v & Qt::AlignBottom ? 2 : 0);
    const int lados = objeto->Moldura.Lados;
    chkEsquerda_->setChecked(lados & TMolduraFr3::Esquerda);
    chkDireita_->setChecked(lados & TMolduraFr3::Direita);
    chkTopo_->setChecked(lados & TMolduraFr3::Topo);
    chkBase_->setChecked(lados & TMolduraFr3::Base);
    edtEspessura_->setValue(objeto->Moldura.Largura);
}

// Runs only from Mostrar, under its signal blockers. A type the list lacks is appended as "(não
// suportado)" and selected, so it is shown and kept rather than replaced by the first entry.
void TPainelPropriedades::PreencherTipos(bool bidimensional, const QString& atual) {
    cmbTipoBarra_->clear();
    for (const TTipoCodigoBarras& tipo : TiposCodigoBarras(bidimensional)) {
        cmbTipoBarra_->addItem(tipo.Descricao, tipo.Nome);
    }
    int indice = cmbTipoBarra_->findData(atual);
    if (indice < 0) {
        cmbTipoBarra_->addItem(atual + QStringLiteral(" (não suportado)"), atual);
        indice = cmbTipoBarra_->count() - 1;
    }
    cmbTipoBarra_->setCurrentIndex(indice);
}

// Memos focus their text and barcodes their expression. Other types change nothing.
void TPainelPropriedades::FocarTexto() {
    if (form_->isRowVisible(edtTexto_)) {
        edtTexto_->setFocus(Qt::OtherFocusReason);
        edtTexto_->selectAll();
    } else if (form_->isRowVisible(edtExpressao_)) {
        edtExpressao_->setFocus(Qt::OtherFocusReason);
        edtExpressao_->selectAll();
    }
}

void TPainelPropriedades::Aplicar(const QList<std::pair<QString, QString>>& valores) {
    // With no object selected nothing is written. Editado is emitted only when DefinirAtributos
    // reports a change.
    if (!nome_.isEmpty() && documento_.DefinirAtributos(nome_, valores)) {
        Q_EMIT Editado();
    }
}

// Typed sizes are taken as they are, not snapped to the grid.
void TPainelPropriedades::AplicarArea() {
    if (nome_.isEmpty()) {
        return;
    }
    // The grid is zeroed only around DefinirArea and always restored, even when nothing changed,
    // so the user's grid setting survives.
    const double grade = documento_.Grade();
    documento_.DefinirGrade(0);
    const bool editou = documento_.DefinirArea(
        nome_, QRectF(edtX_->value(), edtY_->value(), edtLargura_->value(), edtAltura_->value()));
    documento_.DefinirGrade(grade);
    if (editou) {
        Q_EMIT Editado();
    }
}

void TPainelPropriedades::AplicarFonte() {
    const TObjetoFr3* objeto = Objeto(documento_, nome_);
    if (!objeto) {
        return;
    }
    // Bits 1 bold, 2 italic, 4 underline, 8 strikeout: bold and underline give 5. Strikeout has no
    // button, so the object's current value is kept.
    const int estilo = (btnNegrito_->isChecked() ? 1 : 0) | (btnItalico_->isChecked() ? 2 : 0) |
                       (btnSublinhado_->isChecked() ? 4 : 0) | (objeto->Fonte.Riscado ? 8 : 0);
    // An empty family keeps the object's family.
    const QString familia = cmbFonte_->currentText().trimmed();
    // Negative pixels at 96 dpi: 12 pt gives -16. ParentFont is set to False so the font written
    // here is the one used, not one inherited.
    Aplicar({{QStringLiteral("Font.Name"), familia.isEmpty() ? objeto->Fonte.Nome : familia},
             {QStringLiteral("Font.Height"),
              QString::number(-qRound(edtTamanho_->value() * 96.0 / 72))},
             {QStringLiteral("Font.Style"), QString::number(estilo)},
             {QStringLiteral("ParentFont"), QStringLiteral("False")}});
}

void TPainelPropriedades::AplicarMoldura() {
    // The checked sides are OR'ed into one Frame.Typ value. No side checked writes 0.
    const int lados = (chkEsquerda_->isChecked() ? TMolduraFr3::Esquerda : 0) |
                      (chkDireita_->isChecked() ? TMolduraFr3::Direita : 0) |
                      (chkTopo_->isChecked() ? TMolduraFr3::Topo : 0) |
                      (chkBase_->isChecked() ? TMolduraFr3::Base : 0);
    Aplicar({{QStringLiteral("Frame.Typ"), QString::number(lados)}});
}

void TPainelPropriedades::AplicarCampo() {
    const QString campo = cmbCampo_->currentData().toString();
    // An empty choice clears DataSet, DataSetName and DataField together. Any field binds to
    // TDocumentoEditor::DataSetPadrao.
    const QString dataSet = campo.isEmpty() ? QString() : TDocumentoEditor::DataSetPadrao;
    Aplicar({{QStringLiteral("DataSet"), dataSet},
             {QStringLiteral("DataSetName"), dataSet},
             {QStringLiteral("DataField"), campo}});
}

// The picture is stored as a Delphi bitmap, the graphic class every report designer reads: the
// class name as a short string, the file's length, the BMP file.
void TPainelPropriedades::CarregarFigura() {
    if (nome_.isEmpty()) {
        return;
    }
    // When EscolherArquivoFigura is set, it replaces the dialog. An empty path, a cancelled
    // dialog, leaves the object unchanged.
    const QString arquivo =
        EscolherArquivoFigura
            ? EscolherArquivoFigura()
            : QFileDialog::getOpenFileName(
                  this, QStringLiteral("Carregar figura"), QString(),
                  QStringLiteral("Figuras (*.png *.jpg *.jpeg *.bmp *.gif);;Todos (*)"));
    if (arquivo.isEmpty()) {
        return;
    }
    QImageReader leitor(arquivo);
    const QSize tamanho = leitor.size();
    // The size comes from the file header before any decoding, so a huge picture is refused
    // without reading its pixels: 8000×7000 is 56 million and is refused. An unreadable header
    // gives the reader's error instead.
    if (!tamanho.isValid() || qint64(tamanho.width()) * tamanho.height() > PixelsMaximosArquivo) {
        Operador().Mostrar(QStringLiteral("Não foi possível usar a figura \"%1\": %2")
                               .arg(arquivo, tamanho.isValid() ? QStringLiteral("grande demais")
                                                               : leitor.errorString()));
        return;
    }
    QImage figura = leitor.read();
    if (figura.isNull()) {
        Operador().Mostrar(QStringLiteral("Não foi possível usar a figura \"%1\": %2")
                               .arg(arquivo, leitor.errorString()));
        return;
    }
    // Sharper than any label printer needs; a larger picture only makes the template big.
    if (figura.width() > LadoMaximoFigura || figura.height() > LadoMaximoFigura) {
        // Aspect is kept: 3200×1200 becomes 1600×600.
        figura = figura.scaled(LadoMaximoFigura, LadoMaximoFigura, Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
    }
    // Transparent parts are painted over white, since an RGB32 BMP keeps no alpha.
    QImage opaca(figura.size(), QImage::Format_RGB32);
    opaca.fill(Qt::white);
    QPainter(&opaca).drawImage(0, 0, figura);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    opaca.save(&buffer, "BMP");
    const QByteArray classe = QByteArrayLiteral("TBitmap");
    QByteArray fluxo;
    // One length byte, 7, then "TBitmap". Next, the BMP size as four little-endian bytes, then the
    // BMP itself.
    fluxo.append(static_cast<char>(classe.size())).append(classe);
    const quint32 comprimento = qToLittleEndian(static_cast<quint32>(bmp.size()));
    fluxo.append(reinterpret_cast<const char*>(&comprimento), sizeof comprimento).append(bmp);
    // Stored as upper-case hex text.
    Aplicar({{QStringLiteral("Picture.PropData"), QString::fromLatin1(fluxo.toHex().toUpper())}});
}

// Text first, then expression. Each is written only if its row is shown and its value differs from
// the document.
void TPainelPropriedades::AplicarPendentes() {
    AplicarTexto();
    AplicarExpressao();
}

void TPainelPropriedades::AplicarExpressao() {
    // The row is hidden for anything but barcodes. Comparing with the stored Expression keeps an
    // untouched field from making an edit.
    if (!nome_.isEmpty() && !edtExpressao_->isHidden() &&
        edtExpressao_->text() != documento_.Atributo(nome_, QStringLiteral("Expression"))) {
        Aplicar({{QStringLiteral("Expression"), edtExpressao_->text()}});
    }
}

// Memo lines end in CR LF in the format.
void TPainelPropriedades::AplicarTexto() {
    // "A\nB" becomes "A\r\nB" before it is compared with the stored Text.
    const QString texto = edtTexto_->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    if (nome_.isEmpty() || edtTexto_->isHidden() ||
        texto == documento_.Atributo(nome_, QStringLiteral("Text"))) {
        return;
    }
    // A memo's DataField wins over its text when printed, so a typed text takes its place.
    QList<std::pair<QString, QString>> valores = {{QStringLiteral("Text"), texto}};
    if (!documento_.Atributo(nome_, QStringLiteral("DataField")).isEmpty()) {
        valores.append({QStringLiteral("DataField"), QString()});
    }
    Aplicar(valores);
}

// The memo text is applied when the editor loses focus or on Ctrl+Enter, not at each key.
bool TPainelPropriedades::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == edtTexto_) {
        if (evento->type() == QEvent::FocusOut) {
            AplicarTexto();
        } else if (evento->type() == QEvent::KeyPress) {
            const auto* tecla = static_cast<QKeyEvent*>(evento);
            // Ctrl+Enter is applied and consumed, so it adds no newline. A plain Enter passes on
            // and breaks the line. Focus-out is applied and still passes to the base class.
            if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
                (tecla->modifiers() & Qt::ControlModifier)) {
                AplicarTexto();
                return true;
            }
        }
    }
    return QWidget::eventFilter(objeto, evento);
}
