#pragma once
#include <cstdint>
#include <string>

#include "data/MultiPlatformType.h"

// The build settings of one platform. Only curPlatform, isSelected and bundleVersionCode are
// read while the game runs; the rest serve the build tooling.
struct MultiPlatformItem {
    MultiPlatformItem() = default;
    // A platform item with the icon folder of that platform.
    MultiPlatformItem(MultiPlatformType pPlatform, bool pSelected)
        : curPlatform(pPlatform),
          isSelected(pSelected),
          iconFolder(pPlatform == MultiPlatformType::iOS ? "_Game/UI/_Icons/iOS" : "_Game/UI/_Icons/GP") {}

    bool foldout = true;
    MultiPlatformType curPlatform = MultiPlatformType::iOS;
    bool isSelected = false;
    std::string bundleId;
    std::string bundleVersion = "0.0.1";
    std::string iconFolder = "_Game/UI/_Icons/GP";
    std::string scriptingDefs;
    std::string CompanyName;
    std::string ProductName;
    std::int32_t bundleVersionCode = 1;
    std::int32_t targetSdk = 28;
    std::string keystoreName;
    std::string keystorePass;
    std::string keyaliasName;
    std::string keyaliasPass;
};
