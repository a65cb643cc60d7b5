#pragma once

#include <QStringList>

// The descriptions of the terminal status codes (1 to 32) and of the link library's result codes
// (101 to 116), each beginning with its code and "-".
QStringList ListaErrosVelquist();
