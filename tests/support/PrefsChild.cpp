// Writes rounds of settings forever so a test can kill it at any moment and check that the
// store holds exactly what was committed. Round i sets, in this order:
//   counter = i, text = "value-<i>", half = i * 0.5
// and only then prints "<i>\n" to stdout (one write, flushed). So when the last complete
// line read is k, every key holds round k or k + 1, in the order they are set.
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    if (!engine::Prefs::Open(argv[1])) {
        engine::Log::Error(std::string("cannot open the store in ") + argv[1]);
        return 1;
    }
    for (long long i = 1;; ++i) {
        engine::Prefs::SetInt("counter", static_cast<int>(i));
        engine::Prefs::SetString("text", "value-" + std::to_string(i));
        engine::Prefs::SetFloat("half", static_cast<float>(i) * 0.5f);
        std::printf("%lld\n", i);
        std::fflush(stdout);
    }
}
