// Requests to one terminal: sending a packet, waiting for its reply, identification, and the
// housekeeping that the receiving threads run between reads.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "Packet.h"

namespace velquist {

// 0, 104 (closing, or the serial port is not open) or 105 (the write failed).
std::uint8_t SendPacket(int slot, const Packet& packet);

// Takes packets until one answers a wait (the expected code or a status); nullopt when none does
// within the reply timeout, or when the connection ends first. destination holds 59 bytes.
std::optional<std::uint8_t> AwaitPacket(int slot, std::uint8_t expected, std::uint8_t* destination);

// Sends the request and waits for its reply (code + 1) into destination: the reply's result, a
// send failure, or 107.
std::uint8_t Transact(int slot, const Packet& request, std::uint8_t* destination);

// The identification request (code 3, reply 4).
std::uint8_t Identify(int slot, std::uint8_t* destination);

// Housekeeping between reads: consumes what the terminal sent on its own, answers pings and
// keys, polls when the deadline has passed. False when the terminal is to be dropped.
bool ConnectionStep(int slot, std::chrono::steady_clock::time_point& deadline);

// How long a receiving thread may wait in poll() for data: until the keep-alive deadline, or,
// while a request or transfer holds the ring, until data comes or the holder hands it back.
int HousekeepingWait(int slot, std::chrono::steady_clock::time_point deadline);

// A request export's terminal: result 114 when no link is open (if that is checked), 113 when
// the id names no terminal, else 0 and the slot.
struct Target {
    std::uint8_t result;
    int slot;
};
Target ResolveTarget(const char* id, bool requireOpenLink);

// Requests to one terminal are served one after the other.
std::unique_lock<std::mutex> LockRequests(int slot);

}  // namespace velquist
