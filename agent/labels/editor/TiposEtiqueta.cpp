#include "labels/editor/TiposEtiqueta.h"

#include "base/FuncoesConversao.h"

const QStringList& TiposDeEtiqueta() {
    static const QStringList tipos = {
        QStringLiteral("Reconhecimento"),
        QStringLiteral("Selo de rec. autêntico"),
        QStringLiteral("Autenticação"),
        QStringLiteral("Abertura de firmas"),
        QStringLiteral("Materialização de documentos"),
        QStringLiteral("Certidão"),
        QStringLiteral("Apostilamento Haia"),
        QStringLiteral("Atos - Capa processo"),
        QStringLiteral("Atos - Notificação"),
        QStringLiteral("Etiqueta Ressalva Rec"),
        QStringLiteral("Termo presença"),
        QStringLiteral("Comunicado Detran"),
    };
    return tipos;
}

QString ArquivoDeExemplo(const QString& tipo) {
    if (tipo == u"Atos - Capa processo") {
        return QStringLiteral("ato.xml");
    }
    if (tipo == QStringLiteral("Atos - Notificação")) {
        return QStringLiteral("notificacao_ato.xml");
    }
    QString nome = RemoverAcentos(tipo);
    nome.remove(u' ');
    nome.remove(u'.');
    return nome + QStringLiteral(".xml");
}
