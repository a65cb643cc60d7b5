#include "CupsPrivado.h"
#include "ExecutarComando.h"
#include "PastaTeste.h"
#include "printing/Impressoras.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <thread>

namespace {

using namespace Qt::StringLiterals;

class Cups : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cups = new TCupsPrivado;
        ASSERT_TRUE(cups->Atende());
        for (const QString& nome : {u"Zebra_Etiqueta"_s, u"Cupom"_s, u"Argox"_s}) {
            ASSERT_TRUE(cups->AdicionarImpressora(nome));
        }
        static int argc = 1;
        static char nome[] = "printing_cups_test";
        static char* argv[] = {nome, nullptr};
        aplicativo = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete aplicativo;
        delete cups;
    }
    void SetUp() override {
        DefinirImpressoras(nullptr);
        GravarTexto(Chaves::ModeloCupom, u"Impressão Windows"_s);
        GravarTexto(Chaves::ImpressoraWindowsCupom, u"cupom"_s);
    }

    static inline TCupsPrivado* cups = nullptr;
    static inline QGuiApplication* aplicativo = nullptr;
    TPastaTeste pasta;
};

TEST_F(Cups, ListaAsFilasNaOrdemDoCups) {
    EXPECT_EQ(ExecutarComando("GETPRINTERS"), "OK|Argox\r\nCupom\r\nZebra_Etiqueta");
}

TEST_F(Cups, CupomImpressoEmCourierNew) {
    EXPECT_EQ(ExecutarComando("PRINTCUPOM|2|CARTORIO DO 1o OFICIO\r\nSelo #65 ABC-123\r\n"), "OK");
    const QStringList paginas = cups->PaginasImpressas(u"Cupom"_s);
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_EQ(paginas[0].count(u"CARTORIO DO 1o OFICIO"_s), 2) << paginas[0].toStdString();
    EXPECT_EQ(paginas[0].count(u"Selo #65 ABC-123"_s), 2) << paginas[0].toStdString();
}

TEST_F(Cups, CupomMaiorQueUmaPaginaContinuaNaSeguinte) {
    QByteArray texto;
    for (int linha = 1; linha <= 250; ++linha) {
        texto += "Linha " + QByteArray::number(linha).rightJustified(3, '0') + "\r\n";
    }
    EXPECT_EQ(ExecutarComando("PRINTCUPOM|1|" + texto), "OK");
    const QStringList paginas = cups->PaginasImpressas(u"Cupom"_s);
    ASSERT_GE(paginas.size(), 2);
    const QString tudo = paginas.join(u'\n');
    for (int linha = 1; linha <= 250; ++linha) {
        EXPECT_TRUE(tudo.contains(u"Linha %1"_s.arg(linha, 3, 10, QChar(u'0')))) << linha;
    }
    EXPECT_TRUE(paginas[1].contains(u"Linha"_s));
}

// libcups keeps its server per thread, so a new thread reads the changed CUPS_SERVER.
TEST_F(Cups, ServicoDeImpressaoFora) {
    const QByteArray servidor = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", pasta.Caminho(u"nenhum.sock"_s).toLocal8Bit());
    QByteArray resposta;
    std::thread([&resposta] { resposta = ExecutarComando("GETPRINTERS"); }).join();
    qputenv("CUPS_SERVER", servidor);
    EXPECT_TRUE(resposta.startsWith("Serviço de impressão indisponível: ")) << resposta.data();
}

// "Default print" makes the label printer the user's default; with "Setar impressora padrao no
// windows" the coupon printer is the default while its document is open.
TEST_F(Cups, ImpressoraPadraoDoUsuario) {
    GravarTexto(Chaves::ImpressoraWindows, u"zebra_etiqueta"_s);
    GravarBooleano(Chaves::DefaultPrint, true);
    EXPECT_EQ(ExecutarComando("GETPRINTERTYPE"), "OK|MATRICIAL|0");
    EXPECT_EQ(TCupsPrivado::Padrao(), u"Zebra_Etiqueta"_s);

    GravarBooleano(Chaves::SetarImpressoraPadrao, true);
    GravarTexto(Chaves::ModeloEtiqueta, u"Impressão Windows"_s);
    EXPECT_EQ(ExecutarComando("STARTPRINT|1|0"), "OK");
    EXPECT_EQ(TCupsPrivado::Padrao(), u"Cupom"_s);
    EXPECT_EQ(ExecutarComando("FINISHPRINT"), "OK");

    EXPECT_EQ(ExecutarComando("GETPRINTERTYPE"), "OK|MATRICIAL|0");
    EXPECT_EQ(ExecutarComando("PRINTCUPOM|1|X"), "OK");
    EXPECT_EQ(TCupsPrivado::Padrao(), u"Zebra_Etiqueta"_s) << "the previous printer comes back";
}

}  // namespace
