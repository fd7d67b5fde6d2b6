// Queues analytics events forever so a test can kill it at any moment and check that every
// queued event reaches the collector exactly once. Event i has the key "k<i>" (i from the first
// argument on); "<i>\n" is printed (one write, flushed) only after Enqueue returned. Every few
// events it also sends the queue itself, so kills land inside collector writes as well.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "device/AnalyticsClient.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DIR FIRST\n", argv[0]);
        return 2;
    }
    if (!AnalyticsClient::Open(argv[1])) return 1;
    for (long long i = std::atoll(argv[2]);; ++i) {
        AnalyticsClient::Enqueue({{"kind", "event"}, {"key", "k" + std::to_string(i)}});
        std::printf("%lld\n", i);
        std::fflush(stdout);
        if (i % 7 == 0) AnalyticsClient::Flush();
    }
}
