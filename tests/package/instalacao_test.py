#!/usr/bin/env python3
"""The Debian package: its contents and control fields, then `apt-get install` of it into a fresh
Debian 12 root, where the installed agent, started as an ordinary user, makes its private folder,
listens on 127.0.0.1 and answers GETVERSION. Run as root (debootstrap, chroot, mount)."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile

AQUI = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(AQUI, "..", "support"), os.path.join(AQUI, "..", "..", "scripts")]
from esperas import esperar, porta_livre  # noqa: E402
from pedido_websocket import perguntar  # noqa: E402

DEB, TARBALL, CACHE_APT = sys.argv[1:4]
USUARIO = "escrevente"
CHROOT = shutil.which("chroot", path="/usr/sbin:/usr/bin:/sbin:/bin")
PORTA_PADRAO = 12345
falhas = []


def verificar(condicao, mensagem):
    if not condicao:
        falhas.append(mensagem)
    return condicao


def saida(*comando):
    return subprocess.run(comando, check=True, capture_output=True, text=True).stdout


def conferir_conteudo():
    linhas = saida("dpkg-deb", "-c", DEB).splitlines()
    entradas = {}
    for linha in linhas:
        campos = linha.split(None, 5)
        caminho = campos[5].split(" -> ")
        entradas[caminho[0].lstrip(".")] = (campos[0], campos[1], caminho[1:] or None)
    esperados = {
        "/usr/lib/quorvel/Quorvel": "-rwxr-xr-x",
        "/usr/lib/quorvel/libDLL_Velquist.so": "-rw-r--r--",
        "/usr/lib/quorvel/instalado-pelo-pacote": "-rw-r--r--",
        "/usr/bin/quorvel": "lrwxrwxrwx",
        "/usr/share/applications/quorvel.desktop": "-rw-r--r--",
        "/etc/xdg/autostart/quorvel.desktop": "-rw-r--r--",
        "/usr/share/icons/hicolor/scalable/apps/quorvel.svg": "-rw-r--r--",
        "/usr/share/doc/quorvel/README.Debian": "-rw-r--r--",
        "/usr/share/doc/quorvel/examples/index.html": "-rw-r--r--",
    }
    # The label editor's empty template and samples, copied into each user's folder.
    for nome in ("etiqueta_3x10_vazia.fr3", "Reconhecimento.xml", "Seloderecautentico.xml",
                 "Autenticacao.xml", "Aberturadefirmas.xml", "Materializacaodedocumentos.xml",
                 "Certidao.xml", "ApostilamentoHaia.xml", "ato.xml", "notificacao_ato.xml",
                 "EtiquetaRessalvaRec.xml", "Termopresenca.xml", "ComunicadoDetran.xml"):
        esperados["/usr/share/quorvel/" + nome] = "-rw-r--r--"
    for caminho, modo in esperados.items():
        if verificar(caminho in entradas, "missing from the package: " + caminho):
            verificar(entradas[caminho][0] == modo,
                      "%s has mode %s, not %s" % (caminho, entradas[caminho][0], modo))
    verificar(entradas.get("/usr/bin/quorvel", (0, 0, None))[2] == ["../lib/quorvel/Quorvel"],
              "/usr/bin/quorvel does not point at the agent")
    for caminho, (modo, dono, _) in entradas.items():
        verificar(dono == "root/root", "%s belongs to %s" % (caminho, dono))
        verificar(not caminho.startswith(("/lib/systemd", "/usr/lib/systemd", "/etc/systemd",
                                          "/etc/init.d")),
                  "the package ships a system service: " + caminho)
    pasta = tempfile.mkdtemp()
    try:
        subprocess.run(["dpkg-deb", "-x", DEB, pasta], check=True)
        for entrada in ("usr/share/applications/quorvel.desktop",
                        "etc/xdg/autostart/quorvel.desktop"):
            with open(os.path.join(pasta, entrada), encoding="utf-8") as f:
                campos = dict(l.rstrip("\n").split("=", 1) for l in f if "=" in l)
            verificar(campos.get("Exec") == "quorvel" and campos.get("Icon") == "quorvel"
                      and campos.get("Type") == "Application",
                      "%s: Exec, Icon or Type wrong: %s" % (entrada, campos))
        runpath = saida("readelf", "-d", os.path.join(pasta, "usr/lib/quorvel/Quorvel"))
        verificar("[$ORIGIN]" in runpath, "the agent's run path is not $ORIGIN alone")
    finally:
        shutil.rmtree(pasta)


def conferir_controle():
    campos = {c: saida("dpkg-deb", "-f", DEB, c).strip()
              for c in ("Package", "Version", "Architecture", "Depends", "Recommends")}
    verificar(campos["Package"] == "quorvel", "Package: " + campos["Package"])
    verificar(campos["Architecture"] == "amd64", "Architecture: " + campos["Architecture"])
    verificar(os.path.basename(DEB) == "quorvel_%s_amd64.deb" % campos["Version"],
              "the file name does not carry Version " + campos["Version"])
    dependencias = {d.split()[0] for d in campos["Depends"].split(", ")}
    for pacote in ("libqt6widgets6", "libqt6network6", "libqt6printsupport6", "libqt6svg6",
                   "qt6-qpa-plugins", "libcups2", "libsane1", "libgstreamer1.0-0",
                   "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good", "libzip4",
                   "libpugixml1v5", "fonts-liberation"):
        verificar(pacote in dependencias, "Depends lacks " + pacote)
    verificar(any(d.startswith("libzint") for d in dependencias), "Depends lacks zint")
    verificar("gnome-shell-extension-appindicator" in campos["Recommends"],
              "Recommends lacks gnome-shell-extension-appindicator")


def escutas(porta):
    """The local addresses of the listening TCP sockets on the port."""
    enderecos = []
    with open("/proc/net/tcp") as f:
        for linha in f.readlines()[1:]:
            local, estado = linha.split()[1], linha.split()[3]
            endereco, p = local.split(":")
            if estado == "0A" and int(p, 16) == porta:
                enderecos.append(socket.inet_ntoa(bytes.fromhex(endereco)[::-1]))
    return enderecos


class Raiz:
    """A fresh Debian 12 root from the cached tarball, with /proc and the package cache mounted."""

    def __init__(self):
        subprocess.run(["bash", os.path.join(AQUI, "raiz-debian12.sh"), TARBALL], check=True)
        self.caminho = tempfile.mkdtemp(dir=os.path.dirname(os.path.abspath(TARBALL)))
        self.montagens = []
        subprocess.run(["tar", "-C", self.caminho, "-xf", TARBALL], check=True)
        os.chmod(self.caminho, 0o755)
        # A root thrown away after the test needs no safe writes; they make dpkg much slower.
        with open(self.em("/etc/dpkg/dpkg.cfg.d/unsafe-io"), "w") as f:
            f.write("force-unsafe-io\n")
        shutil.copy("/etc/resolv.conf", self.em("/etc/resolv.conf"))
        os.makedirs(CACHE_APT, exist_ok=True)
        self.montar(["-t", "proc", "proc"], "/proc")
        self.montar(["--bind", CACHE_APT], "/var/cache/apt/archives")

    def em(self, caminho):
        return self.caminho + caminho

    def montar(self, argumentos, destino):
        subprocess.run(["mount"] + argumentos + [self.em(destino)], check=True)
        self.montagens.append(self.em(destino))

    def rodar(self, *comando, usuario=None):
        prefixo = [CHROOT] + (["--userspec=%s:%s" % (usuario, usuario)] if usuario else [])
        return subprocess.run(prefixo + [self.caminho] + list(comando), capture_output=True,
                              text=True, env={"PATH": "/usr/sbin:/usr/bin:/sbin:/bin",
                                              "DEBIAN_FRONTEND": "noninteractive", "LANG": "C"})

    def iniciar_agente(self):
        ambiente = {"PATH": "/usr/bin:/bin", "HOME": "/home/" + USUARIO, "USER": USUARIO,
                    "QT_QPA_PLATFORM": "offscreen"}
        return subprocess.Popen([CHROOT, "--userspec=%s:%s" % (USUARIO, USUARIO), self.caminho,
                                 "quorvel"], env=ambiente, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)

    def remover(self):
        for montagem in reversed(self.montagens):
            subprocess.run(["umount", "-l", montagem])
        shutil.rmtree(self.caminho, ignore_errors=True)


def parar(agente):
    agente.terminate()
    try:
        agente.wait(10)
    except subprocess.TimeoutExpired:
        agente.kill()
        agente.wait()


def conferir_instalacao():
    raiz = Raiz()
    agente = None
    try:
        shutil.copy(DEB, raiz.em("/tmp/quorvel.deb"))
        for comando in (["apt-get", "update", "-qq"],
                        ["apt-get", "install", "-y", "-qq", "--no-install-recommends",
                         "/tmp/quorvel.deb"],
                        ["useradd", "-m", "-s", "/bin/bash", USUARIO]):
            feito = raiz.rodar(*comando)
            if not verificar(feito.returncode == 0, "%s failed: %s" % (comando, feito.stderr)):
                return
        instalados = sorted(os.listdir(raiz.em("/usr/lib/quorvel")))
        pasta = "/home/%s/.local/share/quorvel" % USUARIO

        # The first start makes the private folder, then listens on the default port, or ends
        # when something else holds it: either way the folder is ready by then.
        agente = raiz.iniciar_agente()
        verificar(esperar(lambda: os.path.isdir(raiz.em(pasta)) and
                          (agente.poll() is not None or escutas(PORTA_PADRAO)), 20),
                  "the first start made no folder " + pasta)
        parar(agente)
        if not verificar(os.path.isdir(raiz.em(pasta)), "no folder " + pasta):
            return
        estado = os.stat(raiz.em(pasta))
        verificar(estado.st_mode & 0o7777 == 0o700, "%s has mode %o" % (pasta, estado.st_mode))
        uid = int(raiz.rodar("id", "-u", USUARIO).stdout)
        verificar(estado.st_uid == uid, "%s does not belong to %s" % (pasta, USUARIO))
        dados = raiz.em("/usr/share/quorvel")
        for atual, _, arquivos in os.walk(dados):
            for arquivo in arquivos:
                relativo = os.path.relpath(os.path.join(atual, arquivo), dados)
                verificar(os.path.exists(raiz.em(pasta + "/" + relativo)),
                          "the data file %s was not copied in" % relativo)

        porta = porta_livre()
        with open(raiz.em(pasta + "/srn.ini"), "wb") as f:
            f.write(b"[Service]\r\nPorta=%d\r\n" % porta)
        os.chown(raiz.em(pasta + "/srn.ini"), uid, uid)
        agente = raiz.iniciar_agente()
        if not verificar(esperar(lambda: escutas(porta), 20),
                         "the installed agent does not listen on %d: %s"
                         % (porta, agente.stderr.read1(4096) if agente.poll() is not None
                            else "")):
            return
        verificar(escutas(porta) == ["127.0.0.1"], "it listens on %s" % escutas(porta))
        esperado = ("OK", "OK|10|" + socket.gethostname().split(".")[0][:15])
        recebido = perguntar(porta, "GETVERSION", 20)
        verificar(recebido == esperado, "GETVERSION: expected %s, got %s" % (esperado, recebido))
        verificar(sorted(os.listdir(raiz.em("/usr/lib/quorvel"))) == instalados,
                  "the agent wrote into /usr/lib/quorvel: %s"
                  % os.listdir(raiz.em("/usr/lib/quorvel")))
    finally:
        if agente is not None and agente.poll() is None:
            parar(agente)
        raiz.remover()


def main():
    if os.geteuid() != 0:
        print("the package test needs root (debootstrap, chroot, mount)")
        return 1
    if not os.path.exists(DEB):
        print("no package %s: run scripts/package.sh first" % DEB)
        return 1
    conferir_controle()
    conferir_conteudo()
    conferir_instalacao()
    for falha in falhas:
        print("FAILED:", falha)
    print("package test:", "failed" if falhas else "passed")
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
