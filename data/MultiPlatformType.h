#pragma once
#include <optional>
#include <string>

// The distribution platforms a build can serve; the value's name, spelled as here, names the
// platform in the app-info text and in the stored "LastSelectPlatform".
enum class MultiPlatformType {
    iOS = 0,
    GooglePlay = 1,
    EmptyPack = 2,
    JuLiang = 3,
    ShunWan = 4,
    Vivo = 5,
    Oppo = 6,
    XiaoMi = 7,
    YingYongBao = 8,
    P233 = 10,
    P2345 = 11,
    YouTou = 20,
    FuZhou = 30,
    Taptap = 40,
    Ohayoo = 50,
    P4399 = 60,
    MeiZu = 70,
    Tencent = 80,
    TouTiao = 90,
    momoyu = 100,
    hykb = 110,
    QuTouTiao = 120,
};

// Names and display texts of the platforms.
class ExtensionMethods {
public:
    // The enumeration name ("XiaoMi").
    static std::string EnumName(MultiPlatformType pType);
    // The platform named pName exactly; nullopt for any other text.
    static std::optional<MultiPlatformType> FromName(const std::string& pName);
    // Display name: the Chinese names of the home-market channels, else the enumeration name.
    static std::string GetName(MultiPlatformType pType);
    // The platform as the version text shows it: "Empty" for EmptyPack, else the enumeration name.
    static std::string GetVersionPlatform(MultiPlatformType pType);
};
