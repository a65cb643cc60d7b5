#include "printing/Impressoras.h"

#include "printing/ImpressoraAplicativo.h"

namespace {

IImpressoras* instalada = nullptr;

}  // namespace

IImpressoras& Impressoras() {
    if (instalada != nullptr) {
        return *instalada;
    }
    static const std::unique_ptr<IImpressoras> cups = CriarImpressorasCups();
    return *cups;
}

void DefinirImpressoras(IImpressoras* impressoras) {
    ImpressoraAplicativo::Reiniciar();
    instalada = impressoras;
}
