#!/usr/bin/env python3
"""Sends one command to the agent over a WebSocket and prints the reply.

pedido_websocket.py PORT COMMAND [SECONDS]: waits up to SECONDS (default 60) for the port to
accept, does the handshake, expects the welcome "OK", sends COMMAND and checks that the reply
starts with "OK". Exits 1 otherwise.
"""
import base64
import os
import socket
import sys
import time


class Leitor:
    """Reads from the socket, starting with what arrived after the handshake's headers."""

    def __init__(self, s, resto):
        self.s, self.resto = s, resto

    def exato(self, n):
        while len(self.resto) < n:
            parte = self.s.recv(65536)
            if not parte:
                raise ConnectionError("connection closed")
            self.resto += parte
        dados, self.resto = self.resto[:n], self.resto[n:]
        return dados

    def mensagem(self):
        cabecalho = self.exato(2)
        tamanho = cabecalho[1] & 0x7F
        if tamanho == 126:
            tamanho = int.from_bytes(self.exato(2), "big")
        elif tamanho == 127:
            tamanho = int.from_bytes(self.exato(8), "big")
        return self.exato(tamanho).decode("utf-8")


def enviar_texto(s, texto):
    dados = texto.encode("utf-8")
    mascara = os.urandom(4)
    quadro = bytearray([0x81])
    if len(dados) < 126:
        quadro.append(0x80 | len(dados))
    else:
        quadro.append(0x80 | 126)
        quadro += len(dados).to_bytes(2, "big")
    quadro += mascara
    quadro += bytes(b ^ mascara[i % 4] for i, b in enumerate(dados))
    s.sendall(quadro)


def conectar(porta, limite):
    fim = time.monotonic() + limite
    while True:
        try:
            return socket.create_connection(("127.0.0.1", porta), timeout=30)
        except OSError:
            if time.monotonic() > fim:
                raise
            time.sleep(0.5)


def perguntar(porta, comando, limite=60):
    """The welcome and the reply to one command, over a WebSocket from a program (no Origin)."""
    with conectar(porta, limite) as s:
        chave = base64.b64encode(os.urandom(16)).decode()
        s.sendall((f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{porta}\r\nUpgrade: websocket\r\n"
                   f"Connection: Upgrade\r\nSec-WebSocket-Key: {chave}\r\n"
                   "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        resposta = b""
        while b"\r\n\r\n" not in resposta:
            parte = s.recv(4096)
            if not parte:
                raise ConnectionError("handshake refused")
            resposta += parte
        if not resposta.startswith(b"HTTP/1.1 101"):
            raise ConnectionError(resposta.decode(errors="replace"))
        # The welcome may come in the same read as the headers.
        leitor = Leitor(s, resposta.split(b"\r\n\r\n", 1)[1])
        boas_vindas = leitor.mensagem()
        enviar_texto(s, comando)
        return boas_vindas, leitor.mensagem()


def main():
    porta, comando = int(sys.argv[1]), sys.argv[2]
    limite = float(sys.argv[3]) if len(sys.argv) > 3 else 60
    boas_vindas, texto = perguntar(porta, comando, limite)
    print(f"{boas_vindas} / {comando}: {texto}")
    if boas_vindas != "OK" or not texto.startswith("OK"):
        sys.exit(1)


if __name__ == "__main__":
    main()
