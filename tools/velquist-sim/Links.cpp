#include "Links.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

sockaddr_in Address(const std::string& host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        throw std::runtime_error("not an IPv4 address: " + host);
    }
    return address;
}

void MakeRaw(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        return;  // not a terminal device: nothing to set
    }
    cfmakeraw(&settings);
    cfsetspeed(&settings, B115200);
    tcsetattr(fd, TCSANOW, &settings);
}

}  // namespace

Link ConnectTcp(const std::string& host, int port, const std::string& source) {
    const sockaddr_in peer = Address(host, port);
    Link link;
    link.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (link.fd < 0) {
        Fail("socket");
    }
    const int one = 1;
    setsockopt(link.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (!source.empty()) {
        const sockaddr_in local = Address(source, 0);
        if (bind(link.fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            close(link.fd);
            Fail("bind " + source);
        }
    }
    if (connect(link.fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS) {
            close(link.fd);
            Fail("connect");
        }
        link.connecting = true;
    }
    return link;
}

std::string FinishConnect(Link& link) {
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(link.fd, SOL_SOCKET, SO_ERROR, &error, &size);
    link.connecting = false;
    return error == 0 ? std::string() : std::strerror(error);
}

Link OpenPty(const std::string& linkPath) {
    Link link;
    link.fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (link.fd < 0) {
        Fail("posix_openpt");
    }
    if (grantpt(link.fd) != 0 || unlockpt(link.fd) != 0) {
        close(link.fd);
        Fail("unlockpt");
    }
    const char* slaveName = ptsname(link.fd);
    link.slaveFd = slaveName == nullptr ? -1 : open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (link.slaveFd < 0) {
        close(link.fd);
        Fail("open pty slave");
    }
    MakeRaw(link.slaveFd);
    unlink(linkPath.c_str());
    if (symlink(slaveName, linkPath.c_str()) != 0) {
        CloseLink(link);
        Fail("symlink " + linkPath);
    }
    link.linkPath = linkPath;
    return link;
}

Link OpenDevice(const std::string& path) {
    Link link;
    link.fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (link.fd < 0) {
        Fail("open " + path);
    }
    MakeRaw(link.fd);
    return link;
}

void CloseLink(Link& link) {
    if (!link.linkPath.empty()) {
        unlink(link.linkPath.c_str());
        link.linkPath.clear();
    }
    for (int* fd : {&link.fd, &link.slaveFd}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

bool WriteAll(const Link& link, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(link.fd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno != EAGAIN) {
            return false;
        }
        pollfd room{link.fd, POLLOUT, 0};
        if (poll(&room, 1, 1000) <= 0) {
            return false;
        }
    }
    return true;
}
