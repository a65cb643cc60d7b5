#include "printing/Porta.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

std::runtime_error ErroDoSistema(int erro) {
    return std::runtime_error(std::strerror(erro));
}

speed_t Velocidade(const QString& texto) {
    static const struct {
        const char* texto;
        speed_t velocidade;
    } tabela[] = {{"1200", B1200},   {"2400", B2400},   {"4800", B4800},    {"19200", B19200},
                  {"38400", B38400}, {"57600", B57600}, {"115200", B115200}};
    for (const auto& item : tabela) {
        if (texto == QLatin1String(item.texto)) {
            return item.velocidade;
        }
    }
    return B9600;
}

// No translation of any kind, so a byte 10 stays 10; the line format and flow control are
// ConfigurarSerial's and the device's own.
void ModoBruto(int descritor) {
    termios modo{};
    if (tcgetattr(descritor, &modo) != 0) {
        return;
    }
    modo.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
    modo.c_oflag &= ~OPOST;
    modo.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modo.c_cc[VMIN] = 1;
    modo.c_cc[VTIME] = 0;
    tcsetattr(descritor, TCSANOW, &modo);
}

// Waits until the port may take more bytes or the time is up, processing events meanwhile. A
// device that said it was ready and still refused the bytes (the parallel port driver has no
// readiness of its own) gets a slice of time instead, so the wait never spins.
bool EsperarEscrita(int descritor, bool recusou, std::chrono::steady_clock::time_point prazo) {
    using namespace std::chrono;
    constexpr milliseconds fatia(20);
    while (true) {
        const auto resta = duration_cast<milliseconds>(prazo - steady_clock::now());
        if (resta.count() <= 0) {
            return false;
        }
        pollfd espera{recusou ? -1 : descritor, POLLOUT, 0};
        const int pronto = poll(&espera, 1, static_cast<int>(std::min(resta, fatia).count()));
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::processEvents();
        }
        if (pronto > 0 || recusou) {
            return true;
        }
    }
}

}  // namespace

TPorta::~TPorta() {
    Fechar();
}

void TPorta::Abrir(const QString& nome) {
    Fechar();
    const QByteArray caminho = CaminhoDaPorta(nome).toLocal8Bit();
    int modo = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    // A missing device is an error, not a new file in /dev.
    if (!caminho.startsWith("/dev/")) {
        modo |= O_CREAT | O_TRUNC;
    }
    descritor = ::open(caminho.constData(), modo, 0644);
    if (descritor < 0) {
        throw ErroDoSistema(errno);
    }
    if (isatty(descritor)) {
        ModoBruto(descritor);
    }
}

void TPorta::Escrever(QByteArrayView bytes) {
    if (descritor < 0) {
        throw std::runtime_error("A porta não está aberta");
    }
    const auto prazo = std::chrono::steady_clock::now() + LimiteEscritaPorta();
    const char* dados = bytes.data();
    qsizetype resta = bytes.size();
    bool esperou = false;
    while (resta > 0) {
        const ssize_t escritos = ::write(descritor, dados, static_cast<size_t>(resta));
        if (escritos > 0) {
            esperou = false;
            dados += escritos;
            resta -= escritos;
            continue;
        }
        if (escritos < 0 && errno == EINTR) {
            continue;
        }
        if (escritos < 0 && errno != EAGAIN) {
            throw ErroDoSistema(errno);
        }
        if (!EsperarEscrita(descritor, esperou, prazo)) {
            throw std::runtime_error("A impressora não recebeu os dados no tempo limite");
        }
        esperou = true;
    }
}

void TPorta::Fechar() {
    if (descritor >= 0) {
        ::close(descritor);
        descritor = -1;
    }
}

QString CaminhoDaPorta(const QString& nome) {
    static const QRegularExpression dispositivo(QStringLiteral("^(COM|LPT)([1-9][0-9]{0,2})$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch achado = dispositivo.match(nome);
    if (!achado.hasMatch()) {
        return nome;
    }
    const int numero = achado.captured(2).toInt() - 1;
    const bool serial = achado.captured(1).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0;
    return (serial ? QStringLiteral("/dev/ttyS") : QStringLiteral("/dev/lp")) +
           QString::number(numero);
}

void ConfigurarSerial(const QString& porta, const QString& velocidade) {
    bool numero = false;
    velocidade.toInt(&numero, 10);
    if (!numero) {
        return;
    }
    const QByteArray caminho = CaminhoDaPorta(porta).toLocal8Bit();
    const int descritor = ::open(caminho.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descritor < 0) {
        return;
    }
    termios modo{};
    if (tcgetattr(descritor, &modo) == 0) {
        const speed_t bauds = Velocidade(velocidade);
        cfsetispeed(&modo, bauds);
        cfsetospeed(&modo, bauds);
        modo.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
        modo.c_cflag |= CS8;
        tcsetattr(descritor, TCSANOW, &modo);
    }
    ::close(descritor);
}

std::chrono::milliseconds LimiteEscritaPorta() {
    bool numero = false;
    const int teste = qEnvironmentVariableIntValue("QUORVEL_TEST_PORT_TIMEOUT_MS", &numero);
    return std::chrono::milliseconds(numero && teste > 0 ? teste : 10000);
}
