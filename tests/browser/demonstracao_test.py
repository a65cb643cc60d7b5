#!/usr/bin/env python3
"""The demo page web/index.html in headless Chromium (driven through chromedriver) against the
real agent: a private cupsd with PDF printers behind PRINTCUPOM with "Impressão Windows" and behind
the label commands (PRINTXML, PRINTIMAGE, PRINTZIP, their jobs read back from the spool), a
WRITEFILES/ZIPFILES round trip through a drive letter, GETVERSION, GETPRINTERS, the survey test
device, GETIMAGEFOLHA from SANE's test scanner, GETFINGERPRINT with a stand-in extractor,
GETWEBCAMIMAGE without a display; then every command of the page is sent once, and the commands
the page marks as not built are exactly the ones the agent does not know. Last, on a second start
of the agent on its own X display: the survey commands against velquist-sim as a terminal over
the network, and GETWEBCAMIMAGE from the test camera with "Fotografar" clicked by xdotool."""
import base64
import io
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
import zipfile
import zlib

from apoio import (AGENTE_ARQUIVOS, CupsPrivado, ServidorPaginas, TelaVirtual, TerminalSimulado,
                   esperar, esperar_porta, porta_livre)

PASTA_PROGRAMA = sys.argv[1]
SIMULADOR = sys.argv[2]
RAIZ = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PAGINA = os.path.join(RAIZ, "web", "index.html")
MODELO = os.path.join(RAIZ, "tests", "labelcmds", "modelos", "etiqueta_dados.fr3")
IMPRESSORA = "Cupom"
ETIQUETAS = "Etiquetas"
SERVIDOR_BIOMETRIA = "biometria.cartorio.test"
# The survey test device, and the terminal at the address the agent waits for.
PESQUISA_TESTE = "DISPOSITIVO_PESQUISA=Teclado de Satisfação - TESTE\r\n"
ORIGEM_TERMINAL = "127.0.0.11"
PESQUISA_TERMINAL = ("DISPOSITIVO_PESQUISA=Velquist - Trivox\r\nCHAVE_MODO_TCPIP=1\r\n"
                     "CHAVE_IP_PESQUISA=%s\r\n" % ORIGEM_TERMINAL)
falhas = []


def verificar(condicao, mensagem):
    if not condicao:
        falhas.append(mensagem)
    return condicao


class Navegador:
    """A headless Chromium session over chromedriver's WebDriver HTTP interface."""

    ELEMENTO = "element-6066-11e4-a52e-4f735466cecf"

    def __init__(self, perfil):
        self.porta = porta_livre()
        self.driver = subprocess.Popen(["chromedriver", "--port=%d" % self.porta],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not esperar_porta(self.porta, 30):
            raise RuntimeError("chromedriver did not start")
        argumentos = ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                      "--disable-background-networking", "--disable-component-update",
                      "--disable-sync", "--disable-quic", "--user-data-dir=" + perfil]
        sessao = self.pedir("POST", "/session", {"capabilities": {"alwaysMatch": {
            "goog:chromeOptions": {"binary": shutil.which("chromium"), "args": argumentos}}}})
        self.sessao = "/session/" + sessao["sessionId"]

    def pedir(self, metodo, caminho, corpo=None):
        pedido = urllib.request.Request(
            "http://127.0.0.1:%d%s" % (self.porta, caminho), method=metodo,
            data=json.dumps(corpo).encode() if corpo is not None else None,
            headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(pedido, timeout=120) as resposta:
                return json.load(resposta)["value"]
        except urllib.error.HTTPError as erro:
            raise RuntimeError("%s %s: %s" % (metodo, caminho, erro.read().decode())) from None

    def abrir(self, url):
        self.pedir("POST", self.sessao + "/url", {"url": url})

    def elemento(self, seletor):
        achado = self.pedir("POST", self.sessao + "/element",
                            {"using": "css selector", "value": seletor})
        return self.sessao + "/element/" + achado[self.ELEMENTO]

    def digitar(self, seletor, texto):
        elemento = self.elemento(seletor)
        self.pedir("POST", elemento + "/clear", {})
        self.pedir("POST", elemento + "/value", {"text": texto})

    def escolher_arquivo(self, seletor, caminho):
        self.pedir("POST", self.elemento(seletor) + "/value", {"text": caminho})

    def clicar(self, seletor):
        elemento = self.elemento(seletor)
        # Below the page's sticky connection bar, which would take the click.
        self.script("arguments[0].scrollIntoView({block: 'center'})",
                    {self.ELEMENTO: elemento.rsplit("/", 1)[1]})
        self.pedir("POST", elemento + "/click", {})

    def script(self, codigo, *argumentos):
        return self.pedir("POST", self.sessao + "/execute/sync",
                          {"script": codigo, "args": list(argumentos)})

    def script_assincrono(self, codigo, *argumentos):
        return self.pedir("POST", self.sessao + "/execute/async",
                          {"script": codigo, "args": list(argumentos)})

    def fechar(self):
        try:
            self.pedir("DELETE", self.sessao)
        finally:
            self.driver.terminate()
            self.driver.wait(10)


# What the page shows in a command's card once its reply has come.
LER_CARTAO = """
const cartao = document.querySelector("section[data-comando='" + arguments[0] + "']");
const r = cartao.querySelector(".resposta");
if (r.dataset.estado !== "ok" && r.dataset.estado !== "erro") return null;
const texto = (s) => [...r.querySelectorAll(s)].map((e) => e.textContent);
return {estado: r.dataset.estado, texto: texto("pre.texto")[0],
        dados: texto(".dados")[0], itens: texto("ul.dados li, ul.entradas li"),
        linhas: [...r.querySelectorAll("tr")].map((tr) => [...tr.cells].map((c) => c.textContent)),
        download: (r.querySelector("a[download]") || {}).href || null,
        naoConstruido: !!r.querySelector(".naoconstruido")};
"""


def enviar(navegador, comando, campos=(), arquivos=(), durante=None):
    """Fills the card's fields, clicks its button and gives what the card shows of the reply;
    `durante` is run between the click and the reply."""
    cartao = "section[data-comando='%s'] " % comando
    for nome, valor in campos:
        navegador.digitar(cartao + "[name='%s']" % nome, valor)
    for nome, caminho in arquivos:
        navegador.escolher_arquivo(cartao + "[name='%s']" % nome, caminho)
    # A card still shows the previous reply until the new command is sent.
    navegador.script("document.querySelector(arguments[0]).dataset.estado = ''",
                     cartao + ".resposta")
    navegador.clicar(cartao + "button.enviar")
    if durante is not None:
        durante()
    lido = {}
    esperar(lambda: lido.update(navegador.script(LER_CARTAO, comando) or {}) or lido, 60)
    return lido


def conferir_paginas_impressas(cups, texto):
    saida = cups.saida(IMPRESSORA)
    esperar(lambda: cups.ocioso(IMPRESSORA) and os.path.getsize(saida) > 0
            if os.path.exists(saida) else False, 60)
    impresso = subprocess.run(["pdftotext", "-layout", saida, "-"], capture_output=True,
                              text=True).stdout if os.path.exists(saida) else ""
    verificar(texto in impresso, "the coupon's PDF does not hold %r: %r; jobs: %s; cupsd: %s" % (
        texto, impresso, cups.rodar("lpstat", "-W", "all", "-o").stdout, cups.registro()))


def baixar(navegador, url):
    """The bytes behind the page's download link, fetched inside the page."""
    codigo = """const pronto = arguments[arguments.length - 1];
        fetch(arguments[0]).then((r) => r.arrayBuffer()).then((b) => {
          let s = ""; for (const x of new Uint8Array(b)) s += String.fromCharCode(x);
          pronto(btoa(s)); }).catch((e) => pronto("erro: " + e));"""
    return base64.b64decode(navegador.script_assincrono(codigo, url))


def png(largura, altura):
    """A grey PNG picture."""
    def bloco(tipo, dados):
        return (struct.pack(">I", len(dados)) + tipo + dados +
                struct.pack(">I", zlib.crc32(tipo + dados)))
    linhas = b"".join(b"\x00" + b"\x80" * largura for _ in range(altura))
    return (b"\x89PNG\r\n\x1a\n" +
            bloco(b"IHDR", struct.pack(">IIBBBBB", largura, altura, 8, 0, 0, 0, 0)) +
            bloco(b"IDAT", zlib.compress(linhas)) + bloco(b"IEND", b""))


def bmp(largura, altura):
    """A grey 24-bit BMP picture, as the fingerprint extractor writes."""
    linha = (b"\x80\x80\x80" * largura).ljust((largura * 3 + 3) // 4 * 4, b"\0")
    pixels = linha * altura
    return (b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, largura, altura, 1, 24, 0, len(pixels), 2835, 2835,
                        0, 0) + pixels)


def imagens_do_cartao(navegador, comando):
    """[width, height, download name] of each picture the card shows, once all have loaded."""
    imagens = []
    esperar(lambda: imagens.extend(navegador.script(
        "const imgs = [...document.querySelectorAll(\"section[data-comando='\" + arguments[0] +"
        " \"'] .resposta img\")];"
        "return imgs.length && imgs.every((i) => i.complete) ? imgs.map((i) => "
        "[i.naturalWidth, i.naturalHeight, i.closest('a[download]')?.download]) : []",
        comando)) or imagens, 10)
    return imagens


def conferir_imagens(navegador):
    """A reply of several pages ("OK|" and base64 pages separated by "|", as the scanning commands
    give) shows each page as a picture; it is handed to the page's own display."""
    paginas = [png(3, 2), png(5, 4)]
    resposta = "OK|" + "|".join(base64.b64encode(p).decode() for p in paginas)
    navegador.script("mostrarResposta({card: document.querySelector(\"section[data-comando="
                     "'GETWEBCAMIMAGE']\"), comando: {resposta: 'imagens'}}, arguments[0])",
                     resposta)
    imagens = imagens_do_cartao(navegador, "GETWEBCAMIMAGE")
    verificar(imagens == [[3, 2, "imagem1.png"], [5, 4, "imagem2.png"]],
              "image reply: the page shows pictures of %s" % imagens)


def trabalho_xml(*registros):
    """A label job as the office's application builds it, the template inline."""
    with open(MODELO, "rb") as f:
        xml = ('<?xml version="1.0" encoding="UTF-8"?><etiquetas><layout>%s</layout>'
               % base64.b64encode(f.read()).decode())
    for nome, valor, data, codigo in registros:
        xml += ('<Etiqueta><Nome tipo="String">%s</Nome><Valor tipo="BigDecimal">%s</Valor>'
                '<Data tipo="Date">%s</Data><Codigo tipo="String">%s</Codigo></Etiqueta>'
                % (nome, valor, data, codigo))
    return xml + "</etiquetas>"


def rodar(*comando):
    return subprocess.run(comando, capture_output=True, text=True).stdout


def novos_trabalhos(cups, vistos, quantidade):
    """The label queue's documents printed since the last call, once `quantidade` of them are."""
    novos = []

    def prontos():
        novos[:] = [d for d in cups.documentos(ETIQUETAS) if d not in vistos]
        return len(novos) >= quantidade and cups.ocioso(ETIQUETAS)
    esperar(prontos, 60)
    vistos.update(novos)
    return novos


def conferir_etiqueta(documento, textos, codigo):
    impresso = rodar("pdftotext", "-layout", documento, "-")
    for texto in textos:
        verificar(texto in impresso, "label %s does not hold %r: %r" % (documento, texto, impresso))
    with tempfile.TemporaryDirectory() as pasta:
        rodar("pdftoppm", "-r", "203", "-png", "-singlefile", documento, pasta + "/p")
        codigos = sorted(rodar("zbarimg", "-q", pasta + "/p.png").split())
    verificar(codigos == ["CODE-128:" + codigo, "QR-Code:" + codigo],
              "label %s: the codes read are %s" % (documento, codigos))


def imagens_do_pdf(documento):
    """[width, height, x-ppi] of each picture in a PDF."""
    # page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
    linhas = rodar("pdfimages", "-list", documento).splitlines()[2:]
    return [[int(c[3]), int(c[4]), int(c[12])] for c in (linha.split() for linha in linhas)]


def casos_etiquetas(navegador, cups, pasta):
    vistos = set()
    # The job read from a file into the card's text area, and sent from there.
    trabalho = trabalho_xml(("JOSÉ DA SILVA", "1234.5", "25/12/2026", "QV-0001"))
    arquivo_xml = os.path.join(pasta, "etiqueta.xml")
    with open(arquivo_xml, "w", encoding="utf-8") as f:
        f.write(trabalho)
    navegador.escolher_arquivo("section[data-comando='PRINTXML'] [name='xml_arquivo']",
                               arquivo_xml)
    verificar(esperar(lambda: navegador.script(
        "return document.querySelector(\"section[data-comando='PRINTXML'] [name='xml']\").value")
        == trabalho, 10), "PRINTXML: the job file did not fill the text area")
    lido = enviar(navegador, "PRINTXML")
    verificar(lido.get("texto") == "OK", "PRINTXML: %s" % lido)
    documentos = novos_trabalhos(cups, vistos, 1)
    if verificar(len(documentos) == 1, "PRINTXML printed %d jobs" % len(documentos)):
        conferir_etiqueta(documentos[0], ["JOSÉ DA SILVA", "1.234,50", "25/12/2026"], "QV-0001")

    jpeg = os.path.join(pasta, "etiqueta.jpg")
    subprocess.run(["gst-launch-1.0", "-q", "videotestsrc", "num-buffers=1", "!",
                    "video/x-raw,width=80,height=40", "!", "jpegenc", "!", "filesink",
                    "location=" + jpeg], check=True, capture_output=True)
    lido = enviar(navegador, "PRINTIMAGE", [("largura", "5,0"), ("altura", "3")],
                  [("imagem", jpeg)])
    verificar(lido.get("texto") == "OK", "PRINTIMAGE: %s" % lido)
    documentos = novos_trabalhos(cups, vistos, 1)
    if verificar(len(documentos) == 1, "PRINTIMAGE printed %d jobs" % len(documentos)):
        # One pixel per dot of the queue (600 dpi), whatever size the page asked for.
        imagens = imagens_do_pdf(documentos[0])
        verificar(imagens == [[80, 40, 600]], "PRINTIMAGE printed the pictures %s" % imagens)

    arquivo_zip = os.path.join(pasta, "etiquetas.zip")
    with zipfile.ZipFile(arquivo_zip, "w") as z:
        z.writestr("a.xml", trabalho_xml(("PRIMEIRA", "1", "01/01/2026", "QV-0101")))
        z.writestr("b.xml", trabalho_xml(("SEGUNDA", "2", "02/01/2026", "QV-0102")))
    lido = enviar(navegador, "PRINTZIP", arquivos=[("zip", arquivo_zip)])
    verificar(lido.get("texto") == "OK", "PRINTZIP: %s" % lido)
    documentos = novos_trabalhos(cups, vistos, 2)
    if verificar(len(documentos) == 2, "PRINTZIP printed %d jobs" % len(documentos)):
        conferir_etiqueta(documentos[0], ["PRIMEIRA"], "QV-0101")
        conferir_etiqueta(documentos[1], ["SEGUNDA"], "QV-0102")


def caso_digital(navegador, programa):
    """The stand-in extractor gets the server setting, writes its picture and reports OK: the
    page shows the picture and offers it for download."""
    lido = enviar(navegador, "GETFINGERPRINT")
    verificar(lido.get("estado") == "ok" and lido.get("texto", "").startswith("OK|Qk"),
              "GETFINGERPRINT: %s" % lido)
    imagens = imagens_do_cartao(navegador, "GETFINGERPRINT")
    verificar(imagens == [[3, 2, "imagem1.bmp"]],
              "GETFINGERPRINT: the page shows pictures of %s" % imagens)
    recebido = os.path.join(programa, "servidor_recebido")
    argumento = open(recebido).read() if os.path.exists(recebido) else None
    verificar(argumento == SERVIDOR_BIOMETRIA, "the extractor was given %r" % argumento)


def caso_digitalizacao(navegador):
    """SANE's test scanner at the sheet profile's 50 dpi over the device's 80 x 100 mm area."""
    lido = enviar(navegador, "GETIMAGEFOLHA")
    verificar(lido.get("estado") == "ok" and lido.get("texto", "").startswith("OK|/9j/"),
              "GETIMAGEFOLHA: %s" % (lido.get("texto") or "")[:200])
    imagens = imagens_do_cartao(navegador, "GETIMAGEFOLHA")
    verificar(len(imagens) == 1 and abs(imagens[0][0] - 157) <= 1 and
              abs(imagens[0][1] - 196) <= 1 and imagens[0][2] == "imagem1.jpg",
              "GETIMAGEFOLHA: the page shows pictures of %s" % imagens)


def casos_terminal(navegador, terminal, pasta):
    """The survey commands with velquist-sim as the terminal: the first start opens the link that
    the terminal joins, the attendance reaches it, its answers file is fetched and erased."""
    def juntar():
        verificar(terminal.conectar("t", ORIGEM_TERMINAL, 20), "the terminal did not join")
    lido = enviar(navegador, "STARTPESQUISA", [("atendimento", "321")], durante=juntar)
    verificar(lido.get("texto") == "OK|1", "STARTPESQUISA on the terminal: %s" % lido)
    # The attendance packet: value 0, eight zeros, the text padded to 50 bytes.
    informacao = ("00" * 9 + "333231" + "00" * 47)
    verificar(terminal.esperar("rx t ", 10) is not None and any(
        informacao in l.lower() for l in terminal.linhas if l.startswith("rx t ")),
        "the terminal got no attendance 321: %s" % terminal.linhas[-10:])

    respostas = os.path.join(pasta, "respostas.cvs")
    with open(respostas, "wb") as f:
        f.write(b"Nome;Nota\r\nAna;5\r\n")
    desde = len(terminal.linhas)
    terminal.comando("files t resp0001.cvs " + respostas)
    terminal.comando("researches t resp0001.cvs")
    verificar(terminal.esperar("ok researches", 10, desde), "velquist-sim: %s" % terminal.linhas)
    lido = enviar(navegador, "GETRESPOSTAPESQUISA")
    verificar(lido.get("linhas") == [["Nome", "Nota"], ["Ana", "5"]],
              "GETRESPOSTAPESQUISA on the terminal: %s" % lido)
    lido = enviar(navegador, "LIMPAPESQUISA")
    verificar(lido.get("texto") == "OK", "LIMPAPESQUISA on the terminal: %s" % lido)
    verificar(terminal.esperar("erased t resp0001.cvs", 10, desde),
              "the terminal's answers file was not erased: %s" % terminal.linhas[-10:])


def caso_webcam(navegador, tela):
    """The test camera on a display: "Fotografar" clicked as a clerk would, the photo shown."""
    def fotografar():
        janela = tela.xdotool("search", "--sync", "--onlyvisible", "--name", "^Captura de foto$")
        if verificar(janela, "GETWEBCAMIMAGE: no camera window"):
            # Live frames reach the preview within a few of the test source's 30 per second.
            time.sleep(0.5)
            # "Fotografar" spans x 15-344, y 256-298 of the window.
            tela.xdotool("mousemove", "--window", janela.split()[0], "180", "277", "click", "1")
    lido = enviar(navegador, "GETWEBCAMIMAGE", durante=fotografar)
    verificar(lido.get("estado") == "ok" and lido.get("texto", "").startswith("OK|/9j/"),
              "GETWEBCAMIMAGE on a display: %s" % (lido.get("texto") or "")[:200])
    imagens = imagens_do_cartao(navegador, "GETWEBCAMIMAGE")
    verificar(imagens == [[1280, 720, "imagem1.jpg"]],
              "GETWEBCAMIMAGE: the page shows pictures of %s" % imagens)


def casos(navegador, cups, pasta, troca):
    hostname = socket.gethostname().split(".")[0][:15]
    lido = enviar(navegador, "GETVERSION")
    verificar(lido.get("texto") == "OK|10|" + hostname, "GETVERSION: %s" % lido)
    verificar(lido.get("dados") == "Versão 10, computador " + hostname, "GETVERSION: %s" % lido)

    lido = enviar(navegador, "GETPRINTERS")
    verificar(lido.get("estado") == "ok" and IMPRESSORA in lido.get("itens", []),
              "GETPRINTERS: %s" % lido)

    lido = enviar(navegador, "PRINTCUPOM", [("vias", "1"), ("texto", "RECIBO DEMONSTRACAO 42")])
    verificar(lido.get("texto") == "OK", "PRINTCUPOM: %s" % lido)
    conferir_paginas_impressas(cups, "RECIBO DEMONSTRACAO 42")

    arquivo_zip = os.path.join(pasta, "entrada.zip")
    conteudos = {"ata.txt": b"ata da sessao\r\n", "selo.txt": b"selo 0001\r\n"}
    with zipfile.ZipFile(arquivo_zip, "w") as z:
        for nome, conteudo in conteudos.items():
            z.writestr(nome, conteudo)
    lido = enviar(navegador, "WRITEFILES", [("pasta", "C:\\troca")], [("zip", arquivo_zip)])
    verificar(lido.get("texto") == "OK", "WRITEFILES: %s" % lido)
    for nome, conteudo in conteudos.items():
        caminho = os.path.join(troca, nome)
        escrito = open(caminho, "rb").read() if os.path.exists(caminho) else None
        verificar(escrito == conteudo, "WRITEFILES wrote %s as %r" % (nome, escrito))

    lido = enviar(navegador, "ZIPFILES", [("pasta", "C:\\troca")])
    verificar(lido.get("estado") == "ok" and sorted(lido.get("itens", [])) == sorted(conteudos),
              "ZIPFILES: the page lists %s" % lido.get("itens"))
    if verificar(lido.get("download", "").startswith("blob:"), "ZIPFILES: no download link"):
        with zipfile.ZipFile(io.BytesIO(baixar(navegador, lido["download"]))) as z:
            baixado = {nome: z.read(nome) for nome in z.namelist()}
        verificar(baixado == conteudos, "ZIPFILES: the download holds %s" % baixado)

    lido = enviar(navegador, "STARTPESQUISA", [("atendimento", "123")])
    verificar(lido.get("texto") == "OK|1", "STARTPESQUISA: %s" % lido)
    lido = enviar(navegador, "GETRESPOSTAPESQUISA")
    verificar(lido.get("linhas") == [["Nome", "Nota"], ["Maria", "5"], ["Joao", "4"]],
              "GETRESPOSTAPESQUISA: %s" % lido)
    lido = enviar(navegador, "LIMPAPESQUISA")
    verificar(lido.get("texto") == "OK", "LIMPAPESQUISA: %s" % lido)

    casos_etiquetas(navegador, cups, pasta)
    caso_digitalizacao(navegador)
    caso_digital(navegador, os.path.join(pasta, "programa"))

    # Without a display the camera window closes at once, without a picture.
    lido = enviar(navegador, "GETWEBCAMIMAGE")
    verificar(lido.get("estado") == "erro" and lido.get("texto") == "A imagem nao foi capturada",
              "GETWEBCAMIMAGE: %s" % lido)

    conferir_imagens(navegador)

    # Every command once, with the page's own example arguments: the agent knows each of them.
    for comando in navegador.script(
            "return [...document.querySelectorAll('#comandos section')]"
            ".map(s => s.dataset.comando)"):
        lido = enviar(navegador, comando)
        desconhecido = lido.get("texto") == "Comando %s nao reconhecido." % comando
        verificar(lido.get("estado") in ("ok", "erro") and not desconhecido
                  and not lido.get("naoConstruido"),
                  "%s: the agent answered %s" % (comando, lido))

    navegador.digitar("section[data-comando='LIVRE'] [name='linha']", "getversion|x")
    navegador.clicar("section[data-comando='LIVRE'] button.enviar")
    verificar(esperar(lambda: navegador.script(
        "return document.querySelector(\"section[data-comando='LIVRE'] pre.texto\")"
        "?.textContent") == "OK|10|" + hostname, 30), "the free line got no GETVERSION reply")

    navegador.clicar("#desconectar")
    verificar(esperar(lambda: navegador.script(
        "return document.getElementById('estado').dataset.estado") == "fechado", 30),
        "BYE did not close the connection")

    # Connecting again, while the first new connection is still opening, serves the last one.
    navegador.clicar("#conectar")
    navegador.clicar("#conectar")
    if verificar(esperar(lambda: navegador.script(
            "return document.getElementById('estado').dataset.estado") == "conectado", 30),
            "the page did not connect again"):
        lido = enviar(navegador, "GETVERSION")
        verificar(lido.get("texto") == "OK|10|" + hostname, "GETVERSION after reconnecting: %s"
                  % lido)


def main():
    for programa in ("chromium", "chromedriver", "pdftotext", "pdftoppm", "pdfimages", "zbarimg",
                     "gst-launch-1.0", "Xvfb", "xdotool"):
        if shutil.which(programa) is None:
            print(programa, "is not installed")
            return 1
    pasta = tempfile.mkdtemp()
    os.chmod(pasta, 0o755)  # the print filters run as the CUPS user
    troca = os.path.join(pasta, "c", "troca")
    os.makedirs(troca)
    porta_agente = porta_livre()
    paginas = ServidorPaginas({"/index.html": PAGINA})
    cups = CupsPrivado(os.path.join(pasta, "cups"))
    navegador = agente = terminal = tela = None
    try:
        if not verificar(cups.adicionar_impressora(IMPRESSORA) and
                         cups.adicionar_impressora(ETIQUETAS), "lpadmin failed"):
            return 1
        programa = os.path.join(pasta, "programa")
        os.makedirs(programa)
        for nome in AGENTE_ARQUIVOS:
            shutil.copy2(os.path.join(PASTA_PROGRAMA, nome), programa)
        def configurar(pesquisa):
            configuracao = (
                "[Service]\r\nPorta=%d\r\nOrigens permitidas=%s\r\n"
                "[Impressão]\r\nModelo cupom=Impressão Windows\r\nImp.Windows cupom=%s\r\n"
                "Impressora windows=%s\r\n[Biometria]\r\nServidor=%s\r\n[PESQUISA]\r\n%s"
                "[Digitalização]\r\nResolução Folha=50\r\n[Twain]\r\nScanner=0\r\n"
                "[WORD]\r\nEXE=%s\r\n"
                "[Unidades]\r\nC=%s\r\n" % (porta_agente, paginas.origem, IMPRESSORA, ETIQUETAS,
                                            SERVIDOR_BIOMETRIA, pesquisa,
                                            os.path.join(pasta, "sem-editor"),
                                            os.path.join(pasta, "c")))
            with open(os.path.join(programa, "srn.ini"), "wb") as f:
                f.write(configuracao.encode("cp1252"))
        configurar(PESQUISA_TESTE)
        with open(os.path.join(programa, "resposta_teste.cvs"), "wb") as f:
            f.write(b"Nome;Nota\r\nMaria;5\r\nJoao;4\r\n")
        digital = os.path.join(pasta, "digital.bmp")
        with open(digital, "wb") as f:
            f.write(bmp(3, 2))
        extrator = os.path.join(programa, "TavoloFingerExtractor.exe")
        with open(extrator, "w") as f:
            f.write("#!/bin/sh\ncd \"$(dirname \"$0\")\"\nprintf '%%s' \"$1\" > servidor_recebido\n"
                    "cp '%s' dedo.bmp\n"
                    "printf '<?xml version=\"1.0\"?><r><resultado>OK</resultado></r>\\n'\n"
                    % digital)
        os.chmod(extrator, 0o755)
        ambiente = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        ambiente.update(cups.ambiente)
        ambiente["QT_QPA_PLATFORM"] = "offscreen"
        # SANE's test backend as the only scanner.
        sane = os.path.join(pasta, "sane")
        os.makedirs(sane)
        with open(os.path.join(sane, "dll.conf"), "w") as f:
            f.write("test\n")
        with open(os.path.join(sane, "test.conf"), "w") as f:
            f.write("number_of_devices 2\ntest-picture \"Color pattern\"\n")
        ambiente["SANE_CONFIG_DIR"] = sane
        agente = subprocess.Popen([os.path.join(programa, "Quorvel")], cwd=programa, env=ambiente)
        if not verificar(esperar_porta(porta_agente, 20), "the agent did not start"):
            return 1
        navegador = Navegador(os.path.join(pasta, "perfil"))
        navegador.abrir("%s/index.html?porta=%d" % (paginas.origem, porta_agente))
        if verificar(esperar(lambda: navegador.script(
                "return document.getElementById('estado').dataset.estado") == "conectado", 30),
                "the page did not connect"):
            casos(navegador, cups, pasta, troca)

        # The agent again, on a display of its own with the test camera, its survey device now
        # the terminal over the network; the library's waits for terminals shortened.
        agente.terminate()
        agente.wait(10)
        configurar(PESQUISA_TERMINAL)
        tela = TelaVirtual()
        if not verificar(tela.nome, "Xvfb did not start"):
            return 1
        ambiente.update(VELQUIST_TEST_FINISH_WAIT_MS="20", VELQUIST_TEST_REPLY_TIMEOUT_MS="1500",
                        DISPLAY=tela.nome, QT_QPA_PLATFORM="xcb", QUORVEL_TEST_CAMERA="1")
        agente = subprocess.Popen([os.path.join(programa, "Quorvel")], cwd=programa, env=ambiente)
        terminal = TerminalSimulado(SIMULADOR)
        if not verificar(esperar_porta(porta_agente, 20) and terminal.esperar("ready", 20),
                         "the agent or velquist-sim did not start again"):
            return 1
        navegador.clicar("#conectar")
        if verificar(esperar(lambda: navegador.script(
                "return document.getElementById('estado').dataset.estado") == "conectado", 30),
                "the page did not connect to the second agent"):
            casos_terminal(navegador, terminal, pasta)
            caso_webcam(navegador, tela)
    finally:
        if navegador is not None:
            navegador.fechar()
        if agente is not None:
            agente.terminate()
            agente.wait(10)
        if terminal is not None:
            terminal.parar()
        if tela is not None:
            tela.parar()
        cups.parar()
        paginas.parar()
        shutil.rmtree(pasta, ignore_errors=True)
    for falha in falhas:
        print("FAILED:", falha)
    print("demo page:", "failed" if falhas else "passed")
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
