// The label editor's data: the file-name rule, the shipped samples and empty template, and the
// grid's texts.
#include "base/FuncoesConversao.h"
#include "labels/CarregarEtiquetas.h"
#include "labels/editor/TabelaDadosEtiqueta.h"
#include "labels/editor/TiposEtiqueta.h"
#include "labels/motor/ModeloFr3.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

QByteArray Ler(const QString& nome) {
    QFile arquivo(QStringLiteral(QUORVEL_PROGRAM_DIR "/") + nome);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

TEST(ArquivoDeExemplo, EveryLabelTypeInOrder) {
    const QStringList esperados = {"Reconhecimento.xml",
                                   "Seloderecautentico.xml",
                                   "Autenticacao.xml",
                                   "Aberturadefirmas.xml",
                                   "Materializacaodedocumentos.xml",
                                   "Certidao.xml",
                                   "ApostilamentoHaia.xml",
                                   "ato.xml",
                                   "notificacao_ato.xml",
                                   "EtiquetaRessalvaRec.xml",
                                   "Termopresenca.xml",
                                   "ComunicadoDetran.xml"};
    const QStringList& tipos = TiposDeEtiqueta();
    ASSERT_EQ(tipos.size(), esperados.size());
    EXPECT_EQ(tipos.first(), "Reconhecimento");
    EXPECT_EQ(tipos.last(), "Comunicado Detran");
    for (int i = 0; i < tipos.size(); ++i) {
        EXPECT_EQ(ArquivoDeExemplo(tipos[i]), esperados[i]) << tipos[i].toStdString();
    }
}

TEST(ArquivoDeExemplo, FoldsCapitalAccentsAndRemovesEveryBlankAndStop) {
    EXPECT_EQ(ArquivoDeExemplo(QString::fromUtf8("ÁÇÕ Ü. é")), "ACOUe.xml");
    // Only the two exact entries have names of their own.
    EXPECT_EQ(ArquivoDeExemplo("Atos - Outro"), "Atos-Outro.xml");
}

// field, or field:type with I integer, D date, H time, M currency; text otherwise.
struct TAmostra {
    const char* arquivo;
    qsizetype registros;
    const char* campos;
};

TTipoCampo Tipo(QStringView sufixo) {
    return sufixo == u"I"   ? TTipoCampo::Inteiro
           : sufixo == u"D" ? TTipoCampo::Data
           : sufixo == u"H" ? TTipoCampo::DataHora
           : sufixo == u"M" ? TTipoCampo::Moeda
                            : TTipoCampo::Texto;
}

// A value that the loader turned into 0 or null means the sample is written wrong.
bool Preenchido(TTipoCampo tipo, const QVariant& valor) {
    switch (tipo) {
        case TTipoCampo::Inteiro:
        case TTipoCampo::Moeda:
            return valor.toLongLong() > 0;
        case TTipoCampo::Data:
            return valor.toDateTime().date() != DataHoraZero().date();
        case TTipoCampo::DataHora:
            return valor.toDateTime().time() != QTime(0, 0);
        case TTipoCampo::Texto:
            return !valor.toString().trimmed().isEmpty();
    }
    return false;
}

TEST(AmostrasEditor, EachLoadsWithItsFieldsAndEveryValueSet) {
    const TAmostra amostras[] = {
        {"Reconhecimento.xml", 4,
         "nome cpf tipo_reconhecimento quantidade:I selo consulta data:D hora:H valor:M escrevente "
         "cartorio"},
        {"Seloderecautentico.xml", 3,
         "nome cpf rg documento selo consulta data:D hora:H valor:M escrevente cartorio"},
        {"Autenticacao.xml", 5,
         "numero:I documento paginas:I selo consulta data:D valor:M escrevente cartorio"},
        {"Aberturadefirmas.xml", 3,
         "ficha:I nome cpf rg orgao_emissor nascimento:D profissao endereco selo data:D valor:M "
         "escrevente cartorio"},
        {"Materializacaodedocumentos.xml", 2,
         "documento origem codigo_verificacao paginas:I solicitante selo consulta data:D hora:H "
         "valor:M escrevente cartorio"},
        {"Certidao.xml", 3,
         "tipo_certidao livro folha data_ato:D partes requerente selo consulta data:D valor:M "
         "escrevente cartorio"},
        {"ApostilamentoHaia.xml", 3,
         "numero_apostila documento pais_destino signatario cargo_signatario requerente "
         "codigo_verificacao consulta data:D valor:M autoridade cartorio"},
        {"ato.xml", 3,
         "protocolo:I natureza livro folha outorgante outorgado descricao valor_ato:M "
         "emolumentos:M data:D escrevente"},
        {"notificacao_ato.xml", 2,
         "protocolo:I natureza notificante notificado endereco cidade cep prazo_dias:I data:D selo "
         "valor:M escrevente"},
        {"EtiquetaRessalvaRec.xml", 3, "nome cpf ressalva selo data:D escrevente cartorio"},
        {"Termopresenca.xml", 2,
         "nome cpf rg finalidade local data:D hora:H observacao selo valor:M escrevente"},
        {"ComunicadoDetran.xml", 3,
         "placa renavam chassi marca_modelo ano vendedor cpf_vendedor comprador "
         "cpf_cnpj_comprador data_venda:D valor_venda:M selo data:D cartorio"},
    };
    ASSERT_EQ(std::size(amostras), TiposDeEtiqueta().size());
    for (const TAmostra& amostra : amostras) {
        SCOPED_TRACE(amostra.arquivo);
        const QByteArray job = Ler(QString::fromLatin1(amostra.arquivo));
        ASSERT_FALSE(job.isEmpty());
        TDadosEtiqueta dados;
        ASSERT_EQ(CarregarEtiquetas(job, dados, {}), "");
        EXPECT_EQ(dados.Registros(), amostra.registros);
        QStringList campos;
        for (const TDefinicaoCampo& campo : dados.Campos()) {
            campos.append(campo.Nome);
        }
        const QStringList esperados = QString::fromLatin1(amostra.campos).split(u' ');
        ASSERT_EQ(campos.size(), esperados.size()) << campos.join(u' ').toStdString();
        for (int c = 0; c < esperados.size(); ++c) {
            const QString nome = esperados[c].section(u':', 0, 0);
            const TTipoCampo tipo = Tipo(esperados[c].section(u':', 1));
            EXPECT_EQ(campos[c], nome);
            EXPECT_EQ(dados.Campos()[c].Tipo, tipo) << nome.toStdString();
            for (qsizetype r = 0; r < dados.Registros(); ++r) {
                EXPECT_TRUE(Preenchido(tipo, dados.Valor(r, c)))
                    << nome.toStdString() << " of record " << r + 1;
            }
        }
    }
}

TEST(ModeloVazio, LetterSheetOfThreeByTenLabelsWithOneEmptyDataBand) {
    TModeloFr3 modelo;
    QStringList avisos;
    ASSERT_EQ(modelo.Carregar(Ler("etiqueta_3x10_vazia.fr3"),
                              [&](const QString& linha) { avisos.append(linha); }),
              "");
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    ASSERT_EQ(modelo.Paginas().size(), 1);
    const TPaginaFr3& pagina = modelo.Paginas()[0];
    EXPECT_DOUBLE_EQ(pagina.LarguraMm, 215.9);
    EXPECT_DOUBLE_EQ(pagina.AlturaMm, 279.4);
    ASSERT_EQ(pagina.Bandas.size(), 1);
    const TBandaFr3& banda = pagina.Bandas[0];
    EXPECT_EQ(banda.Tipo, TTipoBandaFr3::DadosMestre);
    EXPECT_EQ(banda.DataSetName, "frxDBDataset1");
    EXPECT_TRUE(banda.Objetos.isEmpty());
    EXPECT_EQ(banda.Colunas, 3);
    constexpr double pixelsPorMm = 96 / 25.4;
    EXPECT_NEAR(banda.LarguraColuna / pixelsPorMm, 66.7, 0.001);
    EXPECT_NEAR(banda.Altura / pixelsPorMm, 25.4, 0.001);
    // Three labels and two gaps fill the sheet between its margins, ten rows its height.
    const double largura = pagina.LarguraMm - pagina.MargemEsquerdaMm - pagina.MargemDireitaMm;
    EXPECT_NEAR((3 * banda.LarguraColuna + 2 * banda.EspacoColunas) / pixelsPorMm, largura, 0.001);
    const double altura = pagina.AlturaMm - pagina.MargemTopoMm - pagina.MargemBaseMm;
    EXPECT_NEAR(10 * banda.Altura / pixelsPorMm, altura, 0.001);
}

TEST(TabelaDadosEtiqueta, TextsOfEachFieldType) {
    const struct {
        TTipoCampo tipo;
        QVariant valor;
        const char* texto;
    } casos[] = {
        {TTipoCampo::Moeda, QVariant(qint64(12345000)), "1.234,50"},
        {TTipoCampo::Moeda, QVariant(qint64(0)), "0,00"},
        {TTipoCampo::Moeda, QVariant(), ""},
        {TTipoCampo::Data, QDateTime(QDate(2025, 3, 4), QTime(0, 0)), "04/03/2025"},
        {TTipoCampo::DataHora, QDateTime(DataHoraZero().date(), QTime(9, 5, 7)), "09:05:07"},
        {TTipoCampo::Inteiro, 73514, "73514"},
        {TTipoCampo::Texto, QString::fromUtf8("Certidão"), "Certidão"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(TTabelaDadosEtiqueta::Texto(caso.tipo, caso.valor),
                  QString::fromUtf8(caso.texto));
    }
}

}  // namespace
