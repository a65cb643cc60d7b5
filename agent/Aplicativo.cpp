#include "Aplicativo.h"

#include "Agente.h"
#include "OperadorTela.h"

#include <QApplication>
#include <cstdlib>

namespace {

bool TemTela() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool SemTela() {
    const QString plataforma = QGuiApplication::platformName();
    return plataforma == QLatin1String("offscreen") || plataforma == QLatin1String("minimal");
}

}  // namespace

int ExecutarAplicativo(int argc, char** argv) {
    if (!TemTela() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication aplicativo(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brenvo - Central de soluções"));
    QApplication::setQuitOnLastWindowClosed(false);

    TOperadorTela operadorTela;
    if (!SemTela()) {
        DefinirOperador(&operadorTela);
    }
    int codigo = 0;
    {
        TAgente agente;
        if (agente.Iniciar()) {
            codigo = QApplication::exec();
        }
    }
    DefinirOperador(nullptr);
    return codigo;
}
