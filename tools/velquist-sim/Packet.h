#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One 63-byte terminal packet: code and payload length as little-endian 16-bit words, then up to
// 59 payload bytes, zero-padded.
inline constexpr std::size_t kPacketSize = 63;
inline constexpr std::size_t kMaxPayload = 59;

using Bytes = std::vector<std::uint8_t>;
using WireBytes = std::array<std::uint8_t, kPacketSize>;

struct Packet {
    std::uint16_t code = 0;
    Bytes payload;
};

WireBytes Encode(const Packet& packet);

// The decoded packet and whatever is wrong with its framing (empty when nothing is).
struct Decoded {
    Packet packet;
    std::size_t declaredLength = 0;
    std::string fault;
};
Decoded Decode(const WireBytes& wire);

std::string ToHex(const std::uint8_t* data, std::size_t size);
inline std::string ToHex(const Bytes& bytes) {
    return ToHex(bytes.data(), bytes.size());
}
// Returns false when the text is not an even number of hex digits.
bool FromHex(std::string_view text, Bytes& out);

void PutU32(Bytes& out, std::size_t offset, std::uint32_t value);
std::uint32_t GetU32(const Bytes& in, std::size_t offset);
// The text of a fixed field: its bytes up to the first NUL or the end of the field.
std::string FieldText(const Bytes& in, std::size_t offset, std::size_t size);
