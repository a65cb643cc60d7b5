#include "printing/Porta.h"

#include <gtest/gtest.h>

namespace {

TEST(CaminhoDaPorta, NomesDoWindowsEOutros) {
    const struct {
        const char* nome;
        const char* caminho;
    } casos[] = {
        {"COM1", "/dev/ttyS0"},
        {"com10", "/dev/ttyS9"},
        {"LPT1", "/dev/lp0"},
        {"Lpt2", "/dev/lp1"},
        {"COM0", "COM0"},
        {"COM1:", "COM1:"},
        {"/dev/usb/lp0", "/dev/usb/lp0"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"saida.prn", "saida.prn"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(CaminhoDaPorta(QString::fromLatin1(caso.nome)),
                  QString::fromLatin1(caso.caminho));
    }
}

}  // namespace
