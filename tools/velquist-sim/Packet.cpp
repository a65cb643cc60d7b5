#include "Packet.h"

#include <algorithm>

WireBytes Encode(const Packet& packet) {
    WireBytes wire{};
    const std::size_t length = std::min(packet.payload.size(), kMaxPayload);
    wire[0] = packet.code & 0xFF;
    wire[1] = packet.code >> 8;
    wire[2] = length & 0xFF;
    wire[3] = length >> 8;
    std::copy_n(packet.payload.begin(), length, wire.begin() + 4);
    return wire;
}

Decoded Decode(const WireBytes& wire) {
    Decoded result;
    result.packet.code = wire[0] | (wire[1] << 8);
    const std::size_t length = wire[2] | (wire[3] << 8);
    result.declaredLength = length;
    if (length > kMaxPayload) {
        result.fault = "payload length " + std::to_string(length) + " above 59";
        result.packet.payload.assign(wire.begin() + 4, wire.end());
        return result;
    }
    result.packet.payload.assign(wire.begin() + 4, wire.begin() + 4 + length);
    if (std::any_of(wire.begin() + 4 + length, wire.end(), [](std::uint8_t b) { return b != 0; })) {
        result.fault = "non-zero bytes after the payload";
    }
    return result;
}

std::string ToHex(const std::uint8_t* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 0x0F];
    }
    return text;
}

static int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool FromHex(std::string_view text, Bytes& out) {
    if (text.size() % 2 != 0) {
        return false;
    }
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        out.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return true;
}

void PutU32(Bytes& out, std::size_t offset, std::uint32_t value) {
    if (out.size() < offset + 4) {
        out.resize(offset + 4);
    }
    for (int i = 0; i < 4; ++i) {
        out[offset + i] = (value >> (8 * i)) & 0xFF;
    }
}

std::uint32_t GetU32(const Bytes& in, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | (offset + i < in.size() ? in[offset + i] : 0);
    }
    return value;
}

std::string FieldText(const Bytes& in, std::size_t offset, std::size_t size) {
    std::string text;
    for (std::size_t i = offset; i < offset + size && i < in.size() && in[i] != 0; ++i) {
        text += static_cast<char>(in[i]);
    }
    return text;
}
