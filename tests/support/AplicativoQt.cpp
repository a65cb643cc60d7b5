#include "AplicativoQt.h"

#include <QApplication>

void GarantirAplicativoQt() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char nome[] = "quorvel-test";
        static char* argv[] = {nome, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}
