#include "AmbienteGui.h"
#include "settings/EditNumerico.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFocusEvent>
#include <QTest>

namespace {

using TTipo = TEditNumerico::TTipo;

void Sair(TEditNumerico& edit) {
    QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &saida);
}

TEST(EditNumerico, TypedKeysAreFilteredAndLeavingWritesThePlainNumber) {
    GarantirAplicativoGui();
    const struct {
        TTipo tipo;
        const char* teclas;
        const char* digitado;
        const char* aoSair;
    } casos[] = {
        {TTipo::Decimal, "a1.5", "1,5", "1,5"}, {TTipo::Decimal, "2,50", "2,50", "2,5"},
        {TTipo::Decimal, "-3x", "3", "3"},      {TTipo::Decimal, ",", ",", "0"},
        {TTipo::Decimal, "", "", "0"},          {TTipo::Decimal, "1..2", "1,,2", "0"},
        {TTipo::Inteiro, "007", "007", "7"},    {TTipo::Inteiro, "3a0.0", "300", "300"},
        {TTipo::Inteiro, "", "", "0"},          {TTipo::Inteiro, "99999999999", "99999999999", "0"},
    };
    for (const auto& caso : casos) {
        TEditNumerico edit(caso.tipo);
        QTest::keyClicks(&edit, caso.teclas);
        EXPECT_EQ(edit.text(), caso.digitado) << caso.teclas;
        Sair(edit);
        EXPECT_EQ(edit.text(), caso.aoSair) << caso.teclas;
    }
}

TEST(EditNumerico, BackspaceAndNavigationStillWork) {
    GarantirAplicativoGui();
    TEditNumerico edit(TTipo::Decimal);
    QTest::keyClicks(&edit, "12,5");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClicks(&edit, "9");
    EXPECT_EQ(edit.text(), "912,");
}

}  // namespace
