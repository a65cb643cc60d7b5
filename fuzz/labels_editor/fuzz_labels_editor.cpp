#include "../AplicativoGraficoFuzz.h"
#include "labels/editor/DocumentoEditor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Any bytes as a template: it opens or says why, and what opens takes a few edits that leave a
// template that opens again, and are then all undone and redone, back to exactly the saved bytes
// each way.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TDocumentoEditor documento;
    const QString erro = documento.Abrir(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!erro.isEmpty()) {
        if (!erro.startsWith(TModeloFr3::PrefixoErro)) {
            std::abort();
        }
        return 0;
    }
    const QByteArray aberto = documento.Salvar();
    QString objeto;
    for (const TPaginaFr3& pagina : documento.Modelo().Paginas()) {
        for (const TBandaFr3& banda : pagina.Bandas) {
            if (objeto.isEmpty() && !banda.Objetos.isEmpty()) {
                objeto = banda.Objetos[0].Nome;
            }
        }
    }
    const bool temBanda = !documento.Modelo().Paginas()[0].Bandas.isEmpty();
    const QString novo = temBanda
                             ? documento.AdicionarCampo(TTipoObjetoFr3::Memo, "campo", 0, 0, {3, 3})
                             : QString();
    if (temBanda && novo.isEmpty()) {
        std::abort();
    }
    documento.Mover(objeto, {2.5, -1});
    documento.DefinirArea(objeto, {1, 1, 30, 8});
    documento.DefinirAtributos(objeto, {{"Font.Name", "Courier New"}, {"Text", "<&\"x\">"}});
    // The root's attribute values, which may be any text, tried as names and values.
    int tentativas = 0;
    for (const pugi::xml_attribute a :
         documento.Modelo().Documento().document_element().attributes()) {
        if (++tentativas > 3) {
            break;
        }
        const QString texto = QString::fromUtf8(a.value());
        documento.DefinirAtributo(objeto, texto, texto);
        documento.DefinirAtributo(objeto, QStringLiteral("Name"), texto);
    }
    documento.Remover(novo);
    const QByteArray editado = documento.Salvar();
    // Whatever the edits wrote is a template again.
    TDocumentoEditor relido;
    if (!relido.Abrir(editado).isEmpty()) {
        std::abort();
    }
    while (documento.Desfazer()) {
    }
    if (documento.Salvar() != aberto || documento.Modificado()) {
        std::abort();
    }
    while (documento.Refazer()) {
    }
    if (documento.Salvar() != editado) {
        std::abort();
    }
    return 0;
}
