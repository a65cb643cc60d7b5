#!/usr/bin/env python3
"""Soak test of the real agent over loopback, bounded in count and time.

1. Connections opened and closed one after another.
2. Clients at once, each sending its commands in turn, with 32 MiB messages mixed in; every
   command names its client and number, so its reply ("Comando <name> nao reconhecido.") shows
   that it came back once, in order, on its own connection.
3. Clients that ask for a large reply (ZIPFILES of a folder) and vanish while it is sent.

Afterwards the agent still answers, its descriptors are back to their idle count, its resident
memory is at most idle + 64 MiB, and the message log holds every message and every reply once.
Prints its figures and "N passed, N failed".
"""
import argparse
import base64
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from esperas import esperar_porta, porta_livre  # noqa: E402

MIB = 1024 * 1024


class Cliente:
    def __init__(self, porta, limite=120):
        self.s = socket.create_connection(("127.0.0.1", porta), timeout=limite)
        chave = base64.b64encode(os.urandom(16)).decode()
        self.s.sendall((f"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                        f"Connection: Upgrade\r\nSec-WebSocket-Key: {chave}\r\n"
                        "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        cabecalho = b""
        while b"\r\n\r\n" not in cabecalho:
            parte = self.s.recv(4096)
            if not parte:
                raise ConnectionError("handshake refused")
            cabecalho += parte
        if not cabecalho.startswith(b"HTTP/1.1 101"):
            raise ConnectionError(cabecalho[:80])
        self.resto = cabecalho.split(b"\r\n\r\n", 1)[1]
        boas_vindas = self.receber()
        if boas_vindas != b"OK":
            raise ConnectionError(b"welcome " + boas_vindas[:80])

    def _ler(self, n):
        partes = [self.resto[:n]]
        self.resto = self.resto[n:]
        falta = n - len(partes[0])
        while falta:
            parte = self.s.recv(min(falta, 4 * MIB))
            if not parte:
                raise ConnectionError("connection closed")
            partes.append(parte)
            falta -= len(parte)
        return b"".join(partes)

    def receber(self):
        b0, b1 = self._ler(2)
        tamanho = b1 & 0x7F
        if tamanho == 126:
            tamanho = struct.unpack(">H", self._ler(2))[0]
        elif tamanho == 127:
            tamanho = struct.unpack(">Q", self._ler(8))[0]
        return self._ler(tamanho)

    def enviar(self, dados):
        # Mask 0: the masked payload equals the payload, so a 32 MiB message is not copied per byte.
        if len(dados) < 126:
            cabecalho = bytes([0x81, 0x80 | len(dados)])
        elif len(dados) < 65536:
            cabecalho = bytes([0x81, 0x80 | 126]) + struct.pack(">H", len(dados))
        else:
            cabecalho = bytes([0x81, 0x80 | 127]) + struct.pack(">Q", len(dados))
        self.s.sendall(cabecalho + b"\0\0\0\0")
        self.s.sendall(dados)

    def sumir(self):
        # An abrupt reset, as a tab that crashes.
        self.s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.s.close()

    def fechar(self):
        self.s.close()


def memoria_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for linha in f:
            if linha.startswith("VmRSS:"):
                return int(linha.split()[1])
    return 0


def descritores(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def esperar_descritores(pid, alvo, limite):
    fim = time.monotonic() + limite
    while time.monotonic() < fim and descritores(pid) > alvo:
        time.sleep(0.1)
    return descritores(pid)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("pasta_programa")
    p.add_argument("--conexoes", type=int, default=1000)
    p.add_argument("--comandos", type=int, default=10000)
    p.add_argument("--clientes", type=int, default=20)
    p.add_argument("--grandes", type=int, default=20, help="32 MiB messages among the commands")
    p.add_argument("--somem", type=int, default=10, help="clients that vanish mid-reply")
    a = p.parse_args()

    pasta = tempfile.mkdtemp(prefix="quorvel-soak-")
    for nome in ("Quorvel", "libDLL_Velquist.so"):
        shutil.copy2(os.path.join(a.pasta_programa, nome), pasta)
    grande_pasta = os.path.join(pasta, "grande")
    os.mkdir(grande_pasta)
    with open(os.path.join(grande_pasta, "dados.bin"), "wb") as f:
        f.write(os.urandom(8 * MIB))
    porta = porta_livre()
    with open(os.path.join(pasta, "srn.ini"), "wb") as f:
        f.write(f"[Service]\r\nPorta={porta}\r\nLog=1\r\n".encode())
    ambiente = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    ambiente["QT_QPA_PLATFORM"] = "offscreen"
    agente = subprocess.Popen([os.path.join(pasta, "Quorvel")], cwd=pasta, env=ambiente,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    falhas = []
    figuras = {}
    enviados = 0
    try:
        if not esperar_porta(porta, 30):
            print("FAILED: the agent did not start")
            return 1
        Cliente(porta).fechar()
        time.sleep(1)
        fds_ocioso = esperar_descritores(agente.pid, 0, 0)
        rss_ocioso = memoria_kib(agente.pid)

        inicio = time.monotonic()
        for _ in range(a.conexoes):
            Cliente(porta).fechar()
        figuras["connections opened and closed per second"] = a.conexoes / (time.monotonic() - inicio)

        erros = []
        pico = [0]
        por_cliente = a.comandos // a.clientes
        grandes_por_cliente = a.grandes // a.clientes if a.clientes else 0
        carga = b"x" * (32 * MIB)

        def cliente(i):
            try:
                c = Cliente(porta)
                passo = max(1, por_cliente // (grandes_por_cliente + 1))
                grandes = 0
                for n in range(por_cliente):
                    nome = f"SOAK_C{i}_N{n}"
                    if grandes < grandes_por_cliente and n % passo == passo - 1:
                        c.enviar(nome.encode() + b"|" + carga)
                        grandes += 1
                    else:
                        c.enviar(nome.encode())
                    resposta = c.receber()
                    esperado = f"Comando {nome} nao reconhecido.".encode()
                    if resposta != esperado:
                        erros.append(f"client {i} command {n}: {resposta[:80]!r}")
                        return
                    if n % 50 == 0:
                        pico[0] = max(pico[0], memoria_kib(agente.pid))
                c.fechar()
            except Exception as e:  # noqa: BLE001 - any fault is this client's failure
                erros.append(f"client {i}: {e}")

        inicio = time.monotonic()
        linhas = [threading.Thread(target=cliente, args=(i,)) for i in range(a.clientes)]
        for t in linhas:
            t.start()
        for t in linhas:
            t.join()
        duracao = time.monotonic() - inicio
        enviados += por_cliente * a.clientes
        figuras["commands per second, clients at once"] = por_cliente * a.clientes / duracao
        figuras["peak resident memory growth seen (MiB)"] = (pico[0] - rss_ocioso) / 1024
        falhas.extend(erros[:10])

        for _ in range(a.somem):
            c = Cliente(porta)
            c.enviar(f"ZIPFILES|{grande_pasta}".encode())
            c.s.recv(1)
            c.sumir()
            enviados += 1
        # One more client waits its turn behind the vanished ones and must still get its reply.
        c = Cliente(porta)
        c.enviar(b"GETVERSION")
        if not c.receber().startswith(b"OK|10|"):
            falhas.append("GETVERSION after the vanished clients")
        c.fechar()
        enviados += 1

        fds = esperar_descritores(agente.pid, fds_ocioso, 10)
        time.sleep(1)
        rss = memoria_kib(agente.pid)
        figuras["descriptors idle / after"] = f"{fds_ocioso} / {fds}"
        figuras["resident memory idle / after (MiB)"] = f"{rss_ocioso / 1024:.1f} / {rss / 1024:.1f}"
        if fds > fds_ocioso:
            falhas.append(f"descriptors: {fds} open after the run, {fds_ocioso} idle")
        if rss > rss_ocioso + 64 * 1024:
            falhas.append(f"resident memory grew by {(rss - rss_ocioso) / 1024:.1f} MiB")
    finally:
        agente.terminate()
        try:
            agente.wait(20)
        except subprocess.TimeoutExpired:
            agente.kill()
            agente.wait()

    recebidos = respostas = 0
    for nome in os.listdir(pasta):
        if nome.startswith("msg") and nome.endswith(".log"):
            with open(os.path.join(pasta, nome), "rb") as f:
                for linha in f:
                    recebidos += b" - Recebido mensagem: " in linha
                    respostas += b" - Resposta: " in linha
    figuras["message log: received / replies"] = f"{recebidos} / {respostas}"
    # The vanished clients' replies may still be logged before their send fails; every message is.
    if recebidos != enviados:
        falhas.append(f"message log holds {recebidos} received messages, {enviados} were sent")
    if respostas < enviados - a.somem or respostas > enviados:
        falhas.append(f"message log holds {respostas} replies for {enviados} messages")
    shutil.rmtree(pasta, ignore_errors=True)

    for nome, valor in figuras.items():
        print(f"{nome}: {valor:.1f}" if isinstance(valor, float) else f"{nome}: {valor}")
    for falha in falhas:
        print("FAILED:", falha)
    print(f"{6 - min(len(falhas), 6)} passed, {len(falhas)} failed")
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
