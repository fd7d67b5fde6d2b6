#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Linked GL programs kept as the driver's own binaries in one file of the data folder
// (gl_programs.cache), so a later start loads them with glProgramBinary instead of running the
// GLSL compiler, whose first use alone costs more than the rest of the shader work together.
// A binary is found by a key over the program's name and its exact prepared sources, so an
// edited shader never meets an old binary. The file belongs to one driver: binaries from another
// vendor, renderer or driver version are dropped as a whole.
//
// The file is read on the first program built (GlProgram::Build, with a current context). Once
// the driver has made a program from a binary, the binary's bytes are let go (the file holds
// them) and read back from the file only when the file is written again or the same program is
// made once more (a new context).
// The cache stays off when the data folder is unknown or the context offers no binary formats;
// programs then compile as they would without it. A damaged file is logged and started over.
// Everything runs on the main thread, like the rest of GL.
class GlProgramCache {
public:
    // The strings that tell one driver build from another.
    struct Driver {
        std::string vendor, renderer, version;
        bool operator==(const Driver&) const = default;
    };
    struct Entry {
        uint32_t format = 0;  // the driver's binary format (a GLenum)
        std::string bytes;
        bool operator==(const Entry&) const = default;
    };
    struct Contents {
        Driver driver;
        std::map<uint64_t, Entry> entries;
    };
    // What happened since the cache was loaded (or Reset), for logs and tests.
    struct Counts {
        int restored = 0;  // programs made from a stored binary
        int rejected = 0;  // stored binaries the driver refused (dropped, compiled instead)
        int stored = 0;    // binaries added after a compile
    };

    // The lookup key of a program: its name and the sources as handed to the compiler.
    static uint64_t Key(std::string_view pName, std::string_view pVertexSource, std::string_view pFragmentSource);

    // The file's bytes for pContents.
    static std::string Encode(const Contents& pContents);
    // The contents of a file made by Encode, or nullopt with the reason in pWhy when the bytes
    // are not such a file (truncated, another format, a bad checksum, lengths past the end).
    static std::optional<Contents> Decode(std::string_view pBytes, std::string& pWhy);
    // The entries a start on pDriver keeps from the file pPath holding pBytes: all of them when
    // the file is whole and was made by the same driver, otherwise none and one log line
    // (a warning for a damaged file, an info line for another driver's).
    static std::map<uint64_t, Entry> Adopt(std::string_view pBytes, const Driver& pDriver, const std::string& pPath);

    // Loads the file on first use (needs a current GL context); true when binaries are kept.
    static bool Active();
    // A linked program made from the binary stored for pKey, or 0 when there is none or the
    // driver refuses it (the entry is then dropped and pName's program should be compiled).
    static unsigned int Restore(std::string_view pName, uint64_t pKey);
    // True when a binary is stored for pKey (loads the file on first use, as Active does).
    static bool Has(uint64_t pKey);
    // Drops the binary stored for pKey, of a program no later start builds (saved with the
    // next SaveIfChanged).
    static void Forget(uint64_t pKey);
    // Reads the binary of the linked program pProgram (linked with the retrievable hint set)
    // and keeps it under pKey.
    static void Remember(uint64_t pKey, unsigned int pProgram);

    // Writes the whole file (atomically) when entries were added or dropped since it was loaded
    // or last saved; false (and a warning) when the write fails. A no-op while the cache is off.
    static bool SaveIfChanged();
    // Forgets the loaded state, so the next program built reads the file again.
    static void Reset();

    // The file in use, "" before the first load or while off.
    static const std::string& Path();
    static size_t EntryCount();
    static Counts Stats();
};

}  // namespace engine
