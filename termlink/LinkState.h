// The one link of the process: its mode, the per-terminal slots and the connection table.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>

#include "ConnectionTable.h"
#include "ReceiveRing.h"
#include "TakePacket.h"
#include "Wakeup.h"

namespace velquist {

enum class LinkMode : std::uint8_t { Closed = 0, SerialLink = 1, NetworkServer = 2 };

// Serial link mode uses slot 0.
struct TerminalSlot {
    std::atomic<bool> closeRequested{false};
    std::atomic<bool> busy{false};      // a request waits: its thread takes from the ring
    std::atomic<bool> transfer{false};  // a file transfer runs: its thread takes from the ring
    std::atomic<bool> connected{false};
    SlotEvents events;

    std::mutex ringGuard;  // the ring, and the hand-over of its read side through busy/transfer
    std::condition_variable ringChanged;
    ReceiveRing ring;

    std::mutex requestGuard;  // one request at a time per terminal
    Wakeup wakeup;            // wakes the slot's receiving thread

    // Flags and events back to zero; the ring stays.
    void ResetState();
    void RequestClose();
    // The waiting side takes the ring over (true) or hands it back to the receiving thread.
    void SetBusy(bool value);
    void SetTransfer(bool value);
    // Receiving side: appends a chunk; false when the ring has no free byte left afterwards.
    bool Receive(std::span<const std::uint8_t> bytes);
    void Connect();
    void Disconnect();
};

struct LinkState {
    std::atomic<LinkMode> mode{LinkMode::Closed};
    std::array<TerminalSlot, ConnectionTable::kSlots> slots;

    std::mutex tableGuard;  // the table, the records, and every send on a network connection
    ConnectionTable table;

    std::mutex lifecycle;  // start and finish
};

// Created on first use and never destroyed, so threads may outlive static destruction safely.
LinkState& Link();

inline TerminalSlot& Slot(int slot) {
    return Link().slots[static_cast<std::size_t>(slot)];
}

}  // namespace velquist
