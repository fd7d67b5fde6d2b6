#include "data/GlobalSettingData.h"

GlobalSettingData& GlobalSettingData::Instance() {
    static GlobalSettingData settings;
    return settings;
}
