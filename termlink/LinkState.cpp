#include "LinkState.h"

namespace velquist {

void TerminalSlot::ResetState() {
    closeRequested = false;
    busy = false;
    transfer = false;
    events.Clear();
}

void TerminalSlot::RequestClose() {
    closeRequested = true;
    wakeup.Signal();
}

void TerminalSlot::SetBusy(bool value) {
    {
        std::lock_guard lock(ringGuard);
        busy = value;
    }
    if (!value) {
        wakeup.Signal();  // answers to pings and keys that came meanwhile are due now
    }
}

void TerminalSlot::SetTransfer(bool value) {
    {
        std::lock_guard lock(ringGuard);
        transfer = value;
    }
    if (!value) {
        wakeup.Signal();
    }
}

bool TerminalSlot::Receive(std::span<const std::uint8_t> bytes) {
    bool roomLeft = false;
    {
        std::lock_guard lock(ringGuard);
        ring.Append(bytes);
        roomLeft = ring.Free() > 0;
    }
    ringChanged.notify_all();
    return roomLeft;
}

void TerminalSlot::Connect() {
    std::lock_guard lock(ringGuard);
    ring.Clear();
    connected = true;
}

void TerminalSlot::Disconnect() {
    {
        std::lock_guard lock(ringGuard);
        ring.Clear();
        connected = false;
    }
    ringChanged.notify_all();
}

LinkState& Link() {
    static LinkState* const state = new LinkState;
    return *state;
}

}  // namespace velquist
