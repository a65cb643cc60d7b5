#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using TMaskingKey = std::array<std::uint8_t, 4>;

// Copies n bytes from source to target, XORing byte i with key byte (offset + i) mod 4, so a
// payload can be unmasked piece by piece as its reads arrive. Works 8 bytes at a time.
void ApplyMask(char* target, const char* source, std::size_t n, const TMaskingKey& key,
               std::uint64_t offset);
