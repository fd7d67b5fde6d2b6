/*
 * Translates platform values to and from text through one name table that is searched in both
 * directions. The display name and the version text replace some of those names and fall back to
 * the table for the others.
 */
#include "data/MultiPlatformType.h"

#include <utility>

namespace {
// A new platform needs a row here: without one EnumName gives its number and FromName does not
// recognise its name. FromName compares these texts exactly, so changing a spelling breaks the
// lookup of names already stored or configured.
const std::pair<MultiPlatformType, const char*> kNames[] = {
    {MultiPlatformType::iOS, "iOS"},
    {MultiPlatformType::GooglePlay, "GooglePlay"},
    {MultiPlatformType::EmptyPack, "EmptyPack"},
    {MultiPlatformType::JuLiang, "JuLiang"},
    {MultiPlatformType::ShunWan, "ShunWan"},
    {MultiPlatformType::Vivo, "Vivo"},
    {MultiPlatformType::Oppo, "Oppo"},
    {MultiPlatformType::XiaoMi, "XiaoMi"},
    {MultiPlatformType::YingYongBao, "YingYongBao"},
    {MultiPlatformType::P233, "P233"},
    {MultiPlatformType::P2345, "P2345"},
    {MultiPlatformType::YouTou, "YouTou"},
    {MultiPlatformType::FuZhou, "FuZhou"},
    {MultiPlatformType::Taptap, "Taptap"},
    {MultiPlatformType::Ohayoo, "Ohayoo"},
    {MultiPlatformType::P4399, "P4399"},
    {MultiPlatformType::MeiZu, "MeiZu"},
    {MultiPlatformType::Tencent, "Tencent"},
    {MultiPlatformType::TouTiao, "TouTiao"},
    {MultiPlatformType::momoyu, "momoyu"},
    {MultiPlatformType::hykb, "hykb"},
    {MultiPlatformType::QuTouTiao, "QuTouTiao"},
};
}  // namespace

std::string ExtensionMethods::EnumName(MultiPlatformType pType) {
    for (const auto& [type, name] : kNames)
        if (type == pType) return name;
    // A value without a row, such as 9, becomes "9", a text FromName does not read back.
    return std::to_string(static_cast<int>(pType));
}

std::optional<MultiPlatformType> ExtensionMethods::FromName(const std::string& pName) {
    for (const auto& [type, name] : kNames)
        if (pName == name) return type;
    return std::nullopt;
}

std::string ExtensionMethods::GetName(MultiPlatformType pType) {
    switch (pType) {
        case MultiPlatformType::EmptyPack:
            return "白包";
        case MultiPlatformType::JuLiang:
            return "巨量";
        case MultiPlatformType::ShunWan:
            return "瞬玩";
        case MultiPlatformType::YingYongBao:
            return "应用宝";
        case MultiPlatformType::P233:
            return "233小游戏";
        case MultiPlatformType::P2345:
            return "2345";
        default:
            // Platforms without a case keep their table name, so Vivo shows as "Vivo" while P2345
            // shows as "2345".
            return EnumName(pType);
    }
}

std::string ExtensionMethods::GetVersionPlatform(MultiPlatformType pType) {
    // "Empty" is display text: FromName knows this platform as "EmptyPack" and returns nullopt for
    // "Empty".
    return pType == MultiPlatformType::EmptyPack ? "Empty" : EnumName(pType);
}
