#pragma once

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

// Small builders for the controls of the settings dialog: each control gets its name as object
// name, so tests and screenshots find it.
namespace Controles {
QComboBox* Lista(const QString& nome, const QStringList& itens);
QLineEdit* Edit(const QString& nome);
QCheckBox* Caixa(const QString& nome, const QString& texto);
QLabel* Rotulo(const QString& texto);
// A group box with a grid inside.
QGroupBox* Grupo(const QString& titulo, QGridLayout*& grade);
// A caption at the left of its control, on one row of a grid.
void Linha(QGridLayout& grade, int linha, const QString& rotulo, QWidget* controle, int coluna = 0);

// A caption above its control.
QWidget* Bloco(const QString& rotulo, QWidget* controle);

// The serial speeds a port may be set to; "Não definir" leaves the port as it is.
QStringList Velocidades();
QStringList Giros();
}  // namespace Controles
