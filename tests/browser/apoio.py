"""What the browser tests share: free ports, waits, a page server on 127.0.0.1 and a private
cupsd with PDF printers (as tests/printing/CupsPrivado.h sets one up)."""
import http.server
import os
import shutil
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from esperas import esperar, esperar_porta, porta_livre  # noqa: E402,F401 (the browser tests take them from here)

# The program folder's files that a test copies next to its own srn.ini.
AGENTE_ARQUIVOS = ("Quorvel", "libDLL_Velquist.so")


class ServidorPaginas:
    """Serves files by path on a free loopback port; POSTs to /resultado?caso=<c> are kept as
    resultados[c] (the JSON body), for pages that report by themselves."""

    def __init__(self, arquivos):
        self.resultados = {}
        self.chegou = threading.Condition()
        servidor = self

        class Pedidos(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                caminho = arquivos.get(self.path.split("?")[0])
                if caminho is None:
                    self.send_error(404)
                    return
                with open(caminho, "rb") as f:
                    corpo = f.read()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(corpo)))
                self.end_headers()
                self.wfile.write(corpo)

            def do_POST(self):
                caso = self.path.split("caso=")[-1]
                corpo = self.rfile.read(int(self.headers["Content-Length"]))
                with servidor.chegou:
                    servidor.resultados[caso] = corpo
                    servidor.chegou.notify_all()
                self.send_response(204)
                self.end_headers()

            def log_message(self, *args):
                pass

        self.porta = porta_livre()
        self.origem = "http://127.0.0.1:%d" % self.porta
        self.http = http.server.ThreadingHTTPServer(("127.0.0.1", self.porta), Pedidos)
        threading.Thread(target=self.http.serve_forever, daemon=True).start()

    def esperar_resultado(self, caso, segundos):
        limite = time.time() + segundos
        with self.chegou:
            while caso not in self.resultados and time.time() < limite:
                self.chegou.wait(0.5)
            return self.resultados.get(caso)

    def parar(self):
        self.http.shutdown()
        self.http.server_close()


def programa_sbin(nome):
    return shutil.which(nome) or shutil.which(nome, path="/usr/sbin:/sbin")


class CupsPrivado:
    """A cupsd of the test's own in pasta, listening on a socket there; its clients get
    `ambiente`. Each printer writes its last job as a PDF file, saida(nome)."""

    def __init__(self, pasta):
        self.pasta = pasta
        for sub in ("raiz", "cache", "estado", "fila", "tmp", "log", "cliente", "home", "saida"):
            os.makedirs(os.path.join(pasta, sub))
        os.chmod(pasta, 0o755)
        # The filters run as the unprivileged CUPS user.
        for sub in ("tmp", "saida"):
            os.chmod(os.path.join(pasta, sub), 0o1777)
        soquete = os.path.join(pasta, "cups.sock")
        with open(os.path.join(pasta, "cupsd.conf"), "w") as f:
            f.write("Listen %s\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                    "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                    "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                    "    Allow all\n  </Limit>\n</Policy>\n" % soquete)
        with open(os.path.join(pasta, "cups-files.conf"), "w") as f:
            f.write("ServerRoot {0}/raiz\nCacheDir {0}/cache\nStateDir {0}/estado\n"
                    "RequestRoot {0}/fila\nTempDir {0}/tmp\nErrorLog {0}/log/error_log\n"
                    "AccessLog {0}/log/access_log\nPageLog {0}/log/page_log\n"
                    "FileDevice Yes\n".format(pasta))
        self.ambiente = {"CUPS_SERVER": soquete,
                         "CUPS_SERVERROOT": os.path.join(pasta, "cliente"),
                         "HOME": os.path.join(pasta, "home")}
        self.servidor = subprocess.Popen(
            [programa_sbin("cupsd"), "-f", "-c", os.path.join(pasta, "cupsd.conf"), "-s",
             os.path.join(pasta, "cups-files.conf")])
        esperar(lambda: os.path.exists(soquete), 10)

    def rodar(self, *comando):
        return subprocess.run(comando, env=dict(os.environ, **self.ambiente), capture_output=True,
                              text=True)

    def adicionar_impressora(self, nome):
        return self.rodar(programa_sbin("lpadmin"), "-p", nome, "-E", "-v",
                          "file://" + self.saida(nome), "-P",
                          "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd").returncode == 0

    def saida(self, nome):
        return os.path.join(self.pasta, "saida", nome + ".pdf")

    def documentos(self, nome):
        """The documents of the queue's completed jobs, in job order, as the spooler keeps them."""
        linhas = self.rodar("lpstat", "-W", "completed", "-o", nome).stdout.split("\n")
        ids = sorted(int(l.split()[0].rsplit("-", 1)[1]) for l in linhas if l.strip())
        return [os.path.join(self.pasta, "fila", "d%05d-001" % i) for i in ids]

    def ocioso(self, nome):
        return self.rodar("lpstat", "-o", nome).stdout.strip() == ""

    def registro(self):
        with open(os.path.join(self.pasta, "log", "error_log"), errors="replace") as f:
            return f.read()[-2000:]

    def parar(self):
        self.servidor.terminate()
        self.servidor.wait(10)


class TerminalSimulado:
    """tools/velquist-sim driven through its standard input; the events it prints are kept."""

    def __init__(self, programa):
        self.linhas = []
        self.chegou = threading.Condition()
        self.processo = subprocess.Popen([programa], stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, text=True, bufsize=1)
        threading.Thread(target=self._ler, daemon=True).start()

    def _ler(self):
        for linha in self.processo.stdout:
            with self.chegou:
                self.linhas.append(linha.rstrip("\n"))
                self.chegou.notify_all()

    def comando(self, linha):
        self.processo.stdin.write(linha + "\n")
        self.processo.stdin.flush()

    def esperar(self, inicio, segundos, desde=0):
        """The first event from line `desde` on that starts with `inicio`, or None."""
        limite = time.time() + segundos
        with self.chegou:
            while True:
                for linha in self.linhas[desde:]:
                    if linha.startswith(inicio):
                        return linha
                if time.time() >= limite:
                    return None
                self.chegou.wait(0.1)

    def conectar(self, terminal, origem, segundos):
        """Connects the terminal from the source address, again while the library's link is not
        listening yet (the connection is refused and closed)."""
        limite = time.time() + segundos
        while time.time() < limite:
            desde = len(self.linhas)
            self.comando("connect %s %s VQ%s" % (terminal, origem, terminal))
            while time.time() < limite:
                if self.esperar("identified " + terminal, 0.05, desde):
                    return True
                if self.esperar("closed " + terminal, 0, desde):
                    break
        return False

    def parar(self):
        try:
            self.comando("quit")
            self.processo.wait(10)
        except (OSError, subprocess.TimeoutExpired):
            self.processo.kill()
            self.processo.wait(10)


class TelaVirtual:
    """A private X display (Xvfb) on the first free number from 90 on; nome is None when none
    started."""

    def __init__(self):
        self.nome = self.xvfb = None
        for numero in range(90, 190):
            soquete = "/tmp/.X11-unix/X%d" % numero
            if os.path.exists(soquete) or os.path.exists("/tmp/.X%d-lock" % numero):
                continue
            self.xvfb = subprocess.Popen(["Xvfb", ":%d" % numero, "-screen", "0", "1280x1024x24",
                                          "-nolisten", "tcp"], stderr=subprocess.DEVNULL)
            if esperar(lambda: os.path.exists(soquete) or self.xvfb.poll() is not None, 10) and \
                    self.xvfb.poll() is None:
                self.nome = ":%d" % numero
                return
            self.parar()

    def xdotool(self, *argumentos):
        """xdotool's output on this display, or "" after 20 s."""
        try:
            return subprocess.run(["xdotool", *argumentos], env=dict(os.environ, DISPLAY=self.nome),
                                  capture_output=True, text=True, timeout=20).stdout.strip()
        except subprocess.TimeoutExpired:
            return ""

    def parar(self):
        if self.xvfb is not None and self.xvfb.poll() is None:
            self.xvfb.terminate()
            self.xvfb.wait(10)
