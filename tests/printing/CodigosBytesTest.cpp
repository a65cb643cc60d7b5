#include "ReferenciaCodigos.h"
#include "printing/CodigosBytes.h"

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray BytesDe(std::initializer_list<int> valores) {
    QByteArray bytes;
    for (int valor : valores) {
        bytes.append(static_cast<char>(valor));
    }
    return bytes;
}

const TConfigQRCode bematech{QStringLiteral("BEMATECH_4200_TM"), 1};

struct TCaso {
    QByteArray texto;
    QByteArray esperado;
};

TEST(ExpandirCodigos, CadaRegraDoCodigo) {
    const TCaso casos[] = {
        {"A#B", "A#B"},
        {"abc#", "abc#"},
        {"#", "#"},
        {"#0", "#0"},
        {"#00", "#00"},
        {"#000", BytesDe({0})},
        {"#0000", BytesDe({0, '0'})},
        {"#256", BytesDe({0})},
        {"#65", "A"},
        {"#065", "A"},
        {"#0655", "A5"},
        {"#1234", BytesDe({123, '4'})},
        {"#0356", BytesDe({6})},
        {"#291", "#"},
        {"#2915", BytesDe({5})},
        {"#035#035", "##"},
        {"#13#10", "\r\n"},
        {"Total # 7", "Total \x07"},
        {"Total # 7\r\n", "Total \x07"},
        {"Total # 7 itens", "Total # 7 itens"},
        {"# 1,9", BytesDe({1})},
        {"#'65'", "A"},
        {"#.65", "A"},
        {"# -5", "# -5"},
        {"Total # 7\xA0", "Total \x07"},
        {"Total # 7#000Val", QByteArray("Total # 7\0Val", 13)},
        {"Total # 7\xC2\xA0", "Total \x07"},
        {"#x", "#x"},
        {"##000", BytesDe({'#', 0})},
        {"a|HashTag|b", "a#b"},
        {"|hashtag#", "#hashtag|"},
        {"", ""},
        {"sem codigos", "sem codigos"},
    };
    for (const TCaso& caso : casos) {
        EXPECT_EQ(ExpandirCodigos(caso.texto, bematech), caso.esperado) << caso.texto.toStdString();
        EXPECT_EQ(ExpandirCodigosLiteral(caso.texto), caso.esperado) << caso.texto.toStdString();
    }
}

// A code reads the same wherever it stands in a job text.
TEST(ExpandirCodigos, CodigoEmCadaPosicaoDoTexto) {
    const QByteArray moldura = "Linha de etiqueta\r\nX";
    const TCaso codigos[] = {{"#65", "A"},
                             {"#0356", BytesDe({6})},
                             {"#000", BytesDe({0})},
                             {"#0", "#0"},
                             {"#1234", BytesDe({123, '4'})}};
    for (const TCaso& codigo : codigos) {
        for (qsizetype corte = 0; corte <= moldura.size(); ++corte) {
            const QByteArray texto = moldura.left(corte) + codigo.texto + moldura.mid(corte);
            EXPECT_EQ(ExpandirCodigos(texto, bematech),
                      moldura.left(corte) + codigo.esperado + moldura.mid(corte))
                << texto.toStdString();
        }
    }
}

// The single pass gives what the rules applied literally give, on texts dense in codes.
TEST(ExpandirCodigos, IgualAsRegrasAplicadasLiteralmente) {
    const QByteArray alfabeto = "#####0000123569 .,'\"-ab|hHASTGg\r\n\xA0\xC2";
    std::mt19937 sorteio(20261213);
    std::uniform_int_distribution<qsizetype> letra(0, alfabeto.size() - 1);
    std::uniform_int_distribution<int> tamanho(0, 24);
    for (int n = 0; n < 20000; ++n) {
        QByteArray texto;
        for (int i = tamanho(sorteio); i > 0; --i) {
            texto += alfabeto[letra(sorteio)];
        }
        ASSERT_EQ(ExpandirCodigos(texto, bematech), ExpandirCodigosLiteral(texto))
            << texto.toStdString();
    }
}

QByteArray Conteudo(qsizetype tamanho) {
    QByteArray conteudo;
    for (qsizetype i = 0; i < tamanho; ++i) {
        conteudo += static_cast<char>('a' + i % 26);
    }
    return conteudo;
}

QByteArray CabecalhoBematech(int modulo, int baixo, int alto) {
    return BytesDe({0x1B, 0x61, 0x01, 0x1D, 0x6B, 0x51, 0x01, 0x06, modulo, 0x01, baixo, alto});
}

TEST(ExpandirQRCode, ComandoBematech) {
    const struct {
        int modulo;
        qsizetype tamanho;
        int baixo;
        int alto;
    } casos[] = {{1, 3, 3, 0},     {4, 255, 255, 0}, {1, 256, 0, 1},    {1, 300, 44, 1},
                 {1, 509, 253, 1}, {1, 600, 88, 2},  {2, 2953, 137, 11}};
    for (const auto& caso : casos) {
        const QByteArray conteudo = Conteudo(caso.tamanho);
        const TConfigQRCode config{QStringLiteral("BEMATECH_4200_TM"), caso.modulo};
        EXPECT_EQ(ExpandirCodigos("x<QRC>" + conteudo + "</QRC>y", config),
                  "x" + CabecalhoBematech(caso.modulo, caso.baixo, caso.alto) + conteudo + "y")
            << caso.tamanho;
    }
    // Any model name other than the Epson one gives the Bematech command.
    EXPECT_EQ(ExpandirCodigos("<QRC>abc</QRC>", {QStringLiteral("outro"), 1}),
              CabecalhoBematech(1, 3, 0) + "abc");
    EXPECT_EQ(ExpandirQRCode("<QRC>abc</QRC>", bematech), "#27#97#1#29#107#81#1#6#1#1#3#000abc");
}

QByteArray Epson(int parametros, int funcao, int valor) {
    return BytesDe({0x1D, 0x28, 0x6B, parametros & 0xFF, parametros >> 8, 0x31, funcao, valor});
}

TEST(ExpandirQRCode, ComandoEpson) {
    const TConfigQRCode epson{QStringLiteral("EPSON_TM_T20"), 3};
    const QByteArray inicio = Epson(3, 0x43, 0x30) + Epson(3, 0x43, 3);
    const QByteArray fim = Epson(3, 0x51, 0x30);
    EXPECT_EQ(ExpandirCodigos("x<QRC>AB</QRC>y", epson),
              "x" + inicio + Epson(5, 0x50, 0x30) + "AB" + fim + "y");
    // Pieces of 255 bytes, each announced with its two-byte length.
    const QByteArray longo = Conteudo(300);
    EXPECT_EQ(ExpandirCodigos("<QRC>" + longo + "</QRC>", epson),
              inicio + Epson(258, 0x50, 0x30) + longo.left(255) + Epson(48, 0x50, 0x30) +
                  longo.mid(255) + fim);
    // The content's own codes are expanded with the rest of the text.
    EXPECT_EQ(ExpandirCodigos("<QRC>#65</QRC>", epson), inicio + Epson(6, 0x50, 0x30) + "A" + fim);
}

TEST(ExpandirQRCode, EtiquetasQueNaoFormamUmQRCode) {
    const QByteArray textos[] = {"<QRC></QRC>", "</QRC>x<QRC>", "<qrc>x</qrc>", "<QRC>x",
                                 "x</QRC>"};
    for (const QByteArray& texto : textos) {
        EXPECT_EQ(ExpandirQRCode(texto, bematech), texto);
        EXPECT_EQ(ExpandirQRCode(texto, {QStringLiteral("EPSON_TM_T20"), 1}), texto);
    }
}

TEST(DecodificarComandos, GrafiasDaMesmaLista) {
    const QString grafias[] = {"27,64",     "27, 64",  " 27 64 ", "27,,64",
                               "\"27\" 64", "27 , 64", "0,27,64", "x27,64y"};
    for (const QString& grafia : grafias) {
        EXPECT_EQ(DecodificarComandos(grafia), BytesDe({0x1B, 0x40})) << grafia.toStdString();
    }
}

TEST(DecodificarComandos, Valores) {
    const struct {
        QString texto;
        QByteArray esperado;
    } casos[] = {
        {"", ""},
        {"   ", ""},
        {"0,27", BytesDe({27})},
        {"2 7", BytesDe({2, 7})},
        {"\"2 7\"", BytesDe({27})},
        {"300", BytesDe({44})},
        {"256", BytesDe({0})},
        {"abc", ""},
        {"99999999999", ""},
        {"12,10,13", "\x0C\n\r"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(DecodificarComandos(caso.texto), caso.esperado) << caso.texto.toStdString();
    }
}

}  // namespace
