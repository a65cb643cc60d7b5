/*
 * Runs velquist-sim as a child process joined by two pipes and turns its standard output into
 * event lines that tests wait on. The constructor spawns the child, starts a reader thread and
 * blocks until a "ready" line arrives. ReadEvents appends each complete line to lines_ under
 * mutex_ and wakes waiters on arrived_. Find, WaitFor, Poll, WaitForPacket and Command each claim
 * the first untaken matching line by setting its taken_ flag, so two waits never return the same
 * line; Lines reads every line regardless.
 */
#include "SimProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <stdexcept>

extern char** environ;

SimProcess::SimProcess(std::vector<std::string> arguments)
    : report_([](const std::string& text) { std::cerr << text << "\n"; }) {
    int toChild[2];
    int fromChild[2];
    // Both pipes are close-on-exec, so the child keeps only the ends that dup2 copies onto its
    // standard input and output, since those copies do not carry the flag.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    arguments.insert(arguments.begin(), VELQUIST_SIM);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, VELQUIST_SIM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends; if the write end of the event pipe stayed open here, the
    // reader would never see end of file.
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
    if (spawned != 0) {
        throw std::runtime_error("cannot start " VELQUIST_SIM);
    }
    reader_ = std::thread([this] { ReadEvents(); });
    if (Find("ready", 10s).empty()) {
        throw std::runtime_error("velquist-sim did not start");
    }
}

SimProcess::~SimProcess() {
    close(input_);  // the simulator ends when its input does
    int status = 0;
    // Gives the child up to 500 polls of 10 ms, about five seconds, to exit after its input
    // closes, and only then kills it.
    for (int i = 0; i < 500 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
        usleep(10000);
    }
    if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    // The child's exit closes the event pipe, so read returns 0 and the reader has left its loop
    // before this join.
    reader_.join();
    close(output_);
}

void SimProcess::ReadEvents() {
    std::string pending;
    char buffer[8192];
    for (;;) {
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        // A read may stop mid-line; the tail waits in pending for its newline, and each finished
        // line gets a false entry in taken_ so both vectors share indices.
        pending.append(buffer, static_cast<std::size_t>(got));
        std::lock_guard lock(mutex_);
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            lines_.push_back(pending.substr(0, end));
            taken_.push_back(false);
            pending.erase(0, end + 1);
        }
        arrived_.notify_all();
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    arrived_.notify_all();
}

std::string SimProcess::Find(const std::string& prefix, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // from survives across wakeups, so each predicate call scans only lines added since the last
    // one; a line already passed was either taken or not matching, and neither can change.
    std::size_t from = 0;
    std::string found;
    arrived_.wait_for(lock, timeout, [&] {
        for (; from < lines_.size(); ++from) {
            if (!taken_[from] && lines_[from].starts_with(prefix)) {
                taken_[from] = true;
                found = lines_[from];
                return true;
            }
        }
        return ended_;
    });
    return found;
}

std::string SimProcess::Poll(const std::string& prefix, std::chrono::milliseconds timeout) {
    return Find(prefix, timeout);
}

std::string SimProcess::WaitFor(const std::string& prefix, std::chrono::milliseconds timeout) {
    std::string line = Find(prefix, timeout);
    if (line.empty()) {
        report_("velquist-sim never reported \"" + prefix + "\"");
    }
    return line;
}

bool SimProcess::Command(const std::string& line) {
    const std::string text = line + "\n";
    if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        report_("cannot write to velquist-sim");
        return false;
    }
    // The command word is the text before the first space, or the whole line when there is none:
    // "load a.txt" waits for "ok load" or "error load:...".
    const std::string word = line.substr(0, line.find(' '));
    // Acknowledgements come in command order, so the first untaken one for this word is ours.
    std::unique_lock lock(mutex_);
    std::string answer;
    arrived_.wait_for(lock, 10s, [&] {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (!taken_[i] &&
                (lines_[i] == "ok " + word || lines_[i].starts_with("error " + word + ":"))) {
                taken_[i] = true;
                answer = lines_[i];
                return true;
            }
        }
        return ended_;
    });
    // A timeout or an ended simulator leaves answer empty, which is reported as a refusal too.
    if (!answer.starts_with("ok")) {
        report_("velquist-sim refused \"" + line + "\": " + answer);
        return false;
    }
    return true;
}

std::string SimProcess::WaitForPacket(const std::string& id, std::uint16_t code,
                                      std::chrono::milliseconds timeout) {
    char codeHex[5];
    // The code is printed low byte first, matching PacketHex's wire order: code 0x012b gives
    // "2b01".
    std::snprintf(codeHex, sizeof codeHex, "%02x%02x", code & 0xFF, code >> 8);
    const std::string line = WaitFor("rx " + id + " " + codeHex, timeout);
    return line.empty() ? line : line.substr(line.rfind(' ') + 1);
}

std::vector<std::string> SimProcess::Lines(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> matching;
    std::copy_if(lines_.begin(), lines_.end(), std::back_inserter(matching),
                 [&](const std::string& line) { return line.starts_with(prefix); });
    return matching;
}

std::string PacketHex(std::uint16_t code, const std::vector<std::uint8_t>& payload) {
    // Every packet is 63 bytes: a little-endian code and length, then up to 59 payload bytes
    // padded with zeros; a longer payload is cut to 59 bytes while the length field keeps its full
    // size.
    std::vector<std::uint8_t> wire(63, 0);
    wire[0] = code & 0xFF;
    wire[1] = code >> 8;
    wire[2] = payload.size() & 0xFF;
    wire[3] = payload.size() >> 8;
    std::copy_n(payload.begin(), std::min<std::size_t>(payload.size(), 59), wire.begin() + 4);
    std::string hex;
    char digits[3];
    for (std::uint8_t byte : wire) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    return hex;
}

std::string PacketHex(std::uint16_t code, const std::string& payload) {
    return PacketHex(code, std::vector<std::uint8_t>(payload.begin(), payload.end()));
}

std::vector<std::uint8_t> PayloadOf(const std::string& packetHex) {
    std::vector<std::uint8_t> wire;
    for (std::size_t i = 0; i + 1 < packetHex.size(); i += 2) {
        wire.push_back(static_cast<std::uint8_t>(std::stoi(packetHex.substr(i, 2), nullptr, 16)));
    }
    if (wire.size() != 63) {
        return {};
    }
    // A length field above 59 is clamped so the copy stays within the 63 bytes: a length of 0x0100
    // gives 59.
    const std::size_t length = std::min<std::size_t>(wire[2] | (wire[3] << 8), 59);
    return {wire.begin() + 4, wire.begin() + 4 + length};
}
