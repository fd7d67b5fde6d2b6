/*
 * Writes a 44-byte RIFF/WAVE header field by field, then every sample as a 16-bit integer; all
 * numbers go through one byte-wise writer, so the host's byte order doesn't matter.
 */
#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace {
// Low byte first, as WAV wants: 36 in four bytes goes out as 24 00 00 00 (hex).
void Put(std::ofstream& pOut, std::uint32_t pValue, int pBytes) {
    for (int i = 0; i < pBytes; ++i) pOut.put(char((pValue >> (8 * i)) & 0xff));
}
}  // namespace

bool WriteWav(const std::string& pPath, const std::vector<float>& pSamples, int pChannels, int pRate) {
    std::ofstream out(pPath, std::ios::binary);
    if (!out) return false;
    auto dataBytes = std::uint32_t(pSamples.size() * 2);
    out.write("RIFF", 4);
    Put(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);
    Put(out, 1, 2);  // integer PCM
    Put(out, std::uint32_t(pChannels), 2);
    Put(out, std::uint32_t(pRate), 4);
    Put(out, std::uint32_t(pRate * pChannels * 2), 4);
    Put(out, std::uint32_t(pChannels * 2), 2);
    Put(out, 16, 2);
    out.write("data", 4);
    Put(out, dataBytes, 4);
    // Clamping comes first so that a sample of 1.5 becomes 32767 instead of wrapping negative.
    for (float s : pSamples) Put(out, std::uint32_t(std::uint16_t(std::int16_t(std::lrint(std::clamp(s, -1.0f, 1.0f) * 32767)))), 2);
    return bool(out);
}
