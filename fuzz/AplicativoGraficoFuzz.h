#pragma once

// For targets that draw: an offscreen Qt application for the whole run. Include in one file of
// the target only, as it defines libFuzzer's and LeakSanitizer's hooks.
#include <QGuiApplication>

// Qt's font database lives until exit and fontconfig's caches with it; they are no leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libfreetype\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}
