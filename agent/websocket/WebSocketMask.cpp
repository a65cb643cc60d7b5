#include "WebSocketMask.h"

#include <cstring>

void ApplyMask(char* target, const char* source, std::size_t n, const TMaskingKey& key,
               std::uint64_t offset) {
    unsigned char padrao[8];
    for (std::size_t i = 0; i < 8; ++i) {
        padrao[i] = key[(offset + i) % 4];
    }
    std::uint64_t padrao64;
    std::memcpy(&padrao64, padrao, 8);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t bloco;
        std::memcpy(&bloco, source + i, 8);
        bloco ^= padrao64;
        std::memcpy(target + i, &bloco, 8);
    }
    for (; i < n; ++i) {
        target[i] = char(source[i] ^ padrao[i % 8]);
    }
}
