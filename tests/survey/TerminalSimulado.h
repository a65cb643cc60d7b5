#pragma once

#include "LinkFixture.h"

#include <string>

// velquist-sim terminals for the survey device: they connect once the agent's link listens,
// which happens only when the device activates.
class TerminalSimulado : public SimTest {
protected:
    // Connects terminal id from 127.0.0.<host>, retrying while the link does not listen yet,
    // and waits until the library has identified it.
    bool Conectar(const std::string& id, int host);
    // Waits until the link has dropped the terminal (a link restart) and connects it again.
    bool Reconectar(const std::string& id, int host);
    // The InfoString packet (73) that an attendance text makes: value 0, eight zeros, the text's
    // first 50 bytes padded with zeros.
    static std::string PacoteInfo(const std::string& informacao);
};
