#include "labels/editor/DadosExemplo.h"

#include "acquisition/PerguntaOperador.h"
#include "app/Operador.h"
#include "base/LinkAppUtil.h"
#include "labels/CarregarEtiquetas.h"
#include "labels/editor/DesignerEtiquetas.h"
#include "labels/editor/TabelaDadosEtiqueta.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A sample is a label job: no larger than the largest message the page may send.
constexpr qint64 maxBytesAmostra = qint64(256) << 20;

}  // namespace

TfrmDados::TfrmDados(QWidget* pai)
    : QDialog(pai),
      tabela_(new TTabelaDadosEtiqueta(dados_, this)),
      btnEditar_(new QPushButton(QStringLiteral("Editar layout"))),
      lblResumo_(new QLabel),
      grdDados_(new QTableView) {
    setObjectName(QStringLiteral("frmDados"));
    setWindowTitle(QStringLiteral("Dados de exemplo"));
    setSizeGripEnabled(true);
    btnEditar_->setObjectName(QStringLiteral("btnEditar"));
    btnEditar_->setMinimumWidth(120);
    lblResumo_->setObjectName(QStringLiteral("lblResumo"));
    connect(btnEditar_, &QPushButton::clicked, this, &TfrmDados::btnEditarClick);
    grdDados_->setObjectName(QStringLiteral("grdDados"));
    grdDados_->setModel(tabela_);
    grdDados_->setAlternatingRowColors(true);
    grdDados_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDados_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDados_->setWordWrap(false);

    auto* topo = new QHBoxLayout;
    topo->addWidget(btnEditar_);
    topo->addSpacing(12);
    topo->addWidget(lblResumo_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addWidget(grdDados_, 1);
    resize(730, 442);
}

TfrmDados::~TfrmDados() = default;

void TfrmDados::btnEditarClick() {
    TfrmDesigner designer(dados_, PastaPrograma() + TfrmDesigner::ModeloVazio,
                          PastaPrograma() + QStringLiteral("nova_etiqueta.fr3"), this);
    PerguntarAoOperador(designer);
}

void TfrmDados::Carregar(const QString& arquivo) {
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly)) {
        Operador().Mostrar(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                               .arg(arquivo, entrada.errorString()));
        return;
    }
    if (entrada.size() > maxBytesAmostra) {
        Operador().Mostrar(
            QStringLiteral("O arquivo \"%1\" é grande demais para um exemplo").arg(arquivo));
        return;
    }
    // Only the records: the designer gets its template elsewhere.
    const QString erro = CarregarEtiquetas(entrada.readAll(), dados_, {});
    tabela_->Atualizar();
    lblResumo_->setText(
        QStringLiteral("%1: %2 %3 de exemplo, %4 campos")
            .arg(QFileInfo(arquivo).fileName())
            .arg(dados_.Registros())
            .arg(dados_.Registros() == 1 ? QStringLiteral("etiqueta") : QStringLiteral("etiquetas"))
            .arg(dados_.Campos().size()));
    // Wide enough for what the cells hold; long texts are cut, their whole text in the tip.
    grdDados_->resizeColumnsToContents();
    for (int coluna = 0; coluna < tabela_->columnCount(); ++coluna) {
        grdDados_->setColumnWidth(coluna, qMin(grdDados_->columnWidth(coluna), 240));
    }
    if (!erro.isEmpty()) {
        Operador().Mostrar(erro);
    }
}
