/*
 * Keeps whole copies of the document on an undo and a redo stack and numbers every state, so
 * Modificado compares the current number with the saved one. Registrar is called with the copy
 * from before an edit. Desfazer and Refazer swap the current copy for the one on top of a stack.
 * After each push, Limitar trims the oldest steps to the step and byte bounds.
 */
#include "labels/editor/HistoricoEdicao.h"

void THistoricoEdicao::Limpar() {
    desfazer_.clear();
    refazer_.clear();
    bytes_ = 0;
    // A fresh number, never used before, marks the new document as both current and saved.
    estado_ = salvo_ = proximo_++;
}

void THistoricoEdicao::Registrar(QByteArray antes) {
    while (!refazer_.empty()) {
        Descartar(refazer_);
    }
    // The copy from before the edit keeps the number of the state it was, so undoing returns to
    // that number.
    Empilhar(desfazer_, {std::move(antes), estado_});
    estado_ = proximo_++;
    Limitar(desfazer_);
}

std::optional<QByteArray> THistoricoEdicao::Desfazer(QByteArray atual) {
    return Trocar(desfazer_, refazer_, std::move(atual));
}

std::optional<QByteArray> THistoricoEdicao::Refazer(QByteArray atual) {
    return Trocar(refazer_, desfazer_, std::move(atual));
}

// The current copy goes onto the other stack under the current number. The state then takes the
// popped step's number, so undoing back to the saved state clears Modificado.
std::optional<QByteArray> THistoricoEdicao::Trocar(TPilha& de, TPilha& para, QByteArray atual) {
    if (de.empty()) {
        return std::nullopt;
    }
    TPasso destino = std::move(de.back());
    de.pop_back();
    bytes_ -= destino.Bytes.size();
    Empilhar(para, {std::move(atual), estado_});
    estado_ = destino.Estado;
    Limitar(para);
    return std::move(destino.Bytes);
}

void THistoricoEdicao::Empilhar(TPilha& pilha, TPasso passo) {
    bytes_ += passo.Bytes.size();
    pilha.push_back(std::move(passo));
}

void THistoricoEdicao::Limitar(const TPilha& pilha) {
    // Only the undo stack is bounded in steps.
    while (desfazer_.size() > PassosMaximos) {
        Descartar(desfazer_);
    }
    // The oldest undo steps are the farthest from now, then the farthest redo steps.
    const size_t guardarDesfazer = &pilha == &desfazer_ ? 1 : 0;
    while (bytes_ > BytesMaximos) {
        if (desfazer_.size() > guardarDesfazer) {
            Descartar(desfazer_);
        } else if (refazer_.size() > 1 - guardarDesfazer) {
            Descartar(refazer_);
        } else {
            // Stops when only the protected step is left, even if it alone exceeds BytesMaximos.
            break;
        }
    }
}

// The front is the oldest step; its bytes are taken off the running total.
void THistoricoEdicao::Descartar(TPilha& pilha) {
    bytes_ -= pilha.front().Bytes.size();
    pilha.pop_front();
}
