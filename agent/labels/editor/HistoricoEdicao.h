#pragma once

#include <QByteArray>
#include <deque>
#include <optional>

// Undo and redo of a template as whole saved copies, bounded in steps and bytes: the oldest steps
// go first, so a template with a big picture keeps fewer of them, never fewer than the last one.
class THistoricoEdicao {
public:
    static constexpr int PassosMaximos = 100;
    static constexpr qint64 BytesMaximos = 64 * 1024 * 1024;

    // A new document: nothing to undo or redo, and it counts as saved.
    void Limpar();
    // The document as it was before an edit; the steps that could be redone are dropped.
    void Registrar(QByteArray antes);
    bool PodeDesfazer() const { return !desfazer_.empty(); }
    bool PodeRefazer() const { return !refazer_.empty(); }
    // Takes the document as it is and gives the one to go back (or forward) to.
    std::optional<QByteArray> Desfazer(QByteArray atual);
    std::optional<QByteArray> Refazer(QByteArray atual);

    bool Modificado() const { return estado_ != salvo_; }
    void MarcarSalvo() { salvo_ = estado_; }
    // Held by both stacks together.
    qint64 Bytes() const { return bytes_; }

private:
    struct TPasso {
        QByteArray Bytes;
        quint64 Estado = 0;
    };
    using TPilha = std::deque<TPasso>;
    std::optional<QByteArray> Trocar(TPilha& de, TPilha& para, QByteArray atual);
    void Empilhar(TPilha& pilha, TPasso passo);
    // Drops the oldest steps beyond the bounds, keeping the one just stacked on pilha.
    void Limitar(const TPilha& pilha);
    void Descartar(TPilha& pilha);

    TPilha desfazer_, refazer_;  // the next step to take is at the back
    qint64 bytes_ = 0;
    // Every state of the document gets its own number, so a return to the saved one is seen.
    quint64 estado_ = 0, proximo_ = 1, salvo_ = 0;
};
