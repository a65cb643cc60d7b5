#pragma once

#include "labels/DadosEtiqueta.h"
#include "labels/motor/RelatorioEtiquetas.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

class QLabel;
class TDocumentoEditor;

// The first page of the template over the sample, drawn by the label engine as it prints (of a
// sheet of labels, its first label). Edits
// ask for a new picture with Agendar; several asks in a row give one drawing.
class TPreviaEtiqueta : public QWidget {
    Q_OBJECT
public:
    static constexpr int AtrasoMs = 150;

    TPreviaEtiqueta(const TDocumentoEditor& documento, const TDadosEtiqueta& amostra,
                    QWidget* parent = nullptr);

    void Agendar();
    // Draws now.
    void Atualizar();

    // What shows: the picture (null when there is none) and the engine's reason for it.
    const QImage& Imagem() const { return imagem_; }
    QString Erro() const;
    bool Pendente() const { return timer_.isActive(); }

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    QImage Desenhar() const;
    void Mostrar();

    const TDocumentoEditor& documento_;
    const TDadosEtiqueta& amostra_;
    TRelatorioEtiquetas relatorio_;
    QImage imagem_;
    QTimer timer_;
    QLabel* lblImagem_;
    QLabel* lblErro_;
};
