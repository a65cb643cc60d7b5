/*
 * Shows a dialog where the operator picks a label type and opens the data window on that type's
 * sample file. The constructor adds one radio button per entry of TiposDeEtiqueta, using the list
 * index as the button id, and places them above a default "Iniciar editor" button. Each time the
 * dialog is shown, the first type is checked again. Clicking the button finds the sample file for
 * the checked type in the program folder. If the file exists it is loaded into a TfrmDados, which
 * is handed to PerguntarAoOperador; if it does not, the operator gets a message.
 */
#include "labels/editor/SelecionarEtiqueta.h"

#include "acquisition/PerguntaOperador.h"
#include "app/Operador.h"
#include "base/LinkAppUtil.h"
#include "labels/editor/DadosExemplo.h"
#include "labels/editor/TiposEtiqueta.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmSelecionar::TfrmSelecionar(QWidget* pai) : QDialog(pai), rgTipos_(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("frmSelecionar"));
    setWindowTitle(QStringLiteral("Editor de etiquetas"));

    auto* grupo = new QGroupBox(QStringLiteral("Selecione um tipo de etiqueta"));
    grupo->setObjectName(QStringLiteral("rgTipos"));
    auto* lista = new QVBoxLayout(grupo);
    const QStringList& tipos = TiposDeEtiqueta();
    // The button id is the list index, so showEvent's button(0) is the first type in
    // TiposDeEtiqueta.
    for (int i = 0; i < tipos.size(); ++i) {
        auto* opcao = new QRadioButton(tipos[i]);
        rgTipos_->addButton(opcao, i);
        lista->addWidget(opcao);
    }

    auto* btnIniciar = new QPushButton(QStringLiteral("Iniciar editor"));
    btnIniciar->setObjectName(QStringLiteral("btnIniciar"));
    btnIniciar->setDefault(true);
    connect(btnIniciar, &QPushButton::clicked, this, &TfrmSelecionar::btnIniciarClick);

    // Wide enough for the caption in the title bar.
    grupo->setMinimumWidth(300);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grupo);
    layout->addWidget(btnIniciar);
    // The dialog takes the size of its layout and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TfrmSelecionar::TipoSelecionado() const {
    const QAbstractButton* opcao = rgTipos_->checkedButton();
    return opcao ? opcao->text() : QString();
}

void TfrmSelecionar::showEvent(QShowEvent* evento) {
    // This runs on every show, so reopening the dialog drops the previous choice.
    rgTipos_->button(0)->setChecked(true);
    QDialog::showEvent(evento);
}

void TfrmSelecionar::btnIniciarClick() {
    const QString tipo = TipoSelecionado();
    // Nothing is checked, so the click does nothing.
    if (tipo.isEmpty()) {
        return;
    }
    // The path is a plain concatenation of the program folder and the sample's file name.
    const QString arquivo = PastaPrograma() + ArquivoDeExemplo(tipo);
    if (!QFile::exists(arquivo)) {
        Operador().Mostrar(QStringLiteral("Não encontrado o arquivo \"") + arquivo + u'"');
        return;
    }
    // The window lives on the stack and only lasts for the duration of this click handler.
    TfrmDados dados(this);
    dados.Carregar(arquivo);
    PerguntarAoOperador(dados);
}
