// The byte reader of the language texts: lines, the key=value dictionary and CSV records.
#include <vector>

#include "data/GameByteReader.h"
#include "fuzz/FuzzSupport.h"

// Each block builds its own reader over the same bytes, so every form starts from the beginning of
// the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    const std::vector<std::uint8_t> bytes(pData, pData + pSize);
    {
        GameByteReader reader(bytes);
        while (reader.canRead()) {
            if (!reader.ReadCSV()) break;
        }
    }
    {
        GameByteReader reader(bytes);
        reader.ReadDictionary();
    }
    {
        GameByteReader reader(bytes);
        // The flag flips after each line, so one pass exercises both values of it.
        for (bool skip = false; reader.canRead(); skip = !skip)
            if (!reader.ReadLine(skip)) break;
    }
    // The second argument runs from -2 to 4, so negative values are tried: 7 bytes give -2, 13
    // give 4.
    GameByteReader::ReadLine(fuzz::Text(pData, pSize), static_cast<int>(pSize % 7) - 2, static_cast<int>(pSize));
    return 0;
}
