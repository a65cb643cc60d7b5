#pragma once

#include <QString>
#include <QStringList>

struct zip;

// An archive opened for reading. Opening checks every entry first: an entry that could land
// outside the folder it is extracted into (a ".." step, an absolute or drive path, a link) makes
// the whole archive refused before anything is written. All errors are std::runtime_error with
// a UTF-8 message.
class TArquivoZip {
public:
    explicit TArquivoZip(const QString& caminho);
    ~TArquivoZip();
    TArquivoZip(const TArquivoZip&) = delete;
    TArquivoZip& operator=(const TArquivoZip&) = delete;

    // The entry names in archive order, as stored ("\" read as a folder separator).
    const QStringList& Entradas() const { return entradas; }

    // Writes entry indice below pasta, creating the folders it names. A file is written under a
    // temporary name and renamed when complete, so a failure never leaves a partial file and an
    // existing file of the same name is replaced whole.
    void Extrair(qsizetype indice, const QString& pasta) const;

private:
    zip* arquivo = nullptr;
    QStringList entradas;
};

// Whether an entry name stays inside the folder it is extracted into.
bool EntradaSegura(const QString& nome);

// Packs the files under their bare names (no folders) into a new archive at caminho, replacing
// it. With no file at all no archive is written.
void CriarArquivoZip(const QString& caminho, const QStringList& arquivos);
