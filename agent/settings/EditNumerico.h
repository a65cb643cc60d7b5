#pragma once

#include <QLineEdit>

// An edit that takes only a number: typed keys other than digits (and, for decimals, the decimal
// comma) are dropped, and leaving the edit writes its number back in plain form, "0" when the text
// is no number.
class TEditNumerico : public QLineEdit {
public:
    enum class TTipo { Inteiro, Decimal };

    explicit TEditNumerico(TTipo tipo, QWidget* pai = nullptr);

    // What leaving the edit does: "007" becomes "7", "1,50" becomes "1,5", "" becomes "0".
    void Normalizar();

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;

private:
    TTipo tipo_;
};
