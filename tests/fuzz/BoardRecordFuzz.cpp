// Board records (random-level and tutorial record files) as the game reads them back, and every
// board read must write and read back to the same board.
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "game/GameBallContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    const auto board = GameBallContainer::BoardFromJson(fuzz::Text(pData, pSize));
    if (!board) return 0;
    const std::string written = GameBallContainer::BoardToJson(*board);
    const auto again = GameBallContainer::BoardFromJson(written);
    if (!again || GameBallContainer::BoardToJson(*again) != written) std::abort();
    return 0;
}
