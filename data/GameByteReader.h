#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/GameBetterList.h"

// Reads UTF-8 text from a byte buffer: lines, the key=value dictionary form of the language
// texts, and comma-separated records that may span lines. Main thread only.
class GameByteReader {
public:
    // Reads from these bytes.
    explicit GameByteReader(std::vector<std::uint8_t> pBytes);
    // Reads from a loaded text resource's bytes (a leading UTF-8 byte-order mark is dropped);
    // nullopt, a missing resource, gives a reader with nothing to read.
    explicit GameByteReader(const std::optional<std::string>& pResourceText);

    // True while there is a buffer and the read position is inside it.
    bool canRead() const;

    // The text of pCount bytes from pStart (clamped to the buffer).
    static std::string ReadLine(std::string_view pBuffer, int pStart, int pCount);
    // The next non-empty line, or nullopt at the end.
    std::optional<std::string> ReadLine();
    // The next line without its terminator (CR or LF), or nullopt at the end. With
    // pSkipEmptyLines every control byte before the line is skipped first.
    std::optional<std::string> ReadLine(bool pSkipEmptyLines);

    // Reads every remaining "key = value" line: both sides trimmed, "\n" in a value becomes a
    // line feed, "//" lines and lines without both sides are skipped, later keys win.
    std::unordered_map<std::string, std::string> ReadDictionary();

    // The cells of the next comma-separated record, in the shared list mTemp; nullptr at the
    // end. Quoted cells may hold commas, doubled quotes and line ends. The list is reused by the
    // next call of any reader, so take the cells out first.
    GameBetterList<std::string>* ReadCSV();

    std::optional<std::string> mBuffer;
    std::int32_t mOffset = 0;
    static inline GameBetterList<std::string> mTemp;
};
