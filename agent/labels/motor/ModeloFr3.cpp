#include "labels/motor/ModeloFr3.h"

#include "labels/LeituraXml.h"
#include "labels/motor/LeitorFr3.h"

#include <sstream>

namespace {

struct TEscritorBytes : pugi::xml_writer {
    QByteArray bytes;
    void write(const void* dados, size_t tamanho) override {
        bytes.append(static_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    }
};

// Declaration, comments and processing instructions are kept so a save writes them back.
constexpr unsigned opcoesLeitura = pugi::parse_default | pugi::parse_declaration |
                                   pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;

// Indentation grows with depth, so a deeply nested file would be saved in a size quadratic in its
// own; beyond what any template needs the tree is written without it.
constexpr int ProfundidadeIndentada = 32;

bool Raso(const pugi::xml_document& documento) {
    struct TMedidor : pugi::xml_tree_walker {
        bool for_each(pugi::xml_node&) override { return depth() <= ProfundidadeIndentada; }
    } medidor;
    pugi::xml_node raiz = documento.root();
    return raiz.traverse(medidor);
}

}  // namespace

QString TModeloFr3::Carregar(QByteArrayView bytes, const TEventoLog& log) {
    Limpar();
    const QByteArray utf8 = XmlEmUtf8(XmlEmBytesAscii(bytes));
    const pugi::xml_parse_result lido = documento_->load_buffer(
        utf8.constData(), static_cast<size_t>(utf8.size()), opcoesLeitura, pugi::encoding_utf8);
    if (!lido) {
        Limpar();
        return PrefixoErro + DescricaoErroXml(utf8, lido);
    }
    // The tree now holds UTF-8, and a save writes it so.
    pugi::xml_attribute codificacao = documento_->first_child().type() == pugi::node_declaration
                                          ? documento_->first_child().attribute("encoding")
                                          : pugi::xml_attribute();
    if (codificacao && QByteArrayView(codificacao.value()).compare("utf-8", Qt::CaseInsensitive)) {
        codificacao.set_value("utf-8");
    }
    const QString erro = Reler(log);
    if (!erro.isEmpty()) {
        Limpar();
    }
    return erro;
}

QString TModeloFr3::Reler(const TEventoLog& log) {
    QString erro;
    paginas_ = LeitorFr3::LerRelatorio(*documento_, log, erro);
    return erro.isEmpty() ? QString() : PrefixoErro + erro;
}

void TModeloFr3::Limpar() {
    documento_->reset();
    paginas_.clear();
}

QByteArray TModeloFr3::Salvar() const {
    TEscritorBytes escritor;
    const unsigned formato = Raso(*documento_) ? pugi::format_default : pugi::format_raw;
    documento_->save(escritor, "  ", formato | pugi::format_no_declaration);
    return escritor.bytes;
}
