#include "AplicativoQt.h"
#include "ApoioEtiquetas.h"
#include "labels/motor/FiguraFr3.h"
#include "labels/motor/ModeloFr3.h"
#include "labels/motor/ValoresFr3.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>
#include <QtEndian>

namespace {

TEST(ValoresFr3, NumerosComVirgulaOuPontoBooleanosECores) {
    EXPECT_DOUBLE_EQ(ValoresFr3::Numero(u"188,97637795"), 188.97637795);
    EXPECT_DOUBLE_EQ(ValoresFr3::Numero(u"-13.5"), -13.5);
    EXPECT_DOUBLE_EQ(ValoresFr3::Numero(u"x", 7), 7);
    EXPECT_DOUBLE_EQ(ValoresFr3::Numero(u"1e999", 3), 3);
    EXPECT_TRUE(ValoresFr3::Booleano(u"True"));
    EXPECT_FALSE(ValoresFr3::Booleano(u"False", true));
    EXPECT_TRUE(ValoresFr3::Booleano(u"talvez", true));

    const struct {
        const char16_t* texto;
        QColor cor;
    } cores[] = {
        {u"0", Qt::black},
        {u"255", QColor(255, 0, 0)},  // red in the low byte
        {u"65280", QColor(0, 255, 0)},
        {u"16711680", QColor(0, 0, 255)},
        {u"536870911", QColor()},  // clNone: transparent
        {u"clNone", QColor()},
        {u"-16777211", Qt::white},  // clWindow
        {u"-16777208", Qt::black},  // clWindowText
        {u"clRed", QColor(255, 0, 0)},
    };
    for (const auto& c : cores) {
        EXPECT_EQ(ValoresFr3::Cor(c.texto), c.cor) << QString::fromUtf16(c.texto).toStdString();
    }
    const QList<QStringView> estilos = {u"fsBold", u"fsItalic", u"fsUnderline"};
    EXPECT_EQ(ValoresFr3::Conjunto(u"5", estilos), 5);
    EXPECT_EQ(ValoresFr3::Conjunto(u"[fsBold,fsUnderline]", estilos), 5);
    EXPECT_EQ(ValoresFr3::Numeros(u"0\r\n66,67\r\n133,33"), QList<double>({0, 66.67, 133.33}));
}

// Every element with its attributes, in order, as one comparable list.
QStringList Arvore(const pugi::xml_node raiz) {
    QStringList linhas;
    for (pugi::xml_node no = raiz.first_child(); no;) {
        QString linha = QString::fromUtf8(no.name()) + u'|' + QString::fromUtf8(no.value());
        for (const pugi::xml_attribute a : no.attributes()) {
            linha += u' ' + QString::fromUtf8(a.name()) + u'=' + QString::fromUtf8(a.value());
        }
        linhas.append(linha);
        if (no.first_child()) {
            no = no.first_child();
            continue;
        }
        while (no && !no.next_sibling() && no != raiz) {
            no = no.parent();
        }
        if (!no || no == raiz) {
            break;
        }
        no = no.next_sibling();
    }
    return linhas;
}

class ModeloFr3Test : public ::testing::Test {
protected:
    void SetUp() override { GarantirAplicativoQt(); }
    QString Carregar(QByteArrayView bytes) {
        logs.clear();
        return modelo.Carregar(bytes, [this](const QString& linha) { logs.append(linha); });
    }
    TModeloFr3 modelo;
    QStringList logs;
};

TEST_F(ModeloFr3Test, SalvarSemEdicaoMantemArvoreInclusiveDesconhecidos) {
    QByteArray original = LerModeloTeste(QStringLiteral("etiqueta_100x50.fr3"));
    // What the engine does not know travels along untouched.
    original.replace("<Variables/>",
                     "<Variables><item Name=\"x\" Value=\"&#60;a&#62;&#13;&#10;\"/></Variables>"
                     "<TfrxStyles Name=\"s\"><item Color=\"255\"/></TfrxStyles><!-- nota -->");
    original.replace("<TfrxShapeView ",
                     "<TfrxRichView Name=\"rich\" RichEdit=\"{\\rtf1}\"/>"
                     "<TfrxShapeView Futuro.Atributo=\"1\" ");
    ASSERT_EQ(Carregar(original), "");
    pugi::xml_document esperado;
    ASSERT_TRUE(
        esperado.load_buffer(original.constData(), original.size(),
                             pugi::parse_default | pugi::parse_comments | pugi::parse_declaration));
    const QByteArray salvo = modelo.Salvar();
    TModeloFr3 relido;
    ASSERT_EQ(relido.Carregar(salvo), "");
    EXPECT_EQ(Arvore(relido.Documento()), Arvore(esperado));
    EXPECT_TRUE(salvo.contains("Text=\"begin&#13;&#10;&#13;&#10;end.\"")) << salvo.constData();
}

// Indenting every level would make the saved copy of a deeply nested file grow with the square
// of its depth.
TEST_F(ModeloFr3Test, SalvarAninhadoProfundoSemCrescerAoQuadrado) {
    const int niveis = 20000;
    const QByteArray bytes = "<TfrxReport><TfrxReportPage>" + QByteArray("<a>").repeated(niveis) +
                             QByteArray("</a>").repeated(niveis) + "</TfrxReportPage></TfrxReport>";
    ASSERT_EQ(Carregar(bytes), "");
    const QByteArray salvo = modelo.Salvar();
    EXPECT_LT(salvo.size(), 2 * bytes.size());
    TModeloFr3 relido;
    ASSERT_EQ(relido.Carregar(salvo), "");
    EXPECT_EQ(Arvore(relido.Documento()), Arvore(modelo.Documento()));
}

TEST_F(ModeloFr3Test, LeValoresTipadosDoModelo) {
    ASSERT_EQ(Carregar(LerModeloTeste(QStringLiteral("etiqueta_100x50.fr3"))), "");
    ASSERT_EQ(modelo.Paginas().size(), 1);
    const TPaginaFr3& pagina = modelo.Paginas()[0];
    EXPECT_EQ(pagina.LarguraMm, 100);
    EXPECT_EQ(pagina.AlturaMm, 50);
    ASSERT_EQ(pagina.Bandas.size(), 1);
    const TBandaFr3& banda = pagina.Bandas[0];
    EXPECT_EQ(banda.Tipo, TTipoBandaFr3::DadosMestre);
    EXPECT_EQ(banda.DataSetName, "frxDBDataset1");
    EXPECT_NEAR(banda.Altura / ValoresFr3::PixelsPorMm, 50, 0.01);
    ASSERT_EQ(banda.Objetos.size(), 5);
    const TObjetoFr3& nome = banda.Objetos[0];
    EXPECT_EQ(nome.DataField, "nome");
    EXPECT_TRUE(nome.Fonte.Negrito);
    EXPECT_EQ(nome.Fonte.Altura, 16);
    EXPECT_EQ(nome.Moldura.Lados, 15);
    EXPECT_FALSE(nome.Fundo.isValid());
    EXPECT_EQ(nome.Alinhamento, Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(banda.Objetos[1].Formato.Formato, "%2.2n");
    EXPECT_EQ(banda.Objetos[2].Expressao, "<frxDBDataset1.\"codigo\">");
    EXPECT_EQ(banda.Objetos[3].NivelErro, 2);
    EXPECT_EQ(banda.Objetos[4].Fundo, QColor(Qt::black));
}

TEST_F(ModeloFr3Test, DesconhecidosUmaLinhaCadaSemFalhar) {
    QByteArray bytes = LerModeloTeste(QStringLiteral("etiqueta_100x50.fr3"));
    bytes.replace("<TfrxShapeView ",
                  "<TfrxRichView Name=\"a\"/><TfrxRichView Name=\"b\"/>"
                  "<TfrxShapeView ");
    ASSERT_EQ(Carregar(bytes), "");
    EXPECT_EQ(logs.count(QStringLiteral("Etiqueta: classe ignorada TfrxRichView")), 1);
    EXPECT_EQ(logs.count(QStringLiteral("Etiqueta: atributo ignorado TfrxMemoView.VAlign")), 0);
    EXPECT_EQ(logs.count(QStringLiteral("Etiqueta: atributo ignorado TfrxBarCodeView.TestLine")),
              1);
    EXPECT_EQ(logs.filter(QStringLiteral("TfrxReport.ScriptText.Text")).size(), 1);
}

TEST_F(ModeloFr3Test, ModelosQueNaoCarregamDizemPorque) {
    const QByteArray valido = LerModeloTeste(QStringLiteral("etiqueta_100x50.fr3"));
    const struct {
        QByteArray bytes;
        const char* motivo;
    } casos[] = {
        {"", "Erro carregando layout: "},
        {valido.left(valido.size() / 2), "(linha "},
        {"<Relatorio/>", "raiz Relatorio"},
        {"<TfrxReport/>", "não tem página"},
        {QByteArray(valido).replace("PaperWidth=\"100\"", "PaperWidth=\"2000,5\""), "2 x 2 m"},
        {QByteArray(valido).replace("PaperHeight=\"50\"", "PaperHeight=\"-5\""), "2 x 2 m"},
    };
    for (const auto& caso : casos) {
        const QString erro = Carregar(caso.bytes);
        EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro carregando layout: ")))
            << erro.toStdString();
        EXPECT_TRUE(erro.contains(QString::fromUtf8(caso.motivo))) << erro.toStdString();
        EXPECT_TRUE(modelo.Paginas().isEmpty());
    }
}

TEST_F(ModeloFr3Test, ModeloEmWindows1252LidoESalvoEmUtf8) {
    QByteArray bytes = LerModeloTeste(QStringLiteral("etiqueta_100x50.fr3"));
    bytes.replace("encoding=\"utf-8\"", "encoding=\"windows-1252\"");
    bytes.replace("Text=\"Valor: ", "Text=\"Cart\xF3rio: ");
    ASSERT_EQ(Carregar(bytes), "");
    EXPECT_TRUE(modelo.Paginas()[0].Bandas[0].Objetos[1].Texto.startsWith(u"Cartório: "));
    const QByteArray salvo = modelo.Salvar();
    EXPECT_TRUE(salvo.contains("encoding=\"utf-8\""));
    EXPECT_TRUE(salvo.contains("Cart\xC3\xB3rio: "));
}

TEST_F(ModeloFr3Test, LimitesDeRowCountECoordenadas) {
    QByteArray bytes = LerModeloTeste(QStringLiteral("etiqueta_100x50.fr3"));
    bytes.replace("RowCount=\"0\"", "RowCount=\"99999999\"");
    bytes.replace("Height=\"188,97637795\"", "Height=\"1e300\"");
    ASSERT_EQ(Carregar(bytes), "");
    const TBandaFr3& banda = modelo.Paginas()[0].Bandas[0];
    EXPECT_EQ(banda.RowCount, TModeloFr3::RowCountMaximo);
    EXPECT_LE(banda.Altura, 2000 * ValoresFr3::PixelsPorMm);
    EXPECT_EQ(logs.filter(QStringLiteral("RowCount")).size(), 1);
}

QByteArray Png(int largura, int altura) {
    QImage imagem(largura, altura, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return bytes;
}

quint32 Crc32(QByteArrayView bytes) {
    quint32 crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int i = 0; i < 8; ++i) {
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
        }
    }
    return ~crc;
}

QByteArray Fluxo(const QByteArray& classe, const QByteArray& arquivo, qint64 comprimento = -1) {
    QByteArray fluxo(1, static_cast<char>(classe.size()));
    fluxo += classe;
    if (comprimento >= 0) {
        char bytes[4];
        qToLittleEndian<quint32>(static_cast<quint32>(comprimento), bytes);
        fluxo.append(bytes, 4);
    }
    return (fluxo + arquivo).toHex();
}

TEST(FiguraFr3, FluxosComESemComprimentoEFluxosQueMentem) {
    GarantirAplicativoQt();
    const QByteArray png = Png(6, 3);
    QString erro;
    for (const QByteArray& hex : {Fluxo("TPngImage", png), Fluxo("TPNGObject", png, png.size()),
                                  Fluxo("TPngImage", png, png.size() * 1000)}) {
        const QImage imagem = LerFiguraFr3(hex, TModeloFr3::PixelsMaximosFigura, erro);
        EXPECT_EQ(imagem.size(), QSize(6, 3)) << erro.toStdString();
    }
    // A header that claims more pixels than allowed is refused before any pixel is decoded.
    QByteArray gigante = Png(1, 1);
    qToBigEndian<quint32>(60000, gigante.data() + 16);
    qToBigEndian<quint32>(60000, gigante.data() + 20);
    qToBigEndian<quint32>(Crc32(QByteArrayView(gigante).sliced(12, 17)), gigante.data() + 29);
    erro.clear();
    EXPECT_TRUE(
        LerFiguraFr3(Fluxo("TPngImage", gigante), TModeloFr3::PixelsMaximosFigura, erro).isNull());
    EXPECT_TRUE(erro.contains(QStringLiteral("limite"))) << erro.toStdString();
    // The last stream promises 4 GiB and holds only a signature.
    for (const QByteArray& ruim : {QByteArray(""), QByteArray("FF00"), Fluxo("TBitmap", "xyz", 3),
                                   Fluxo("TPngImage", png.left(8), 0xFFFFFFFF)}) {
        erro.clear();
        EXPECT_TRUE(LerFiguraFr3(ruim, TModeloFr3::PixelsMaximosFigura, erro).isNull());
        EXPECT_FALSE(erro.isEmpty());
    }
}

}  // namespace
