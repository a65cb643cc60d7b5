// What the designer window builds on besides the document: the barcode names it offers and the
// design view's shortened field texts.
#include "labels/editor/FonteDadosProjeto.h"
#include "labels/editor/TiposCodigoBarras.h"
#include "labels/motor/CodigoBarrasFr3.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QImage>
#include <QSet>

namespace {

// Every type offered is one the engine draws: data it accepts gives no error at all.
TEST(TiposCodigoBarras, EveryOfferedTypeIsDrawnByTheEngine) {
    int argc = 1;
    char nome[] = "teste";
    char* argv[] = {nome, nullptr};
    // Set before the application is built so that it runs without a display; argc and argv stay
    // alive for as long as the application, as QGuiApplication requires.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication aplicativo(argc, argv);
    QSet<QString> vistos;
    // Names are tracked across both lists together, so a name offered both as a linear and as a
    // two-dimensional code fails the check below.
    for (const bool bidimensional : {false, true}) {
        for (const TTipoCodigoBarras& tipo : TiposCodigoBarras(bidimensional)) {
            EXPECT_FALSE(vistos.contains(tipo.Nome)) << tipo.Nome.toStdString();
            vistos.insert(tipo.Nome);
            EXPECT_FALSE(tipo.Descricao.isEmpty());
            TObjetoFr3 objeto;
            objeto.Tipo =
                bidimensional ? TTipoObjetoFr3::CodigoBarras2D : TTipoObjetoFr3::CodigoBarras;
            objeto.TipoBarra = tipo.Nome;
            objeto.Area = QRectF(0, 0, 300, 120);
            QImage imagem(320, 140, QImage::Format_RGB32);
            imagem.fill(Qt::white);
            QPainter pintor(&imagem);
            // Only an error naming an unknown type fails here; any other error text the engine
            // returns for this data is tolerated.
            const QString erro = DesenharCodigoBarras(pintor, objeto, QStringLiteral("12345"));
            EXPECT_FALSE(erro.contains(QStringLiteral("desconhecido"))) << tipo.Nome.toStdString();
        }
    }
    // Without these two checks the loops would also pass on empty lists.
    EXPECT_TRUE(vistos.contains(QStringLiteral("bcCodeQR")));
    EXPECT_TRUE(vistos.contains(QStringLiteral("bcCode128")));
}

TEST(FonteDadosProjeto, ShowsFieldsByTheirNames) {
    // Each pair is input and expected result: a dataset-qualified field reference becomes just the
    // field in brackets, with spaces around the dataset, dot and brackets dropped, while page
    // counts, angle-bracket expressions and plain text come back unchanged.
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral("[frxDBDataset1.\"nome\"]"), QStringLiteral("[nome]")},
        {QStringLiteral("Selo: [frxDBDataset1.\"selo\"] / [frxDBDataset1.\"ano\"]"),
         QStringLiteral("Selo: [selo] / [ano]")},
        {QStringLiteral("[ frxDBDataset1 . \"com espaço\" ]"), QStringLiteral("[com espaço]")},
        // Expressions and page counts stay as written.
        {QStringLiteral("[Page#] de [TotalPages#]"), QStringLiteral("[Page#] de [TotalPages#]")},
        {QStringLiteral("[<frxDBDataset1.\"nome\">]"),
         QStringLiteral("[<frxDBDataset1.\"nome\">]")},
        {QStringLiteral("sem campos"), QStringLiteral("sem campos")},
    };
    for (const auto& [texto, esperado] : casos) {
        EXPECT_EQ(TFonteDadosProjeto::Resumir(texto), esperado) << texto.toStdString();
    }
}

}  // namespace
