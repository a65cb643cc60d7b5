// The camera windows on the real GStreamer pipeline: the live test source that
// QUORVEL_TEST_CAMERA puts in the device list, 1280 x 720.
#include "AmbienteGui.h"
#include "FakeOperador.h"
#include "MemoriaProcesso.h"
#include "ProgramaComCamera.h"
#include "RoteiroJanela.h"
#include "acquisition/webcam/CameraGStreamer.h"
#include "base/Base64.h"
#include "commands/ComandosWebcam.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>

namespace {

class WebcamGStreamer : public ProgramaComCamera {
protected:
    // One capture: waits for that many live frames, then presses the window's shutter.
    QImage Capturar(int quadros = 2) {
        CameraContada contada(camera);
        const QByteArray resposta =
            FotografarWebcam(pasta.path() + u'/', contada, [&](QDialog& janela) {
                return ExecutarRoteiro(janela, [&](QDialog& j) {
                    EXPECT_TRUE(contada.EsperarQuadros(quadros));
                    Clicar(j, "btnFotografar");
                });
            });
        EXPECT_TRUE(resposta.startsWith("OK|")) << resposta.left(200).toStdString();
        QImage imagem;
        imagem.loadFromData(DecodificarBase64(QByteArrayView(resposta).sliced(3)), "JPG");
        return imagem;
    }

    TCameraGStreamer camera;
    FakeOperador operador;
};

TEST_F(WebcamGStreamer, ListaSoACameraDeTeste) {
    EXPECT_EQ(camera.ListarDispositivos(), QStringList{QStringLiteral("videotestsrc")});
    EXPECT_FALSE(camera.Iniciar(QStringLiteral("/dev/video0")));
    EXPECT_TRUE(camera.Iniciar(QStringLiteral("videotestsrc")));
    camera.Parar();
}

// The default pattern's seven bars, left to right, at full intensity.
TEST_F(WebcamGStreamer, FotoTemAsBarrasDoPadrao) {
    for (const QByteArray& ini : {QByteArray(), QByteArray("Camera=Captura de video\r\n")}) {
        EscreverIni("[Digitaliza\xE7\xE3o]\r\n" + ini);
        const QImage imagem = Capturar();
        ASSERT_EQ(imagem.size(), QSize(1280, 720)) << ini.toStdString();
        const QColor barras[] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                 {255, 0, 255},   {255, 0, 0},   {0, 0, 255}};
        for (int i = 0; i < 7; ++i) {
            const QColor cor = imagem.pixelColor((2 * i + 1) * 1280 / 14, 200);
            EXPECT_NEAR(cor.red(), barras[i].red(), 16) << i;
            EXPECT_NEAR(cor.green(), barras[i].green(), 16) << i;
            EXPECT_NEAR(cor.blue(), barras[i].blue(), 16) << i;
        }
        EXPECT_TRUE(operador.mostrados.isEmpty());
    }
    EXPECT_EQ(QImage(pasta.filePath(QStringLiteral("foto.bmp"))).size(), QSize(1280, 720));
}

TEST_F(WebcamGStreamer, PadraoEmMovimentoDaFotosDiferentes) {
    qputenv("QUORVEL_TEST_CAMERA", "pattern=ball");
    // Each capture starts the pipeline anew, and the ball's place follows the frame number.
    const QImage primeira = Capturar(2);
    const QImage segunda = Capturar(12);
    ASSERT_EQ(primeira.size(), QSize(1280, 720));
    ASSERT_EQ(segunda.size(), QSize(1280, 720));
    EXPECT_NE(primeira, segunda);
}

// A frame kept per capture would add 2.6 MiB each time; window palettes of their own used to
// fill the style's pixmap cache by 200 KiB a window.
TEST_F(WebcamGStreamer, CapturasRepetidasNaoAcumulamMemoria) {
    long long quinta = 0;
    for (int i = 1; i <= 50; ++i) {
        ASSERT_EQ(Capturar().size(), QSize(1280, 720)) << i;
        if (i == 5) {
            quinta = MemoriaResidenteKib();
        }
    }
    EXPECT_LE(MemoriaResidenteKib() - quinta, 2048);
}

}  // namespace
