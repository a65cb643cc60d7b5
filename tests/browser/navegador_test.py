#!/usr/bin/env python3
"""Headless Chromium opens a page served on 127.0.0.1 that connects to the real agent: the allowed
origin gets "OK" and the GETVERSION reply, a page from another origin is refused."""
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

PASTA_PROGRAMA = sys.argv[1]
AQUI = os.path.dirname(os.path.abspath(__file__))


def porta_livre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


resultados = {}
chegou = threading.Condition()


class Pagina(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(os.path.join(AQUI, "pagina.html"), "rb") as f:
            corpo = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(corpo)))
        self.end_headers()
        self.wfile.write(corpo)

    def do_POST(self):
        caso = self.path.split("caso=")[-1]
        corpo = self.rfile.read(int(self.headers["Content-Length"]))
        with chegou:
            resultados[caso] = json.loads(corpo)
            chegou.notify_all()
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


def esperar_porta(porta, limite):
    while time.time() < limite:
        try:
            socket.create_connection(("127.0.0.1", porta), timeout=1).close()
            return True
        except OSError:
            time.sleep(0.05)
    return False


def abrir_no_chromium(url, perfil):
    return subprocess.Popen(
        ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-quic", "--user-data-dir=" + perfil, url],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def esperar_resultado(caso, limite):
    with chegou:
        while caso not in resultados and time.time() < limite:
            chegou.wait(0.5)
        return resultados.get(caso)


def main():
    if shutil.which("chromium") is None:
        print("chromium is not installed")
        return 1
    pasta = tempfile.mkdtemp()
    porta_agente, porta_http = porta_livre(), porta_livre()
    origem = "http://127.0.0.1:%d" % porta_http
    for nome in ("Quorvel", "libDLL_Velquist.so"):
        if os.path.exists(os.path.join(PASTA_PROGRAMA, nome)):
            shutil.copy2(os.path.join(PASTA_PROGRAMA, nome), pasta)
    with open(os.path.join(pasta, "srn.ini"), "wb") as f:
        f.write(("[Service]\r\nPorta=%d\r\nOrigens permitidas=%s\r\n" % (porta_agente, origem)).encode())
    ambiente = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    agente = subprocess.Popen([os.path.join(pasta, "Quorvel")], cwd=pasta, env=ambiente)
    servidor = http.server.ThreadingHTTPServer(("127.0.0.1", porta_http), Pagina)
    threading.Thread(target=servidor.serve_forever, daemon=True).start()
    navegadores = []
    falhas = []
    try:
        if not esperar_porta(porta_agente, time.time() + 20):
            print("the agent did not start")
            return 1
        casos = {
            "permitida": "%s/pagina.html?caso=permitida&porta=%d" % (origem, porta_agente),
            "outra": "http://localhost:%d/pagina.html?caso=outra&porta=%d" % (porta_http, porta_agente),
        }
        for caso, url in casos.items():
            navegadores.append(abrir_no_chromium(url, tempfile.mkdtemp()))
        limite = time.time() + 90
        permitida = esperar_resultado("permitida", limite)
        outra = esperar_resultado("outra", limite)
        hostname = socket.gethostname().split(".")[0][:15]
        esperado = ["open", "msg:OK", "msg:OK|10|" + hostname]
        if permitida != esperado:
            falhas.append("allowed origin: expected %s, got %s" % (esperado, permitida))
        if outra is None or "open" in outra or "error" not in outra:
            falhas.append("other origin: expected a refused connection, got %s" % outra)
        with open(os.path.join(pasta, "e_srn.log"), "rb") as f:
            if ("http://localhost:%d" % porta_http).encode() not in f.read():
                falhas.append("the refused origin is not in e_srn.log")
    finally:
        for navegador in navegadores:
            navegador.kill()
            navegador.wait()
        agente.terminate()
        agente.wait(10)
        servidor.shutdown()
        shutil.rmtree(pasta, ignore_errors=True)
    for falha in falhas:
        print("FAILED:", falha)
    print("%d passed, %d failed" % (3 - len(falhas), len(falhas)))
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
