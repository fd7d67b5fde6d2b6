/*
 * Finds a text file for an extensionless resource path and reads it whole. Load and Exists share
 * Find, which looks in the overlay folder first, if one is set, and then in the root. Both folders
 * are shared state, and no result is cached, so a changed folder or file counts from the next
 * call.
 */
#include "engine/core/TextAssets.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

#ifdef BALLSORT_ASSETS_DIR
constexpr const char* kDefaultRoot = BALLSORT_ASSETS_DIR;
#else
constexpr const char* kDefaultRoot = "assets";
#endif

constexpr std::array<const char*, 3> kExtensions = {".csv", ".json", ".txt"};

std::string& RootRef() {
    static std::string root = kDefaultRoot;
    return root;
}

std::string& OverlayRef() {
    static std::string overlay;
    return overlay;
}

std::optional<std::filesystem::path> FindUnder(const std::string& pRoot, const std::string& pPath) {
    for (const char* ext : kExtensions) {
        // The extension is appended, not substituted, so a dot in the name survives: "a.b" becomes
        // "a.b.csv".
        std::filesystem::path file = std::filesystem::path(pRoot) / (pPath + ext);
        // With an error code, an unreadable folder counts as no file instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> Find(const std::string& pPath) {
    if (pPath.empty()) return std::nullopt;
    // The overlay wins with whichever extension it has: its .txt hides a .csv of the same name in
    // the root.
    if (!OverlayRef().empty())
        if (auto file = FindUnder(OverlayRef(), pPath)) return file;
    return FindUnder(RootRef(), pPath);
}

}  // namespace

std::optional<std::string> TextAssets::Load(const std::string& pPath) {
    const auto file = Find(pPath);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file sets the fail bit on text, not the bad bit on in, so it loads as an empty
    // string.
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

bool TextAssets::Exists(const std::string& pPath) { return Find(pPath).has_value(); }

const std::string& TextAssets::Root() { return RootRef(); }

void TextAssets::SetRoot(const std::string& pRoot) { RootRef() = pRoot; }

const std::string& TextAssets::OverlayRoot() { return OverlayRef(); }

void TextAssets::SetOverlayRoot(const std::string& pRoot) { OverlayRef() = pRoot; }

}  // namespace engine
