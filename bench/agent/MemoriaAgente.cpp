// A 32 MiB command message through the real agent over a real socket: how much the agent's peak
// memory grows above its idle size, and how long the reply takes.
#include "ClienteWebSocket.h"
#include "ProcessoAgente.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

int main() {
    constexpr size_t tamanho = 32u << 20;
    TProcessoAgente agente;
    const std::unique_ptr<TClienteWebSocket> conectado = agente.IniciarComCliente();
    if (!conectado) {
        return 1;
    }
    TClienteWebSocket& cliente = *conectado;
    const long long ociosoKib = agente.PicoDeMemoriaKib();

    const std::string mensagem = "MEDIR|" + std::string(tamanho - 6, 'a');
    const auto inicio = std::chrono::steady_clock::now();
    cliente.EnviarTexto(mensagem);
    const auto resposta = cliente.Receber(60000);
    const double segundos =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    const long long picoKib = agente.PicoDeMemoriaKib();
    if (!resposta) {
        std::fprintf(stderr, "no reply\n");
        return 1;
    }
    const double crescimento = static_cast<double>(picoKib - ociosoKib) * 1024.0;
    std::printf("message: %zu MiB, reply after %.3f s\n", tamanho >> 20, segundos);
    std::printf("agent peak memory: idle %.1f MiB, growth %.1f MiB = %.2f x the message\n",
                ociosoKib / 1024.0, crescimento / (1 << 20), crescimento / tamanho);
    return 0;
}
