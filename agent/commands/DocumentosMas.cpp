#include "commands/DocumentosMas.h"

namespace {

qsizetype InicioDoNome(const QString& nome) {
    return std::max(nome.lastIndexOf(u'/'), nome.lastIndexOf(u'\\')) + 1;
}

QString NomeSemPasta(const QString& nome) {
    return nome.mid(InicioDoNome(nome));
}

// From the last "." of the file name, lower-cased; empty without one.
QString Extensao(const QString& nome) {
    const qsizetype ponto = nome.lastIndexOf(u'.');
    return ponto >= InicioDoNome(nome) ? nome.mid(ponto).toLower() : QString();
}

bool PdfOuXml(const QString& nome) {
    const QString extensao = Extensao(nome);
    return extensao == u".pdf" || extensao == u".xml";
}

}  // namespace

bool MesmoDocumento(const QString& a, const QString& b) {
    const QString extensaoA = Extensao(a);
    const QString extensaoB = Extensao(b);
    if (!((extensaoA == u".pdf" && extensaoB == u".xml") ||
          (extensaoA == u".xml" && extensaoB == u".pdf"))) {
        return false;
    }
    const qsizetype n = a.indexOf(u'.') + 1;
    if (n < 2) {
        return false;
    }
    return NomeSemPasta(a).left(n).compare(NomeSemPasta(b).left(n), Qt::CaseInsensitive) == 0;
}

void SepararPares(const QStringList& nomes, QList<qsizetype>& pares, QList<qsizetype>& outros) {
    QList<qsizetype> trabalho;
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        trabalho.append(i);
    }
    while (!trabalho.isEmpty()) {
        const qsizetype e = trabalho.takeFirst();
        bool achou = false;
        if (PdfOuXml(nomes[e])) {
            for (qsizetype j = 0; j < trabalho.size(); ++j) {
                if (MesmoDocumento(nomes[trabalho[j]], nomes[e])) {
                    pares.append(e);
                    pares.append(trabalho.takeAt(j));
                    achou = true;
                    break;
                }
            }
        }
        if (!achou) {
            outros.append(e);
        }
    }
}
