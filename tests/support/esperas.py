"""What the Python tests share: a free loopback port and bounded waits."""
import socket
import time


def porta_livre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def esperar(condicao, segundos):
    limite = time.monotonic() + segundos
    while time.monotonic() < limite:
        if condicao():
            return True
        time.sleep(0.1)
    return False


def esperar_porta(porta, segundos):
    def aceita():
        try:
            socket.create_connection(("127.0.0.1", porta), timeout=1).close()
            return True
        except OSError:
            return False
    return esperar(aceita, segundos)
