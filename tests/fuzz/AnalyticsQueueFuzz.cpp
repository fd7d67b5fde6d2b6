// The analytics client's files as it reads them back on opening: the collector file (one JSON
// object per event, whose ids it must not write again) before a line "#queue#", the queue
// database's bytes after it. Whatever they hold, the client opens, takes one more event, sends
// and closes, and the collector ends in a line that reads as that event.
#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "device/AnalyticsClient.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    const auto [collector, queue] = fuzz::SplitAt(fuzz::Text(pData, pSize), "#queue#\n");
    const std::string folder = fuzz::ScratchFolder() + "/analytics";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    fuzz::WriteFile(folder + "/" + AnalyticsClient::CollectorFile, collector);
    if (!queue.empty()) fuzz::WriteFile(folder + "/" + AnalyticsClient::QueueFile, queue);

    AnalyticsClient::ResetForTests();
    const bool opened = AnalyticsClient::Open(folder);
    AnalyticsClient::Init("key", "channel");
    AnalyticsClient::OnEventLabel("FuzzEvent", "last");
    AnalyticsClient::Flush();
    AnalyticsClient::Close();
    AnalyticsClient::ResetForTests();
    if (!opened) return 0;

    std::ifstream in(folder + "/" + AnalyticsClient::CollectorFile);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    const nlohmann::json event = nlohmann::json::parse(last, nullptr, false);
    if (event.is_discarded() || event.value("key", "") != "FuzzEvent" || event.value("value", "") != "last")
        std::abort();
    return 0;
}
