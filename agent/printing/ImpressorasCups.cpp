#include "printing/Impressoras.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>

#include <cups/cups.h>
#include <stdexcept>
#include <string>

namespace {

// The user's destinations as libcups reads them (server queues plus lpoptions).
class TDestinos {
public:
    TDestinos() { quantidade = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos); }
    TDestinos(const TDestinos&) = delete;
    TDestinos& operator=(const TDestinos&) = delete;
    ~TDestinos() { cupsFreeDests(quantidade, destinos); }

    // An empty list is no error; a server that cannot be asked is.
    void ConferirErro() const {
        const ipp_status_t status = cupsLastError();
        if (quantidade == 0 && status > IPP_STATUS_OK_EVENTS_COMPLETE &&
            status != IPP_STATUS_ERROR_NOT_FOUND) {
            throw std::runtime_error(std::string("Serviço de impressão indisponível: ") +
                                     cupsLastErrorString());
        }
    }

    int quantidade = 0;
    cups_dest_t* destinos = nullptr;
};

class TDocumentoQt : public IDocumento {
public:
    TDocumentoQt(const QString& impressora, const QString& titulo, const QString& fonte)
        : impressora(QPrinter::HighResolution) {
        this->impressora.setPrinterName(impressora);
        if (!this->impressora.isValid()) {
            throw std::runtime_error(QStringLiteral("A impressora %1 não está disponível")
                                         .arg(impressora)
                                         .toStdString());
        }
        this->impressora.setDocName(titulo);
        if (!pintor.begin(&this->impressora)) {
            throw std::runtime_error(
                QStringLiteral("Não foi possível iniciar o documento na impressora %1")
                    .arg(impressora)
                    .toStdString());
        }
        // The size a new canvas font has.
        pintor.setFont(QFont(fonte, 8));
    }

    ~TDocumentoQt() override {
        if (pintor.isActive()) {
            impressora.abort();
            pintor.end();
        }
    }

    int AlturaLinha() override { return pintor.fontMetrics().height(); }

    int AlturaPagina() override { return impressora.height(); }

    void Desenhar(int x, int y, const QString& linha) override {
        pintor.drawText(x, y + pintor.fontMetrics().ascent(), linha);
    }

    void NovaPagina() override {
        if (!impressora.newPage()) {
            throw std::runtime_error("Não foi possível começar uma nova página");
        }
    }

    void Finalizar() override {
        if (!pintor.end()) {
            throw std::runtime_error("Não foi possível enviar o documento para a impressora");
        }
    }

private:
    QPrinter impressora;
    QPainter pintor;
};

class TImpressorasCups : public IImpressoras {
public:
    QStringList Listar() override {
        const TDestinos destinos;
        destinos.ConferirErro();
        QStringList nomes;
        for (int i = 0; i < destinos.quantidade; ++i) {
            if (destinos.destinos[i].instance == nullptr) {
                nomes.append(QString::fromUtf8(destinos.destinos[i].name));
            }
        }
        return nomes;
    }

    QString Padrao() override {
        const TDestinos destinos;
        const cups_dest_t* padrao =
            cupsGetDest(nullptr, nullptr, destinos.quantidade, destinos.destinos);
        return padrao != nullptr ? QString::fromUtf8(padrao->name) : QString();
    }

    void DefinirPadrao(const QString& nome) override {
        const TDestinos destinos;
        destinos.ConferirErro();
        const QByteArray nomeUtf8 = nome.toUtf8();
        if (cupsGetDest(nomeUtf8.constData(), nullptr, destinos.quantidade, destinos.destinos) ==
            nullptr) {
            throw std::runtime_error(
                QStringLiteral("A impressora %1 não está instalada").arg(nome).toStdString());
        }
        cupsSetDefaultDest(nomeUtf8.constData(), nullptr, destinos.quantidade, destinos.destinos);
        if (cupsSetDests2(CUPS_HTTP_DEFAULT, destinos.quantidade, destinos.destinos) != 0) {
            throw std::runtime_error(std::string("Serviço de impressão indisponível: ") +
                                     cupsLastErrorString());
        }
    }

    std::unique_ptr<IDocumento> AbrirDocumento(const QString& impressora, const QString& titulo,
                                               const QString& fonte) override {
        return std::make_unique<TDocumentoQt>(impressora, titulo, fonte);
    }
};

}  // namespace

std::unique_ptr<IImpressoras> CriarImpressorasCups() {
    return std::make_unique<TImpressorasCups>();
}
