#include "AplicativoQt.h"
#include "labels/editor/DocumentoEditor.h"

#include <gtest/gtest.h>
#include <QDirIterator>
#include <QFile>

namespace {

// Every template kept in the tree: the engine's fixtures, the commands' and the shipped ones.
QStringList Modelos() {
    QStringList arquivos;
    for (const char* pasta :
         {"/tests/labels/modelos", "/tests/labelcmds/modelos", "/agent/labels/editor/dados"}) {
        QDirIterator arquivo(QStringLiteral(QUORVEL_SOURCE_DIR) + QLatin1String(pasta),
                             {QStringLiteral("*.fr3")}, QDir::Files, QDirIterator::Subdirectories);
        while (arquivo.hasNext()) {
            arquivos.append(arquivo.next());
        }
    }
    arquivos.sort();
    return arquivos;
}

// The parsed tree as lines: each node's depth, kind, name and value, and its attributes by name;
// attribute order, indentation and number spelling aside.
void Linhas(pugi::xml_node no, int nivel, QStringList& linhas) {
    QStringList atributos;
    for (const pugi::xml_attribute a : no.attributes()) {
        atributos.append(QString::fromUtf8(a.name()) + u'=' + QString::fromUtf8(a.value()));
    }
    atributos.sort();
    linhas.append(QStringLiteral("%1 %2 %3|%4 %5")
                      .arg(nivel)
                      .arg(int(no.type()))
                      .arg(QString::fromUtf8(no.name()), QString::fromUtf8(no.value()),
                           atributos.join(u' ')));
    for (const pugi::xml_node filho : no.children()) {
        Linhas(filho, nivel + 1, linhas);
    }
}

QStringList Arvore(const QByteArray& bytes) {
    pugi::xml_document documento;
    const auto lido =
        documento.load_buffer(bytes.constData(), bytes.size(),
                              pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                  pugi::parse_pi | pugi::parse_doctype);
    EXPECT_TRUE(lido) << lido.description();
    QStringList linhas;
    Linhas(documento, 0, linhas);
    return linhas;
}

TEST(IdaEVoltaTest, ModelosDaArvoreVoltamInteirosSemEdicaoEAposDesfazer) {
    GarantirAplicativoQt();
    const QStringList modelos = Modelos();
    ASSERT_GE(modelos.size(), 6);
    for (const QString& caminho : modelos) {
        SCOPED_TRACE(caminho.toStdString());
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        const QByteArray original = arquivo.readAll();
        const QStringList esperada = Arvore(original);
        TDocumentoEditor documento;
        ASSERT_EQ(documento.Abrir(original), "");
        EXPECT_EQ(Arvore(documento.Salvar()), esperada);

        // A new object, a moved one and a changed attribute, each taken back.
        const QList<TPaginaFr3>& paginas = documento.Modelo().Paginas();
        ASSERT_FALSE(paginas.isEmpty());
        QString objeto;
        for (int banda = 0; banda < paginas[0].Bandas.size() && objeto.isEmpty(); ++banda) {
            if (!paginas[0].Bandas[banda].Objetos.isEmpty()) {
                objeto = paginas[0].Bandas[banda].Objetos[0].Nome;
            }
        }
        if (!paginas[0].Bandas.isEmpty()) {
            EXPECT_FALSE(documento.Adicionar(TTipoObjetoFr3::Memo, 0, 0, {1, 1, 10, 5}).isEmpty());
        }
        if (!objeto.isEmpty()) {
            EXPECT_TRUE(documento.Mover(objeto, {1, 1}) && documento.Mover(objeto, {-2, -2}));
            EXPECT_TRUE(documento.DefinirAtributo(objeto, "Font.Name", "Courier New"));
        }
        ASSERT_TRUE(documento.Modificado());
        EXPECT_NE(Arvore(documento.Salvar()), esperada);
        while (documento.Desfazer()) {
        }
        EXPECT_FALSE(documento.Modificado());
        EXPECT_EQ(Arvore(documento.Salvar()), esperada);
    }
}

TEST(IdaEVoltaTest, ModeloRecusadoDeixaODocumentoComoEstava) {
    GarantirAplicativoQt();
    TDocumentoEditor documento;
    documento.Novo(60, 30);
    ASSERT_FALSE(documento.Adicionar(TTipoObjetoFr3::Memo, 0, 0, {1, 1, 10, 5}).isEmpty());
    const QByteArray antes = documento.Salvar();
    for (const QByteArray& bytes : {QByteArray(), QByteArray("<TfrxReport>"),
                                    QByteArray("<TfrxReport/>"), QByteArray("<Relatorio/>")}) {
        EXPECT_TRUE(documento.Abrir(bytes).startsWith(TModeloFr3::PrefixoErro));
        EXPECT_EQ(documento.Salvar(), antes);
        EXPECT_TRUE(documento.PodeDesfazer());
    }
}

}  // namespace
