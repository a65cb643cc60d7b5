// Renders the two camera windows (live on the test camera) and the fingerprint notice to PNG
// files for a person to look at; run on a virtual X display with
//   QT_QPA_PLATFORM=xcb xvfb-run -a build/release/tests/webcam/test_webcam_capturas
// Each picture must have its window's size and show more than one colour.
#include "AmbienteGui.h"
#include "FakeOperador.h"
#include "ProgramaComCamera.h"
#include "RoteiroJanela.h"
#include "acquisition/webcam/CamForm.h"
#include "acquisition/webcam/CameraGStreamer.h"
#include "acquisition/webcam/Captura.h"
#include "fingerprint/SplashFingerPrint.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>

namespace {

void Guardar(QWidget& janela, const QString& nome, QSize tamanho) {
    QApplication::processEvents();
    const QImage imagem = janela.grab().toImage();
    EXPECT_EQ(imagem.size(), tamanho) << nome.toStdString();
    EXPECT_GT(imagem.convertToFormat(QImage::Format_Indexed8).colorCount(), 2)
        << nome.toStdString();
    const QString pasta = QStringLiteral(QUORVEL_CAPTURAS_DIR);
    QDir().mkpath(pasta);
    EXPECT_TRUE(imagem.save(pasta + u'/' + nome + QStringLiteral(".png"))) << nome.toStdString();
}

class CapturasWebcam : public ProgramaComCamera {
protected:
    TCameraGStreamer real;
    CameraContada camera{real};
    FakeOperador operador;
};

TEST_F(CapturasWebcam, JanelasDaCameraEAvisoDaDigital) {
    {
        TfrmCamForm janela(camera, pasta.path() + u'/');
        janela.show();
        ASSERT_TRUE(camera.EsperarQuadros(3));
        Guardar(janela, QStringLiteral("webcam-captura-de-foto"), QSize(359, 385));
    }
    {
        TfCaptura janela(camera, pasta.path() + u'/');
        janela.show();
        ASSERT_TRUE(camera.EsperarQuadros(3));
        Guardar(janela, QStringLiteral("webcam-captura-de-video"), QSize(396, 375));
    }
    TfrmSplashFingerPrint aviso([] {});
    aviso.show();
    Guardar(aviso, QStringLiteral("biometria-aviso"), QSize(820, 270));
}

}  // namespace
