// The SEAT keypad device on temporary folders.
#include "ProgramaPesquisa.h"
#include "survey/Seat.h"

#include <QDir>

namespace {

const QByteArray cabecalho =
    "*** Cria\xC3\xA7\xC3\xA3o do arquivo:19/05/2017;16:12:18 ***\r\n"
    "Nome;Data;Hora;Perg. 1;Finalizador;Tempo;Status\r\n";

class Seat : public ProgramaPesquisa {
protected:
    void SetUp() override {
        ProgramaPesquisa::SetUp();
        GravarTexto(Chaves::PastaResposta, Caminho("resultado"));
        GravarTexto(Chaves::PastaPesquisa, Caminho("avaliacoes/novas"));
    }
    QStringList Resultados() const {
        return QDir(Caminho("resultado")).entryList(QDir::Files, QDir::Name);
    }
    TSEAT seat;
};

TEST_F(Seat, EachStartAppendsToTheDaysAttendancesAndReplacesAvalia) {
    ASSERT_TRUE(QDir().mkpath(Caminho("resultado")));
    EXPECT_TRUE(seat.Ativar());
    EXPECT_FALSE(seat.Ativo);
    EXPECT_TRUE(seat.IniciarPesquisa("101"));
    EXPECT_TRUE(seat.IniciarPesquisa("102"));
    EXPECT_EQ(Ler("resultado/atendimento-12-05-2024.csv"), "101\r\n102\r\n");
    EXPECT_EQ(Ler("avaliacoes/novas/avalia.txt"), "102\r\n");
}

TEST_F(Seat, StartFailsWithTheWriteTextWhenTheResultFolderIsMissing) {
    struct Caso {
        QString pastaConfigurada;
        QString arquivoNaMensagem;
    };
    const Caso casos[] = {
        {Caminho("resultado"), Caminho("resultado/atendimento-12-05-2024.csv")},
        // A drive without a folder in [Unidades] is never taken as a relative path.
        {"Q:\\resultado", "Q:\\resultado\\atendimento-12-05-2024.csv"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.pastaConfigurada.toStdString());
        GravarTexto(Chaves::PastaResposta, caso.pastaConfigurada);
        EXPECT_FALSE(seat.IniciarPesquisa("101"));
        EXPECT_EQ(seat.MensagemErro,
                  "Não foi possível gravar o arquivo \"" + caso.arquivoNaMensagem + "\". ");
        EXPECT_FALSE(QFile::exists(Caminho("avaliacoes/novas/avalia.txt")));
    }
    EXPECT_FALSE(QDir(QStringLiteral("Q:")).exists());
}

TEST_F(Seat, AnswersPairReportLinesWithAttendancesByPosition) {
    struct Caso {
        const char* nome;
        QByteArray relatorio;
        QByteArray atendimentos;
        QByteArray respostas;
    };
    const Caso casos[] = {
        {"ótimo and Ruim",
         "cab;ecalho\r\n1;x;\xC3\xB3timo;12/05/2024;09:00:01\r\n2;x;Ruim;12/05/2024;09:10:02\r\n",
         "101\r\n102\r\n",
         "PESQ;12/05/2024;09:00:01;5;0;0;0;101\r\nPESQ;12/05/2024;09:10:02;1;0;0;0;102\r\n"},
        {"every rating word",
         "h\n1;x;\xD3TIMO;d1;h1\n2;x;regular;d2;h2\n3;x;Bom;d3;h3\n4;x;excelente;d4;h4\n",
         "a\nb\nc\nd\n",
         "PESQ;d1;h1;5;0;0;0;a\r\nPESQ;d2;h2;3;0;0;0;b\r\nPESQ;d3;h3;4;0;0;0;c\r\n"
         "PESQ;d4;h4;0;0;0;1;d\r\n"},
        {"three answers, two attendances", "h\r\n1;x;bom;d1;h1\r\n2;x;bom;d2;h2\r\n3;x;bom;d3;h3",
         "101\r\n102\r\n", "PESQ;d1;h1;4;0;0;0;101\r\nPESQ;d2;h2;4;0;0;0;102\r\n"},
        {"header only", "h\r\n", "101\r\n", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QDir(Caminho("resultado")).removeRecursively();
        Escrever("resultado/relatorio-12-05-2024.csv", caso.relatorio);
        Escrever("resultado/atendimento-12-05-2024.csv", caso.atendimentos);
        EXPECT_TRUE(seat.ObterResposta(Caminho("resposta.cvs")));
        EXPECT_EQ(Ler("resposta.cvs"), cabecalho + caso.respostas);
        EXPECT_EQ(Ler("resultado/processamento-12-05-2024.csv.txt"), caso.respostas);
    }
}

TEST_F(Seat, AnswersGatherEveryDayAndSkipReportsWithoutAttendances) {
    Escrever("resultado/relatorio-11-05-2024.csv", "h\r\n1;x;ruim;11/05/2024;17:00:00\r\n");
    Escrever("resultado/atendimento-11-05-2024.csv", "99\r\n");
    Escrever("resultado/relatorio-12-05-2024.csv", "h\r\n1;x;bom;12/05/2024;08:00:00\r\n");
    Escrever("resultado/outro.csv", "h\r\n1;x;bom;a;b\r\n");
    EXPECT_TRUE(seat.ObterResposta(Caminho("resposta.cvs")));
    EXPECT_EQ(Ler("resposta.cvs"), cabecalho + "PESQ;11/05/2024;17:00:00;1;0;0;0;99\r\n");
    EXPECT_EQ(Resultados(), (QStringList{"atendimento-11-05-2024.csv", "outro.csv",
                                         "processamento-11-05-2024.csv.txt",
                                         "relatorio-11-05-2024.csv", "relatorio-12-05-2024.csv"}));
}

TEST_F(Seat, AnswersWithoutAResultFolderHoldTheHeaderOnly) {
    EXPECT_TRUE(seat.ObterResposta(Caminho("resposta.cvs")));
    EXPECT_EQ(Ler("resposta.cvs"), cabecalho);
}

TEST_F(Seat, AnUnwritableAnswersFileRaises) {
    EXPECT_THROW(seat.ObterResposta(Caminho("nao/existe/resposta.cvs")), std::runtime_error);
}

TEST_F(Seat, ClearingArchivesEarlierDaysOnly) {
    for (const char* nome :
         {"relatorio-11-05-2024.csv", "atendimento-11-05-2024.csv", "relatorio-12-05-2024.csv",
          "atendimento-12-05-2024.csv", "relatorio-10-05-2024.csv"}) {
        Escrever(QStringLiteral("resultado/") + nome, "x\r\n");
    }
    EXPECT_TRUE(seat.LimparPesquisa());
    EXPECT_EQ(Resultados(),
              (QStringList{"atendimento-11-05-2024.processado", "atendimento-12-05-2024.csv",
                           "relatorio-10-05-2024.processado", "relatorio-11-05-2024.processado",
                           "relatorio-12-05-2024.csv"}));
}

}  // namespace
