#include "TerminalSimulado.h"

bool TerminalSimulado::Conectar(const std::string& id, int host) {
    const std::string comando = "connect " + id + " 127.0.0." + std::to_string(host) + " VQ" + id;
    const auto limite = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < limite) {
        sim_.Command(comando);
        // A refused connection (the link does not listen yet) reports its close; try again.
        while (std::chrono::steady_clock::now() < limite) {
            if (!sim_.Poll("identified " + id, 20ms).empty()) {
                return true;
            }
            if (!sim_.Poll("closed " + id, 0ms).empty()) {
                break;
            }
        }
        std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << id << " never joined the link";
    return false;
}

bool TerminalSimulado::Reconectar(const std::string& id, int host) {
    return !sim_.WaitFor("closed " + id).empty() && Conectar(id, host);
}

std::string TerminalSimulado::PacoteInfo(const std::string& informacao) {
    Bytes payload(9, 0);
    const Bytes texto = Text(informacao.substr(0, 50), 50);
    payload.insert(payload.end(), texto.begin(), texto.end());
    return PacketHex(73, payload);
}
