#include "settings/ControlesConfiguracao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Controles {

QComboBox* Lista(const QString& nome, const QStringList& itens) {
    auto* lista = new QComboBox;
    lista->setObjectName(nome);
    lista->addItems(itens);
    lista->setCurrentIndex(-1);
    return lista;
}

QLineEdit* Edit(const QString& nome) {
    auto* edit = new QLineEdit;
    edit->setObjectName(nome);
    return edit;
}

QCheckBox* Caixa(const QString& nome, const QString& texto) {
    auto* caixa = new QCheckBox(texto);
    caixa->setObjectName(nome);
    return caixa;
}

QLabel* Rotulo(const QString& texto) {
    return new QLabel(texto);
}

QGroupBox* Grupo(const QString& titulo, QGridLayout*& grade) {
    auto* grupo = new QGroupBox(titulo);
    grade = new QGridLayout(grupo);
    grade->setContentsMargins(8, 4, 8, 6);
    grade->setHorizontalSpacing(6);
    grade->setVerticalSpacing(4);
    return grupo;
}

void Linha(QGridLayout& grade, int linha, const QString& rotulo, QWidget* controle, int coluna) {
    grade.addWidget(Rotulo(rotulo), linha, coluna);
    grade.addWidget(controle, linha, coluna + 1);
}

QWidget* Bloco(const QString& rotulo, QWidget* controle) {
    auto* bloco = new QWidget;
    auto* layout = new QVBoxLayout(bloco);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(Rotulo(rotulo));
    layout->addWidget(controle);
    return bloco;
}

QStringList Velocidades() {
    return {QStringLiteral("Não definir"), QStringLiteral("1200"),  QStringLiteral("2400"),
            QStringLiteral("4800"),        QStringLiteral("9600"),  QStringLiteral("19200"),
            QStringLiteral("38400"),       QStringLiteral("57600"), QStringLiteral("115200")};
}

QStringList Giros() {
    return {QStringLiteral("Não girar"), QStringLiteral("90 graus"), QStringLiteral("180 graus"),
            QStringLiteral("270 graus")};
}

}  // namespace Controles
