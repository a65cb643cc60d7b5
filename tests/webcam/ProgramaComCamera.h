#pragma once

#include "AmbienteGui.h"

// A temporary program folder whose camera list holds the live GStreamer test source.
class ProgramaComCamera : public ProgramaTemporario {
protected:
    void SetUp() override {
        ProgramaTemporario::SetUp();
        qputenv("QUORVEL_TEST_CAMERA", "1");
    }
    void TearDown() override {
        qunsetenv("QUORVEL_TEST_CAMERA");
        ProgramaTemporario::TearDown();
    }
};
