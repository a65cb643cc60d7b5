// The 63-byte packet that travels both ways, on TCP and on the serial port alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace velquist {

inline constexpr std::size_t kPacketSize = 63;
inline constexpr std::size_t kPayloadSize = 59;

using Packet = std::array<std::uint8_t, kPacketSize>;

// Command codes that the library handles itself; the request codes live with their exports.
namespace code {
inline constexpr std::uint8_t kPoll = 1;
inline constexpr std::uint8_t kPollAnswer = 2;
inline constexpr std::uint8_t kIdentify = 3;
inline constexpr std::uint8_t kIdentity = 4;
inline constexpr std::uint8_t kPing = 9;
inline constexpr std::uint8_t kPingAnswer = 10;
inline constexpr std::uint8_t kDataToTerminal = 27;
inline constexpr std::uint8_t kDataFromTerminal = 35;
inline constexpr std::uint8_t kNextBlock = 36;
inline constexpr std::uint8_t kStatus = 43;
inline constexpr std::uint8_t kKey = 47;
inline constexpr std::uint8_t kKeyAck = 48;
inline constexpr std::uint8_t kWaveFinished = 56;
}  // namespace code

// Copies at most 59 payload bytes; the length field normally equals the payload's size, but a
// few requests announce a length of their own (the folder header says 60).
Packet BuildPacket(std::uint16_t command, std::span<const std::uint8_t> payload,
                   std::uint16_t lengthField);
inline Packet BuildPacket(std::uint16_t command, std::span<const std::uint8_t> payload = {}) {
    return BuildPacket(command, payload, static_cast<std::uint16_t>(payload.size()));
}

// Receivers read the low bytes only.
inline std::uint8_t PacketCode(const Packet& packet) {
    return packet[0];
}
inline std::uint8_t PacketLength(const Packet& packet) {
    return packet[2];
}
inline const std::uint8_t* PacketPayload(const Packet& packet) {
    return packet.data() + 4;
}

}  // namespace velquist
