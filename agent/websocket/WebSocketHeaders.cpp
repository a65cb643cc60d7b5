#include "WebSocketHeaders.h"

#include <algorithm>

namespace {
QByteArrayView NameOf(QByteArrayView line) {
    const qsizetype igual = line.indexOf('=');
    return igual < 0 ? line : line.first(igual);
}
}  // namespace

void TWebSocketHeaders::Add(QByteArrayView name, QByteArrayView value) {
    QByteArray linha;
    linha.reserve(name.size() + 1 + value.size());
    linha.append(name).append('=').append(value);
    Linhas.append(std::move(linha));
}

const QByteArray* TWebSocketHeaders::Find(QByteArrayView name) const {
    for (const QByteArray& linha : Linhas) {
        const QByteArrayView nome = NameOf(linha);
        if (nome.size() == name.size() && nome.compare(name, Qt::CaseInsensitive) == 0) {
            return &linha;
        }
    }
    return nullptr;
}

QByteArray TWebSocketHeaders::Value(QByteArrayView name) const {
    const QByteArray* linha = Find(name);
    return linha ? linha->mid(name.size() + 1) : QByteArray();
}

bool TWebSocketHeaders::Contains(QByteArrayView name) const {
    return Find(name) != nullptr;
}

TWebSocketHeaders TWebSocketHeaders::Sorted() const {
    TWebSocketHeaders ordenada;
    ordenada.Linhas = Linhas;
    auto menor = [](const QByteArray& a, const QByteArray& b) {
        const int nomes = NameOf(a).compare(NameOf(b), Qt::CaseInsensitive);
        return nomes != 0 ? nomes < 0 : QByteArrayView(a).compare(b, Qt::CaseInsensitive) < 0;
    };
    std::stable_sort(ordenada.Linhas.begin(), ordenada.Linhas.end(), menor);
    auto iguais = [](const QByteArray& a, const QByteArray& b) {
        return a.size() == b.size() && QByteArrayView(a).compare(b, Qt::CaseInsensitive) == 0;
    };
    ordenada.Linhas.erase(std::unique(ordenada.Linhas.begin(), ordenada.Linhas.end(), iguais),
                          ordenada.Linhas.end());
    return ordenada;
}

QString TWebSocketHeaders::Text() const {
    QByteArray texto;
    for (const QByteArray& linha : Linhas) {
        texto.append(linha).append("\r\n");
    }
    return QString::fromUtf8(texto);
}
