// The GL program cache file from the data folder: whatever it holds decodes or is refused, and
// what decodes writes back to the same bytes' meaning.
#include <cstdlib>

#include "engine/render/gl/GlProgramCache.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    std::string why;
    const auto contents = engine::GlProgramCache::Decode(fuzz::Text(pData, pSize), why);
    if (!contents) return 0;
    const std::string encoded = engine::GlProgramCache::Encode(*contents);
    const auto again = engine::GlProgramCache::Decode(encoded, why);
    if (!again || engine::GlProgramCache::Encode(*again) != encoded) std::abort();
    return 0;
}
