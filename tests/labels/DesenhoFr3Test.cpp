#include "AplicativoQt.h"
#include "ApoioEtiquetas.h"
#include "labels/motor/TextoFr3.h"
#include "labels/motor/ValoresFr3.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double PontosPorMm = 203 / 25.4;

QList<QHash<QString, QString>> Registros() {
    return {{{"nome", "MARIA DA SILVA"}, {"valor", "1.234,50"}, {"codigo", "QV-0001"}},
            {{"nome", "JOSE SOUZA"}, {"valor", "7,00"}, {"codigo", "QV-0002"}},
            {{"nome", "ANA LIMA"}, {"valor", "0,10"}, {"codigo", "QV-0003"}}};
}

// The bounding box of the pixels darker than limite inside janela (image pixels).
QRect Caixa(const QImage& imagem, QRect janela, int limite = 100) {
    QRect caixa;
    janela &= imagem.rect();
    for (int y = janela.top(); y <= janela.bottom(); ++y) {
        for (int x = janela.left(); x <= janela.right(); ++x) {
            if (qGray(imagem.pixel(x, y)) < limite) {
                caixa |= QRect(x, y, 1, 1);
            }
        }
    }
    return caixa;
}

QRect EmPontos(double x, double y, double largura, double altura) {
    return QRect(qRound(x * PontosPorMm), qRound(y * PontosPorMm), qRound(largura * PontosPorMm),
                 qRound(altura * PontosPorMm));
}

class DesenhoFr3Test : public ::testing::Test {
protected:
    void SetUp() override { GarantirAplicativoQt(); }
    void Carregar(const QByteArray& modelo) {
        relatorio.DefinirLog([this](const QString& linha) { logs.append(linha); });
        ASSERT_EQ(relatorio.CarregarModelo(modelo), "");
        relatorio.VincularDados(&dados);
        ASSERT_EQ(relatorio.Preparar(), "");
    }
    // Every prepared page to PDF and back to 203-dpi pictures through poppler.
    QStringList Rasterizar() {
        const QString pdf = pasta.filePath(QStringLiteral("saida.pdf"));
        EXPECT_EQ(relatorio.GravarPdf(pdf), "");
        return RasterizarPdf(pdf, pasta.path());
    }
    QString PdfGravado() { return pasta.filePath(QStringLiteral("saida.pdf")); }

    QTemporaryDir pasta;
    TDadosTeste dados{Registros()};
    TRelatorioEtiquetas relatorio;
    QStringList logs;
};

TEST_F(DesenhoFr3Test, UmaEtiquetaPorRegistroComTextosECodigosLegiveis) {
    Carregar(LerModeloTeste(QStringLiteral("etiqueta_100x50.fr3")));
    ASSERT_EQ(relatorio.PaginasPreparadas(), 3);
    const QStringList imagens = Rasterizar();
    const QStringList textos = TextoPaginasPdf(PdfGravado());
    ASSERT_EQ(imagens.size(), 3);
    ASSERT_EQ(textos.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto registro = Registros()[i];
        EXPECT_TRUE(textos[i].contains(registro["nome"])) << textos[i].toStdString();
        EXPECT_TRUE(textos[i].contains(QStringLiteral("Valor: ") + registro["valor"]));
        // ShowText: the Code 128's digits printed under its bars.
        EXPECT_TRUE(textos[i].contains(registro["codigo"]));
        EXPECT_EQ(LerCodigos(imagens[i]),
                  QStringList({"CODE-128:" + registro["codigo"], "QR-Code:" + registro["codigo"]}));
        // 100 x 50 mm at 203 dpi; the PDF page box is kept in whole points.
        const QSize tamanho = QImage(imagens[i]).size();
        EXPECT_NEAR(tamanho.width(), 799, 1);
        EXPECT_NEAR(tamanho.height(), 400, 1);
    }
    EXPECT_TRUE(logs.filter(QStringLiteral("Etiqueta: bc")).isEmpty())
        << logs.join(u'\n').toStdString();
}

TEST_F(DesenhoFr3Test, PosicoesMedidasEUmMilimetroMoveUmMilimetro) {
    Carregar(LerModeloTeste(QStringLiteral("etiqueta_100x50.fr3")));
    const QRect janela = EmPontos(0, 37, 40, 12);
    const QRect antes = Caixa(QImage(Rasterizar().first()), janela);
    const QRect esperado = EmPontos(5, 40, 20, 5);
    EXPECT_NEAR(antes.left(), esperado.left(), 2);
    EXPECT_NEAR(antes.top(), esperado.top(), 2);
    EXPECT_NEAR(antes.width(), esperado.width(), 2);
    EXPECT_NEAR(antes.height(), esperado.height(), 2);

    pugi::xml_node marca = relatorio.Modelo().Documento().find_node([](pugi::xml_node no) {
        return QByteArrayView(no.attribute("Name").value()) == "shpMarca";
    });
    ASSERT_TRUE(marca);
    marca.attribute("Left").set_value("22,67716535");  // 6 mm
    marca.attribute("Top").set_value("154,96062992");  // 41 mm
    const QByteArray mudado = relatorio.Modelo().Salvar();
    Carregar(mudado);
    QDir(pasta.path()).removeRecursively();
    QDir().mkpath(pasta.path());
    const QRect depois = Caixa(QImage(Rasterizar().first()), janela);
    EXPECT_NEAR(depois.left() - antes.left(), PontosPorMm, 1);
    EXPECT_NEAR(depois.top() - antes.top(), PontosPorMm, 1);
    EXPECT_EQ(depois.size(), antes.size());
}

// One barcode object of the label template turned into each symbology in turn.
// One barcode object of the label template turned into each symbology in turn; zbar reads the
// ones it knows, the others must at least draw without a complaint.
TEST_F(DesenhoFr3Test, SimbologiasDecodificadasPeloZbar) {
    const struct {
        const char* tipo;
        const char* atributo;  // Text, or HexData holding the UTF-16LE of the data
        const char* dados;
        const char* lido;  // nullptr: zbar does not read this symbology
    } casos[] = {
        {"bcCode128", "Text", "QUORVEL-2026", "CODE-128:QUORVEL-2026"},
        {"bcCode128B", "Text", "abc123", "CODE-128:abc123"},
        {"bcCode39", "Text", "ETIQUETA", "CODE-39:ETIQUETA"},
        {"bcCode93", "Text", "CODE93", "CODE-93:CODE93"},
        {"bcCodeEAN13", "Text", "789123456789", "EAN-13:7891234567895"},
        {"bcCodeEAN8", "Text", "1234567", "EAN-8:12345670"},
        {"bcCode_2_5_interleaved", "Text", "12345678", "I2/5:12345678"},
        {"bcCodeQR", "Text", "Olá, cartório", "QR-Code:Olá, cartório"},
        {"bcCodeQR", "HexData", "Matrícula nº 7", "QR-Code:Matrícula nº 7"},
        {"bcCodePDF417", "Text", "PDF417 QUORVEL", nullptr},
        {"bcCodeDataMatrix", "Text", "DATAMATRIX 123", nullptr},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.tipo) + " " + caso.atributo);
        const bool bidimensional = QByteArrayView(caso.tipo) == "bcCodeQR" ||
                                   QByteArrayView(caso.tipo) == "bcCodePDF417" ||
                                   QByteArrayView(caso.tipo) == "bcCodeDataMatrix";
        QByteArray modelo = LerModeloTeste(QStringLiteral("etiqueta_100x50.fr3"));
        pugi::xml_document documento;
        ASSERT_TRUE(documento.load_buffer(modelo.constData(), modelo.size()));
        pugi::xml_node codigo = documento.find_node([&](pugi::xml_node no) {
            return QByteArrayView(no.attribute("Name").value()) ==
                   (bidimensional ? "qrCodigo" : "bcCodigo");
        });
        codigo.attribute("BarType").set_value(caso.tipo);
        codigo.remove_attribute("Expression");
        codigo.remove_attribute("DataField");
        codigo.remove_attribute("Text");
        codigo.remove_attribute("HexData");
        const QString dados = QString::fromUtf8(caso.dados);
        const QByteArray valor =
            QByteArrayView(caso.atributo) == "HexData"
                ? QByteArray(reinterpret_cast<const char*>(dados.utf16()), dados.size() * 2).toHex()
                : dados.toUtf8();
        codigo.append_attribute(caso.atributo).set_value(valor.constData());
        std::ostringstream saida;
        documento.save(saida);
        logs.clear();
        Carregar(QByteArray::fromStdString(saida.str()));
        const QImage imagem = relatorio.Imagem(0, 203);
        EXPECT_TRUE(logs.filter(QStringLiteral("Codigo:")).isEmpty())
            << logs.join(u'\n').toStdString();
        if (caso.lido) {
            const QString png = pasta.filePath(QStringLiteral("codigo.png"));
            ASSERT_TRUE(imagem.save(png));
            EXPECT_TRUE(LerCodigos(png).contains(QString::fromUtf8(caso.lido)))
                << LerCodigos(png).join(u' ').toStdString();
        } else {
            const QRect area = Caixa(imagem, EmPontos(70, 19, 25, 25));
            EXPECT_GT(area.width(), 50);
            EXPECT_GT(area.height(), 20);
        }
    }
}

// The Code 128 of the label template (5..65 mm across, 19..34 mm down) measured in a picture:
// its bars are the rows repeating the first inked row, its text the ink under them.
struct TMedidasCodigo {
    double barrasMm = 0, textoMm = 0, fundoTextoMm = 0;
};

TMedidasCodigo MedirCodigo(const QImage& imagem, int dpi) {
    const double pontosPorMm = dpi / 25.4;
    const int x0 = qRound(5 * pontosPorMm), x1 = qRound(65 * pontosPorMm);
    const auto linha = [&](int y) {
        QList<bool> tinta;
        for (int x = x0; x < x1; ++x) {
            tinta.append(qGray(imagem.pixel(x, y)) < 128);
        }
        return tinta;
    };
    int topo = qRound(18 * pontosPorMm);
    while (!linha(topo).contains(true)) {
        ++topo;
    }
    const QList<bool> barras = linha(topo);
    int fundo = topo;
    while (linha(fundo + 1) == barras) {
        ++fundo;
    }
    const QRect texto =
        Caixa(imagem, QRect(x0, fundo + 1, x1 - x0, qRound(39 * pontosPorMm) - fundo), 128);
    return {(fundo - topo + 1) / pontosPorMm, texto.height() / pontosPorMm,
            (texto.bottom() + 1) / pontosPorMm};
}

// The text under the bars is the object's font at one physical size on any printer, and the
// bars take the height it leaves inside the 15 mm object.
TEST_F(DesenhoFr3Test, TextoDoCodigoNaFonteDoObjetoEmQualquerResolucao) {
    const auto desenhar = [&](const char* alturaFonte, int dpi, const char* giro = "0") {
        QByteArray modelo = LerModeloTeste(QStringLiteral("etiqueta_100x50.fr3"));
        pugi::xml_document documento;
        documento.load_buffer(modelo.constData(), modelo.size());
        pugi::xml_node codigo = documento.find_node([](pugi::xml_node no) {
            return QByteArrayView(no.attribute("Name").value()) == "bcCodigo";
        });
        codigo.attribute("Font.Height").set_value(alturaFonte);
        codigo.attribute("Rotation").set_value(giro);
        std::ostringstream saida;
        documento.save(saida);
        Carregar(QByteArray::fromStdString(saida.str()));
        return relatorio.Imagem(0, dpi);
    };
    const struct {
        const char* alturaFonte;
        int dpi;
    } casos[] = {{"-12", 96}, {"-12", 203}, {"-12", 300}, {"-20", 96}, {"-20", 203}, {"-20", 300}};
    QHash<QString, TMedidasCodigo> medidas;
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.alturaFonte) + " px at " + std::to_string(caso.dpi) + " dpi");
        const QImage imagem = desenhar(caso.alturaFonte, caso.dpi);
        const TMedidasCodigo m = MedirCodigo(imagem, caso.dpi);
        TFonteFr3 fonte;
        fonte.Altura = -QByteArray(caso.alturaFonte).toDouble();
        QPainterPath contorno;
        contorno.addText(0, 0, FonteQt(fonte), QStringLiteral("QV-0001"));
        const double esperadoMm = contorno.boundingRect().height() * 25.4 / 96;
        EXPECT_NEAR(m.textoMm, esperadoMm, 0.3);
        EXPECT_LE(m.fundoTextoMm, 34.1);
        if (caso.dpi > 96) {
            const QString png = pasta.filePath(QStringLiteral("codigo.png"));
            ASSERT_TRUE(imagem.save(png));
            EXPECT_TRUE(LerCodigos(png).contains(QStringLiteral("CODE-128:QV-0001")));
        }
        medidas[QStringLiteral("%1@%2").arg(caso.alturaFonte).arg(caso.dpi)] = m;
    }
    for (const int dpi : {96, 203, 300}) {
        SCOPED_TRACE(dpi);
        const TMedidasCodigo pequena = medidas.value(QStringLiteral("-12@%1").arg(dpi));
        const TMedidasCodigo grande = medidas.value(QStringLiteral("-20@%1").arg(dpi));
        EXPECT_NEAR(pequena.textoMm, medidas.value(QStringLiteral("-12@300")).textoMm, 0.3);
        EXPECT_GT(grande.textoMm, pequena.textoMm + 1);
        EXPECT_LT(grande.barrasMm, pequena.barrasMm - 1);
    }

    // Upside down: the same bars and text, turned about the object's centre.
    const QImage girado = desenhar("-12", 203, "180");
    const QString png = pasta.filePath(QStringLiteral("girado.png"));
    ASSERT_TRUE(girado.save(png));
    EXPECT_TRUE(LerCodigos(png).contains(QStringLiteral("CODE-128:QV-0001")));
    const QRect objeto = EmPontos(5, 19, 60, 15);
    QImage desvirado(girado.size(), QImage::Format_RGB32);
    desvirado.fill(Qt::white);
    QPainter(&desvirado).drawImage(objeto.topLeft(), girado.copy(objeto).mirrored(true, true));
    const TMedidasCodigo reto = medidas.value(QStringLiteral("-12@203"));
    const TMedidasCodigo desvirada = MedirCodigo(desvirado, 203);
    EXPECT_NEAR(desvirada.textoMm, reto.textoMm, 0.3);
    EXPECT_NEAR(desvirada.barrasMm, reto.barrasMm, 0.3);

    // A font taller than the object: bars of one module, the text cut at the object's bottom.
    const TMedidasCodigo cortado = MedirCodigo(desenhar("-80", 203), 203);
    EXPECT_GT(cortado.barrasMm, 0);
    EXPECT_LT(cortado.barrasMm, 1);
    EXPECT_LE(cortado.fundoTextoMm, 34.1);
}

TEST_F(DesenhoFr3Test, DadosQueOZintRecusaAparecemNaEtiquetaENoLog) {
    QByteArray modelo = LerModeloTeste(QStringLiteral("etiqueta_100x50.fr3"));
    modelo.replace("BarType=\"bcCode128\"", "BarType=\"bcCodeEAN13\"");
    Carregar(modelo);
    const QImage imagem = relatorio.Imagem(0, 203);
    EXPECT_EQ(logs.filter(QStringLiteral("Etiqueta: bcCodigo:")).size(), 1)
        << logs.join(u'\n').toStdString();
    // The reason is written in red inside the barcode's area.
    const QRect area = EmPontos(5, 19, 60, 15);
    bool vermelho = false;
    for (int y = area.top(); y < area.bottom() && !vermelho; ++y) {
        for (int x = area.left(); x < area.right() && !vermelho; ++x) {
            const QColor c = imagem.pixelColor(x, y);
            vermelho = c.red() > 200 && c.green() < 80;
        }
    }
    EXPECT_TRUE(vermelho);
}

TEST_F(DesenhoFr3Test, MemosFigurasLinhasEFormas) {
    Carregar(LerModeloTeste(QStringLiteral("objetos.fr3")));
    const QStringList imagens = Rasterizar();
    ASSERT_EQ(imagens.size(), 1);
    const QImage imagem(imagens.first());
    // Colours as three levels per channel: the PDF keeps pictures with a lossy filter.
    auto cor = [&](double xMm, double yMm) {
        const QColor c = imagem.pixelColor(qRound(xMm * PontosPorMm), qRound(yMm * PontosPorMm));
        auto nivel = [](int v) { return v < 40 ? 0 : v > 215 ? 255 : 128; };
        return QColor(nivel(c.red()), nivel(c.green()), nivel(c.blue()));
    };
    // Fill (65280: green), 3-pixel frame in black, red text.
    EXPECT_EQ(cor(7, 6), QColor(0, 255, 0));
    EXPECT_EQ(cor(5, 10), QColor(Qt::black));
    EXPECT_EQ(cor(5.6, 10), QColor(0, 255, 0)) << "a frame of 3 px is 0.8 mm wide";
    bool vermelho = false;
    for (double x = 10; x < 40 && !vermelho; x += 0.1) {
        vermelho = cor(x, 10) == QColor(255, 0, 0);
    }
    EXPECT_TRUE(vermelho);
    // Pictures: a PNG stream and a bitmap stream with its length, both stretched to the area.
    EXPECT_EQ(cor(60, 25), QColor(255, 0, 0));
    EXPECT_EQ(cor(85, 25), QColor(0, 0, 255));
    EXPECT_EQ(cor(51, 21), QColor(255, 0, 0));
    // A 4-pixel line at 40 mm and a blue ellipse whose corner stays white.
    EXPECT_EQ(cor(70, 40), QColor(Qt::black));
    EXPECT_EQ(cor(60, 60), QColor(0, 0, 255));
    EXPECT_EQ(cor(50.5, 50.5), QColor(Qt::white));
    // Text turned a quarter: taller than wide.
    const QRect girado = Caixa(imagem, EmPontos(5, 20, 10, 50), 160);
    EXPECT_GT(girado.height(), 3 * girado.width());
    // The sideways Code 39 still reads.
    EXPECT_TRUE(LerCodigos(imagens.first()).contains(QStringLiteral("CODE-39:GIRO")));

    const QString texto = TextoPaginasPdf(PdfGravado()).value(0);
    EXPECT_TRUE(texto.contains(QStringLiteral("VERMELHO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Negrito italico normal"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("<b>")));
    // Word wrap in a 25 mm memo: the words land on several lines, the last paragraph apart.
    const QStringList linhas = texto.split(u'\n');
    const auto linha = [&](const QString& palavra) {
        for (int i = 0; i < linhas.size(); ++i) {
            if (linhas[i].contains(palavra)) {
                return i;
            }
        }
        return -1;
    };
    EXPECT_LT(linha(QStringLiteral("primeira")), linha(QStringLiteral("quarta")));
    EXPECT_LT(linha(QStringLiteral("quarta")), linha(QStringLiteral("quinta")));
    const QString fontes = Rodar(QStringLiteral("pdffonts"), {PdfGravado()});
    EXPECT_TRUE(fontes.contains(QStringLiteral("LiberationSans-Bold "))) << fontes.toStdString();
    EXPECT_TRUE(fontes.contains(QStringLiteral("LiberationSans-Italic ")));
}

// Memo attributes applied to the objects template one at a time, measured on the drawn text.
TEST_F(DesenhoFr3Test, EspacamentosELarguraAutomatica) {
    const auto medir = [&](const char* memo,
                           std::initializer_list<std::pair<const char*, const char*>> atributos,
                           QRect janela) {
        const QByteArray original = LerModeloTeste(QStringLiteral("objetos.fr3"));
        pugi::xml_document documento;
        documento.load_buffer(original.constData(), original.size());
        pugi::xml_node no = documento.find_node(
            [&](pugi::xml_node n) { return QByteArrayView(n.attribute("Name").value()) == memo; });
        for (const auto& [nome, valor] : atributos) {
            (no.attribute(nome) ? no.attribute(nome) : no.append_attribute(nome)).set_value(valor);
        }
        std::ostringstream saida;
        documento.save(saida);
        Carregar(QByteArray::fromStdString(saida.str()));
        return Caixa(relatorio.Imagem(0, 203), janela, 160);
    };
    const double pontosPorPixel = 203.0 / 96;
    const QRect quebra = EmPontos(20, 20, 25, 30);
    const QRect linhas2 =
        medir("memQuebra", {{"Text", "um\r\ndois"}, {"LineSpacing", "2"}}, quebra);
    const QRect linhas22 =
        medir("memQuebra", {{"Text", "um\r\ndois"}, {"LineSpacing", "22"}}, quebra);
    EXPECT_NEAR(linhas22.height() - linhas2.height(), 20 * pontosPorPixel, 3);

    const QRect html = EmPontos(50, 5, 45, 10);
    const QRect junto = medir("memHtml", {{"Text", "ABCDEFGHIJ"}}, html);
    const QRect espacado = medir("memHtml", {{"Text", "ABCDEFGHIJ"}, {"CharSpacing", "2"}}, html);
    EXPECT_NEAR(espacado.width() - junto.width(), 9 * 2 * pontosPorPixel, 4);

    // A 40 mm framed memo, centred, shrinks around its text and keeps its centre.
    const QRect fixo = medir("memFundo", {}, EmPontos(4, 4, 42, 12));
    const QRect automatico = medir("memFundo", {{"AutoWidth", "True"}}, EmPontos(4, 4, 42, 12));
    // The 3-pixel frame is centred on the memo's edges.
    EXPECT_NEAR(fixo.width(), 40 * PontosPorMm + 3 * pontosPorPixel, 2);
    EXPECT_LT(automatico.width(), 30 * PontosPorMm);
    EXPECT_NEAR(automatico.center().x(), fixo.center().x(), 3);
}

TEST_F(DesenhoFr3Test, FolhaDeTresColunasNumeraAsFolhas) {
    QList<QHash<QString, QString>> sete;
    for (int i = 1; i <= 7; ++i) {
        sete.append({{"nome", QStringLiteral("NOME%1").arg(i)}});
    }
    dados = TDadosTeste(sete);
    Carregar(LerModeloTeste(QStringLiteral("folha_3_colunas.fr3")));
    ASSERT_EQ(relatorio.PaginasPreparadas(), 2);
    Rasterizar();
    const QStringList textos = TextoPaginasPdf(PdfGravado());
    ASSERT_EQ(textos.size(), 2);
    EXPECT_TRUE(textos[0].contains(QStringLiteral("Folha 1/2")));
    EXPECT_TRUE(textos[1].contains(QStringLiteral("Folha 2/2")));
    // Two rows of three columns on the first sheet, read across: 1 3 5 / 2 4 6.
    QStringList linhas;
    for (const QString& linha : textos[0].split(u'\n')) {
        if (linha.contains(QStringLiteral("NOME"))) {
            linhas.append(linha.simplified());
        }
    }
    EXPECT_EQ(linhas, QStringList({"NOME1 NOME3 NOME5", "NOME2 NOME4 NOME6"}));
    EXPECT_TRUE(textos[1].contains(QStringLiteral("NOME7")));
    EXPECT_FALSE(textos[1].contains(QStringLiteral("NOME6")));
}

}  // namespace
