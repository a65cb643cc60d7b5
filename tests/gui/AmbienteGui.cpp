#include "AmbienteGui.h"

#include <QApplication>
#include <QFile>

void GarantirAplicativoGui() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    static int argc = 1;
    static char nome[] = "quorvel-gui-test";
    static char* argv[] = {nome, nullptr};
    // scripts/screenshots.sh asks for a real X display; everything else runs offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("CUPS_SERVER", "/nonexistent/quorvel-test-cups.sock");
    new QApplication(argc, argv);
}

void ProgramaTemporario::SetUp() {
    GarantirAplicativoGui();
    ASSERT_TRUE(pasta.isValid());
    DefinirPastaPrograma(pasta.path());
}

void ProgramaTemporario::TearDown() {
    DefinirPastaPrograma(QString());
}

void ProgramaTemporario::EscreverIni(const QByteArray& bytes) {
    QFile arquivo(ArquivoConfiguracao());
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(bytes);
}

QByteArray ProgramaTemporario::LerIni() const {
    QFile arquivo(ArquivoConfiguracao());
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

std::optional<QByteArray> ProgramaTemporario::Valor(const QByteArray& secao,
                                                    const QByteArray& chave) const {
    QByteArray atual;
    for (const QByteArray& linha : LerIni().split('\n')) {
        const QByteArray texto = linha.endsWith('\r') ? linha.chopped(1) : linha;
        if (texto.startsWith('[') && texto.endsWith(']')) {
            atual = texto.mid(1, texto.size() - 2);
        } else if (atual == secao && texto.startsWith(chave + '=')) {
            return texto.mid(chave.size() + 1);
        }
    }
    return std::nullopt;
}
