#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine::framehash {

// Mixes one value into a running hash of what a pass will draw; a frame whose passes hash the
// same as the last drawn one need not be drawn again.
inline std::uint64_t Mix(std::uint64_t pHash, std::uint64_t pValue) {
    pHash ^= pValue + 0x9E3779B97F4A7C15ull + (pHash << 6) + (pHash >> 2);
    return pHash * 0xBF58476D1CE4E5B9ull;
}

// Mixes raw bytes in (floats of matrices, colours, vertices), eight at a time.
inline std::uint64_t MixBytes(std::uint64_t pHash, const void* pData, std::size_t pSize) {
    const auto* bytes = static_cast<const unsigned char*>(pData);
    std::size_t i = 0;
    for (; i + 8 <= pSize; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        pHash = Mix(pHash, word);
    }
    std::uint64_t tail = 0;
    if (i < pSize) std::memcpy(&tail, bytes + i, pSize - i);
    return Mix(pHash, tail ^ pSize);
}

}  // namespace engine::framehash
