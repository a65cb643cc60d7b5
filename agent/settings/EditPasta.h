#pragma once

#include <QWidget>

class QLineEdit;

// A folder edit: free text with a button that picks a folder. The text may be a drive path of
// old settings ("C:\..."); the picker opens where that path resolves.
class TEditPasta : public QWidget {
public:
    explicit TEditPasta(QWidget* pai = nullptr);

    QLineEdit& Edit() { return *edit_; }
    QString text() const;
    void setText(const QString& texto);

private:
    void EscolherPasta();

    QLineEdit* edit_;
};
