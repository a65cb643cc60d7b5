#include "Requests.h"

#include <algorithm>
#include <array>

#include "Intervals.h"
#include "LinkState.h"
#include "NetworkServer.h"
#include "SerialLink.h"

namespace velquist {

namespace {
constexpr std::uint8_t kMostUnansweredPolls = 3;
}

std::uint8_t SendPacket(int slot, const Packet& packet) {
    switch (Link().mode.load()) {
        case LinkMode::SerialLink:
            return SendOnSerialPort(packet);
        case LinkMode::NetworkServer:
            return SendOnConnection(slot, packet);
        case LinkMode::Closed:
            break;
    }
    return 104;
}

std::optional<std::uint8_t> AwaitPacket(int slot, std::uint8_t expected,
                                        std::uint8_t* destination) {
    TerminalSlot& terminal = Slot(slot);
    const auto deadline = std::chrono::steady_clock::now() + LinkIntervals().ReplyTimeout();
    std::unique_lock lock(terminal.ringGuard);
    for (;;) {
        while (terminal.ring.Filled() >= kPacketSize) {
            const std::uint8_t result =
                TakePacket(terminal.ring, terminal.events, expected, destination);
            if (AnswersWait(result)) {
                return result;
            }
        }
        // Nothing can arrive on a connection that has ended.
        if (!terminal.connected || std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        terminal.ringChanged.wait_until(lock, deadline);
    }
}

std::uint8_t Transact(int slot, const Packet& request, std::uint8_t* destination) {
    TerminalSlot& terminal = Slot(slot);
    terminal.SetBusy(true);
    const std::uint8_t sent = SendPacket(slot, request);
    if (sent != 0) {
        terminal.SetBusy(false);
        return sent;
    }
    const auto result =
        AwaitPacket(slot, static_cast<std::uint8_t>(PacketCode(request) + 1), destination);
    terminal.SetBusy(false);
    return result.value_or(107);
}

std::uint8_t Identify(int slot, std::uint8_t* destination) {
    return Transact(slot, BuildPacket(code::kIdentify), destination);
}

bool ConnectionStep(int slot, std::chrono::steady_clock::time_point& deadline) {
    TerminalSlot& terminal = Slot(slot);
    SlotEvents& events = terminal.events;
    {
        std::array<std::uint8_t, kPayloadSize> scratch{};
        std::lock_guard lock(terminal.ringGuard);
        if (terminal.busy || terminal.transfer) {
            return true;
        }
        while (terminal.ring.Filled() >= kPacketSize) {
            TakePacket(terminal.ring, events, code::kPingAnswer, scratch.data());
        }
    }
    if (events.unansweredPolls > kMostUnansweredPolls) {
        return false;
    }
    while (events.pendingPings != 0 && SendPacket(slot, BuildPacket(code::kPingAnswer)) == 0) {
        --events.pendingPings;
    }
    while (events.keyAcksDue != 0 && SendPacket(slot, BuildPacket(code::kKeyAck)) == 0) {
        --events.keyAcksDue;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
        if (SendPacket(slot, BuildPacket(code::kPoll)) == 0) {
            ++events.unansweredPolls;
        }
        deadline = now + LinkIntervals().KeepAlive();
    }
    return events.unansweredPolls <= kMostUnansweredPolls;
}

int HousekeepingWait(int slot, std::chrono::steady_clock::time_point deadline) {
    const TerminalSlot& terminal = Slot(slot);
    if (terminal.busy || terminal.transfer) {
        return -1;  // clearing either flag signals the slot's wake-up
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

Target ResolveTarget(const char* id, bool requireOpenLink) {
    const LinkMode mode = Link().mode;
    if (requireOpenLink && mode == LinkMode::Closed) {
        return {114, -1};
    }
    if (mode == LinkMode::SerialLink) {
        return {0, 0};
    }
    std::lock_guard lock(Link().tableGuard);
    const int slot = Link().table.Resolve(id != nullptr ? id : "");
    return slot < 0 ? Target{113, -1} : Target{0, slot};
}

std::unique_lock<std::mutex> LockRequests(int slot) {
    return std::unique_lock(Slot(slot).requestGuard);
}

}  // namespace velquist
