#pragma once

#include "labels/DadosEtiqueta.h"
#include "labels/motor/FonteDadosFr3.h"
#include "labels/motor/LayoutFr3.h"
#include "labels/motor/ModeloFr3.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>

// The label report: one template, the data bound to it, and the pages prepared from both. Used on
// the main thread.
class TRelatorioEtiquetas {
public:
    // Receives one line per unknown class or attribute of a template and per object that could
    // not be drawn.
    void DefinirLog(TEventoLog log) { log_ = std::move(log); }

    // Forgets the template, the data and the prepared pages.
    void Limpar();
    // "" or "Erro carregando layout: " + the reason.
    QString CarregarModelo(QByteArrayView bytes);
    // For the job reader, which names a template failure itself: "" or the reason alone.
    QString CarregarModeloDoTrabalho(QByteArrayView bytes);
    // Binds a job's data set under the name the templates give it. The data stays owned by the
    // caller and must outlive the printing.
    void VincularDados(const TDadosEtiqueta& dados,
                       const QString& nome = QStringLiteral("frxDBDataset1"));
    // Any other source of values (tests, the editor's preview).
    void VincularDados(const TFonteDadosFr3* dados);
    // Lays out the pages again, discarding earlier ones: "" or the reason it stopped.
    QString Preparar();

    int PaginasModelo() const { return static_cast<int>(modelo_.Paginas().size()); }
    int PaginasPreparadas() const { return static_cast<int>(preparadas_.size()); }
    // Paper size of a prepared page (0-based).
    QSizeF TamanhoPaginaMm(int pagina) const;

    // Draws a prepared page on a painter open on a device at the device's resolution; the
    // caller has set the device's page size (see TamanhoPaginaMm).
    void DesenharPagina(int pagina, QPainter& pintor) const;
    // A prepared page as an image at dpi dots per inch, white background.
    QImage Imagem(int pagina, int dpi) const;
    // Every prepared page into one PDF file: "" or the reason.
    QString GravarPdf(const QString& arquivo) const;

    const TModeloFr3& Modelo() const { return modelo_; }
    TModeloFr3& Modelo() { return modelo_; }

private:
    TModeloFr3 modelo_;
    const TFonteDadosFr3* dados_ = nullptr;
    std::unique_ptr<TFonteDadosFr3> fonteEtiquetas_;  // the bound job's, when it is one
    QList<TPaginaPreparada> preparadas_;
    TEventoLog log_;
};
