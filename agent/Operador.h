#pragma once

#include <QString>

// The person at the workstation. Logic asks this seam instead of opening dialogs itself: the GUI
// answers with message boxes, a headless agent writes the text out and never waits, and tests
// script the answers.
class IOperador {
public:
    virtual ~IOperador() = default;
    // A plain message box.
    virtual void Mostrar(const QString& texto) = 0;
    // A Yes/No question; false when nobody can answer.
    virtual bool Confirmar(const QString& texto) = 0;
};

IOperador& Operador();
// Installs the operator for the whole program (not owned); nullptr restores the headless one.
void DefinirOperador(IOperador* operador);
