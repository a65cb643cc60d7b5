#pragma once

#include <QString>

// Marks the keypad results of a folder for resending: every "*.processado" file becomes
// "*.csv" again. Returns how many files matched, whether their rename succeeded or not.
int MarcarReenvio(const QString& pasta);
