/*
 * Turns a load state into a fixed text; the switch has no default, so a value outside the
 * enumerators falls through to "Unknown".
 */
#include "ads/ZelAdsStatus.h"

const char* ZelAdsStatusName(ZelAdsStatus pStatus) {
    switch (pStatus) {
        case ZelAdsStatus::ShouldShow:
            return "ShouldShow";
        case ZelAdsStatus::InRequest:
            return "InRequest";
        case ZelAdsStatus::Loaded:
            return "Loaded";
        case ZelAdsStatus::LoadFailed:
            return "LoadFailed";
        case ZelAdsStatus::Closed:
            return "Closed";
        case ZelAdsStatus::InPlay:
            return "InPlay";
    }
    return "Unknown";
}
