#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

using namespace std::chrono_literals;

// velquist-sim as a child process, for tests and benchmarks: commands go to its standard input,
// its event lines are collected by a reader thread and waited for by prefix.
class SimProcess {
public:
    // Throws std::runtime_error when the simulator does not start.
    explicit SimProcess(std::vector<std::string> arguments = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Where failures below are reported (a test failure in tests); standard error by default.
    void OnFailure(std::function<void(const std::string&)> report) { report_ = std::move(report); }

    // Sends one command and waits for its acknowledgement; false (and a failure) when the
    // simulator refused it.
    bool Command(const std::string& line);
    // Waits for the next event line, not yet taken, that starts with `prefix`, and takes it.
    // Returns an empty text (and a failure) when none comes in time.
    std::string WaitFor(const std::string& prefix, std::chrono::milliseconds timeout = 6s);
    // Like WaitFor, but silently returns an empty text when none comes in time.
    std::string Poll(const std::string& prefix, std::chrono::milliseconds timeout);
    // Waits for the next packet with this code received by the terminal; its 63 bytes in hex.
    std::string WaitForPacket(const std::string& id, std::uint16_t code,
                              std::chrono::milliseconds timeout = 6s);
    // Every event line so far that starts with `prefix`, taken or not.
    std::vector<std::string> Lines(const std::string& prefix) const;

private:
    void ReadEvents();
    std::string Find(const std::string& prefix, std::chrono::milliseconds timeout);

    std::function<void(const std::string&)> report_;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> lines_;
    std::vector<bool> taken_;
    bool ended_ = false;
};

// The hex text of a 63-byte packet with this code and payload.
std::string PacketHex(std::uint16_t code, const std::vector<std::uint8_t>& payload);
std::string PacketHex(std::uint16_t code, const std::string& payload);
// The payload bytes of a packet given in hex (as far as its length field says, at most 59).
std::vector<std::uint8_t> PayloadOf(const std::string& packetHex);
