#pragma once

#include <string>

// The line a simulated terminal talks over: a TCP connection to the library's server, or the
// terminal end of a serial line (a pseudo-terminal master, or a real device).
struct Link {
    int fd = -1;
    // The pseudo-terminal's other end, held open so that the library may close and reopen it
    // without the line hanging up.
    int slaveFd = -1;
    // A symbolic link made to the pseudo-terminal, removed with the line.
    std::string linkPath;
    bool connecting = false;
};

// Starts a non-blocking connection to host:port, from `source` when it is not empty. Throws
// std::runtime_error when it cannot even be started.
Link ConnectTcp(const std::string& host, int port, const std::string& source);
// Completes a connection that was in progress; returns the error text, empty on success.
std::string FinishConnect(Link& link);
// Creates a raw pseudo-terminal and a symbolic link to its device at linkPath.
Link OpenPty(const std::string& linkPath);
// Opens a serial device (raw, 115200 bit/s, 8N1).
Link OpenDevice(const std::string& path);
void CloseLink(Link& link);
// Writes all bytes, waiting up to a second for room; false when the line refused them.
bool WriteAll(const Link& link, const unsigned char* data, std::size_t size);
