#pragma once
// Shared set-up of the fuzz targets: a quiet log and a scratch folder of their own.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace fuzz {

inline std::string_view Text(const std::uint8_t* pData, std::size_t pSize) {
    return {reinterpret_cast<const char*>(pData), pSize};
}

// Log lines are made (their formatting is under test too) but not printed.
inline void QuietLog() { engine::Log::SetEcho(false); }

// A folder under the temp folder for this process, made once; the target's files live there.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "ballsort-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    // Registered once the name exists, so it runs at exit before the name is destroyed.
    static const bool removedAtExit = (std::atexit([] {
                                           std::error_code ignored;
                                           std::filesystem::remove_all(folder, ignored);
                                       }),
                                       true);
    (void)removedAtExit;
    return folder;
}

inline void WriteFile(const std::string& pPath, std::string_view pText) {
    std::ofstream(pPath, std::ios::binary | std::ios::trunc).write(pText.data(), static_cast<std::streamsize>(pText.size()));
}

// Splits the input at the first occurrence of pMark: the part before and the part after.
inline std::pair<std::string_view, std::string_view> SplitAt(std::string_view pText, std::string_view pMark) {
    const std::size_t at = pText.find(pMark);
    if (at == std::string_view::npos) return {pText, {}};
    return {pText.substr(0, at), pText.substr(at + pMark.size())};
}

}  // namespace fuzz
