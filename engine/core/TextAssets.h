#pragma once
#include <optional>
#include <string>

namespace engine {

// Packaged text resources. A resource path such as "_GLD/BallGLD - Level" names a file
// under the resources root with one of the extensions .csv, .json or .txt, tried in that
// order. Main thread only.
class TextAssets {
public:
    // The whole text of the resource, or nullopt when no such file can be read.
    static std::optional<std::string> Load(const std::string& pPath);
    // True when Load would find the resource.
    static bool Exists(const std::string& pPath);

    // The folder resource paths are relative to; BALLSORT_ASSETS_DIR until set.
    static const std::string& Root();
    static void SetRoot(const std::string& pRoot);
    // A folder searched before the root, as a build packaged with those files would be;
    // empty (the default) for none.
    static const std::string& OverlayRoot();
    static void SetOverlayRoot(const std::string& pRoot);
};

}  // namespace engine
