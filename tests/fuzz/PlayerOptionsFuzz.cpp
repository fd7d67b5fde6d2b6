// The player's command line: the input is the arguments, separated by NUL bytes.
#include <string>
#include <vector>

#include "engine/platform/PlayerOptions.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize) {
    std::vector<std::string> args{"ballsort"};
    std::string current;
    for (char ch : fuzz::Text(pData, pSize)) {
        if (ch == '\0') {
            args.push_back(current);
            current.clear();
        } else {
            current += ch;
        }
    }
    // Text after the last NUL is an argument too, so empty input still gives one empty argument
    // after the program name.
    args.push_back(current);
    std::vector<const char*> argv;
    // The pointers borrow from args, so they are taken once it has stopped growing; a later
    // push_back could leave them dangling.
    for (const auto& a : args) argv.push_back(a.c_str());
    std::string error;
    const auto options = engine::PlayerOptions::Parse(static_cast<int>(argv.size()), argv.data(), error);
    if (options) (void)options->FrameStep();
    return 0;
}
