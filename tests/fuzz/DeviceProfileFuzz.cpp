// The phone simulator's profile file (--device FILE) as the stand-ins read it: loaded over the
// defaults, merged again as the automation's "device" command does, and asked for the entries
// and delays the stand-ins use.
#include <cstdlib>
#include <string>

#include "device/DeviceProfile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    const std::string path = fuzz::ScratchFolder() + "/profile.json";
    fuzz::WriteFile(path, fuzz::Text(pData, pSize));

    device::DeviceProfile profile;
    std::string error;
    if (!profile.Load(path, error)) {
        if (error.empty()) std::abort();
        // A profile that can't be read leaves the healthy phone's defaults.
        if (profile.Entry("ads") != device::DeviceProfile::Defaults()["ads"]) std::abort();
        return 0;
    }
    static const char* const kEntries[] = {"permissions", "login", "exit", "ads", "tap_delay", "analytics"};
    for (const char* entry : kEntries) {
        const nlohmann::json value = profile.Entry(entry);
        for (int call = 0; call < 3; ++call) profile.NextCall(entry);
        for (const char* member : {"delay", "init_delay", "load_delay", "timeout_delay", "answer"})
            profile.Seconds(entry, member, 0.5);
        if (value.is_object() && !profile.Merge(nlohmann::json{{entry, value}}, error)) std::abort();
    }
    return 0;
}
