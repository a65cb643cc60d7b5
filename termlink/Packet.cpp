#include "Packet.h"

#include <algorithm>

namespace velquist {

Packet BuildPacket(std::uint16_t command, std::span<const std::uint8_t> payload,
                   std::uint16_t lengthField) {
    Packet packet{};
    packet[0] = static_cast<std::uint8_t>(command & 0xFF);
    packet[1] = static_cast<std::uint8_t>(command >> 8);
    packet[2] = static_cast<std::uint8_t>(lengthField & 0xFF);
    packet[3] = static_cast<std::uint8_t>(lengthField >> 8);
    std::copy_n(payload.begin(), std::min(payload.size(), kPayloadSize), packet.begin() + 4);
    return packet;
}

}  // namespace velquist
