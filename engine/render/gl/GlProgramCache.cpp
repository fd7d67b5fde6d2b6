#include "engine/render/gl/GlProgramCache.h"

#include <epoxy/gl.h>

#include <set>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace engine {

namespace {

// The file: magic, format version, the driver's three strings (each a 32-bit length and its
// bytes), the entry count, the entries (64-bit key, 32-bit binary format, 32-bit length, bytes)
// and a 64-bit FNV-1a checksum over everything before it. Numbers are little-endian.
constexpr std::string_view kMagic = "BSGLPROG";
constexpr uint32_t kVersion = 1;
constexpr size_t kChecksumSize = 8;
// Far beyond any real driver string or program binary; a larger length is damage, not data.
constexpr uint32_t kMaxString = 4096;
constexpr uint32_t kMaxBinary = 64u << 20;
constexpr size_t kEntryHeader = 8 + 4 + 4;
constexpr const char* kFileName = "/gl_programs.cache";

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

uint64_t Fnv1a(std::string_view pBytes, uint64_t pHash = kFnvOffset) {
    for (unsigned char c : pBytes) {
        pHash ^= c;
        pHash *= kFnvPrime;
    }
    return pHash;
}

template <class T>
void PutNumber(std::string& pOut, T pValue) {
    for (size_t i = 0; i < sizeof(T); ++i) pOut.push_back(char((pValue >> (8 * i)) & 0xff));
}

void PutString(std::string& pOut, std::string_view pText) {
    PutNumber(pOut, uint32_t(pText.size()));
    pOut.append(pText);
}

// Reads numbers and byte runs off the front of a buffer; every read checks what is left, so a
// length from the file can never reach past its end.
class Reader {
public:
    explicit Reader(std::string_view pBytes) : m_Bytes(pBytes) {}

    size_t Left() const { return m_Bytes.size() - m_At; }

    // A little-endian unsigned number of T's size.
    template <class T>
    bool Number(T& pValue) {
        if (Left() < sizeof(T)) return false;
        pValue = 0;
        for (size_t i = 0; i < sizeof(T); ++i) pValue |= T(uint8_t(m_Bytes[m_At + i])) << (8 * i);
        m_At += sizeof(T);
        return true;
    }

    bool Bytes(size_t pCount, std::string& pOut) {
        if (Left() < pCount) return false;
        pOut.assign(m_Bytes.substr(m_At, pCount));
        m_At += pCount;
        return true;
    }

private:
    std::string_view m_Bytes;
    size_t m_At = 0;
};

bool ReadString(Reader& pReader, std::string& pOut) {
    uint32_t length = 0;
    return pReader.Number(length) && length <= kMaxString && pReader.Bytes(length, pOut);
}

std::string GlString(GLenum pName) {
    const GLubyte* text = glGetString(pName);
    return text ? reinterpret_cast<const char*>(text) : "";
}

enum class Mode { Unloaded, Off, On };

struct State {
    Mode mode = Mode::Unloaded;
    std::string path;
    GlProgramCache::Contents contents;
    // Entries whose programs were made from them: their bytes are let go (the file holds them)
    // and read back from the file when it is written again or the program is made once more.
    std::set<uint64_t> restored;
    bool changed = false;
    GlProgramCache::Counts counts;
};

State& S() {
    static State s;
    return s;
}

void Load() {
    State& s = S();
    s.mode = Mode::Off;
    const std::string& folder = Files::PersistentDataPath();
    if (folder.empty()) return;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0) {
        Log::Info("GL program cache off: the driver offers no program binary format");
        return;
    }
    s.path = folder + kFileName;
    s.contents.driver = {GlString(GL_VENDOR), GlString(GL_RENDERER), GlString(GL_VERSION)};
    if (std::optional<std::string> bytes = Files::ReadAll(s.path))
        s.contents.entries = GlProgramCache::Adopt(*bytes, s.contents.driver, s.path);
    s.mode = Mode::On;
}

void ReleaseRestored() {
    State& s = S();
    for (uint64_t key : s.restored)
        if (auto it = s.contents.entries.find(key); it != s.contents.entries.end()) std::string().swap(it->second.bytes);
}

// Reads back from the file the bytes of the restored entries. An entry the file no longer holds
// (it was removed or damaged meanwhile) is dropped: its program is compiled the next time.
void RefillRestored() {
    State& s = S();
    bool missing = false;
    for (uint64_t key : s.restored)
        if (auto it = s.contents.entries.find(key); it != s.contents.entries.end() && it->second.bytes.empty())
            missing = true;
    if (!missing) return;
    std::map<uint64_t, GlProgramCache::Entry> file;
    if (std::optional<std::string> bytes = Files::ReadAll(s.path))
        file = GlProgramCache::Adopt(*bytes, s.contents.driver, s.path);
    for (uint64_t key : s.restored) {
        auto it = s.contents.entries.find(key);
        if (it == s.contents.entries.end() || !it->second.bytes.empty()) continue;
        auto stored = file.find(key);
        if (stored != file.end() && stored->second.format == it->second.format && !stored->second.bytes.empty()) {
            it->second.bytes = std::move(stored->second.bytes);
        } else {
            s.contents.entries.erase(it);
            s.changed = true;
        }
    }
}

}  // namespace

uint64_t GlProgramCache::Key(std::string_view pName, std::string_view pVertexSource, std::string_view pFragmentSource) {
    // Each part goes in with its length, so moving text from one part to the next changes the key.
    uint64_t hash = kFnvOffset;
    for (std::string_view part : {pName, pVertexSource, pFragmentSource}) {
        std::string length;
        PutNumber(length, uint64_t(part.size()));
        hash = Fnv1a(part, Fnv1a(length, hash));
    }
    return hash;
}

std::string GlProgramCache::Encode(const Contents& pContents) {
    std::string out(kMagic);
    PutNumber(out, kVersion);
    PutString(out, pContents.driver.vendor);
    PutString(out, pContents.driver.renderer);
    PutString(out, pContents.driver.version);
    PutNumber(out, uint32_t(pContents.entries.size()));
    for (const auto& [key, entry] : pContents.entries) {
        PutNumber(out, key);
        PutNumber(out, entry.format);
        PutString(out, entry.bytes);
    }
    PutNumber(out, Fnv1a(out));
    return out;
}

std::optional<GlProgramCache::Contents> GlProgramCache::Decode(std::string_view pBytes, std::string& pWhy) {
    if (pBytes.size() < kMagic.size() + 4 + kChecksumSize) {
        pWhy = "too short";
        return std::nullopt;
    }
    if (pBytes.substr(0, kMagic.size()) != kMagic) {
        pWhy = "not a program cache";
        return std::nullopt;
    }
    std::string_view body = pBytes.substr(0, pBytes.size() - kChecksumSize);
    Reader tail(pBytes.substr(body.size()));
    Reader reader(body.substr(kMagic.size()));
    uint32_t version = 0;
    uint64_t checksum = 0;
    reader.Number(version);
    tail.Number(checksum);
    if (version != kVersion) {
        pWhy = "format version " + std::to_string(version) + ", expected " + std::to_string(kVersion);
        return std::nullopt;
    }
    if (checksum != Fnv1a(body)) {
        pWhy = "bad checksum";
        return std::nullopt;
    }

    Contents contents;
    uint32_t count = 0;
    if (!ReadString(reader, contents.driver.vendor) || !ReadString(reader, contents.driver.renderer) ||
        !ReadString(reader, contents.driver.version) || !reader.Number(count)) {
        pWhy = "bad driver strings";
        return std::nullopt;
    }
    if (count > reader.Left() / kEntryHeader) {
        pWhy = "entry count " + std::to_string(count) + " past the end";
        return std::nullopt;
    }
    for (uint32_t n = 0; n < count; ++n) {
        uint64_t key = 0;
        uint32_t length = 0;
        Entry entry;
        if (!reader.Number(key) || !reader.Number(entry.format) || !reader.Number(length) || length > kMaxBinary ||
            !reader.Bytes(length, entry.bytes)) {
            pWhy = "entry " + std::to_string(n) + " runs past the end";
            return std::nullopt;
        }
        contents.entries[key] = std::move(entry);
    }
    if (reader.Left() != 0) {
        pWhy = "bytes after the last entry";
        return std::nullopt;
    }
    return contents;
}

std::map<uint64_t, GlProgramCache::Entry> GlProgramCache::Adopt(std::string_view pBytes, const Driver& pDriver,
                                                                const std::string& pPath) {
    std::string why;
    std::optional<Contents> contents = Decode(pBytes, why);
    if (!contents) {
        Log::Warning("GL program cache " + pPath + " is damaged (" + why + "); it is rebuilt");
        return {};
    }
    if (!(contents->driver == pDriver)) {
        Log::Info("GL program cache " + pPath + " was made by another driver (" + contents->driver.renderer + ", " +
                  contents->driver.version + "); it is rebuilt");
        return {};
    }
    return std::move(contents->entries);
}

bool GlProgramCache::Active() {
    if (S().mode == Mode::Unloaded) Load();
    return S().mode == Mode::On;
}

bool GlProgramCache::Has(uint64_t pKey) { return Active() && S().contents.entries.count(pKey) > 0; }

void GlProgramCache::Forget(uint64_t pKey) {
    State& s = S();
    s.restored.erase(pKey);
    if (s.mode == Mode::On && s.contents.entries.erase(pKey) > 0) s.changed = true;
}

unsigned int GlProgramCache::Restore(std::string_view pName, uint64_t pKey) {
    State& s = S();
    if (s.mode != Mode::On) return 0;
    // Made once already in this process (a new context): its bytes come back from the file.
    if (s.restored.count(pKey) > 0) RefillRestored();
    auto it = s.contents.entries.find(pKey);
    if (it == s.contents.entries.end()) return 0;
    Entry& entry = it->second;
    GLuint program = glCreateProgram();
    glProgramBinary(program, GLenum(entry.format), entry.bytes.data(), GLsizei(entry.bytes.size()));
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) {
        ++s.counts.restored;
        // The driver has made the program; the file still holds the bytes.
        s.restored.insert(pKey);
        ReleaseRestored();
        return program;
    }
    glDeleteProgram(program);
    // A format the driver no longer knows also raises GL_INVALID_ENUM; the compile that follows
    // makes up for it, so it must not show up as an error of whichever pass built the program.
    while (glGetError() != GL_NO_ERROR) {
    }
    Log::Info("GL program cache: the driver refuses the stored binary of " + std::string(pName) +
              "; it is compiled again");
    s.restored.erase(pKey);
    s.contents.entries.erase(it);
    s.changed = true;
    ++s.counts.rejected;
    return 0;
}

void GlProgramCache::Remember(uint64_t pKey, unsigned int pProgram) {
    State& s = S();
    if (s.mode != Mode::On) return;
    GLint length = 0;
    glGetProgramiv(pProgram, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || uint32_t(length) > kMaxBinary) return;
    Entry entry;
    entry.bytes.resize(size_t(length));
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(pProgram, length, &written, &format, entry.bytes.data());
    if (written <= 0) return;
    entry.bytes.resize(size_t(written));
    entry.format = format;
    s.restored.erase(pKey);
    s.contents.entries[pKey] = std::move(entry);
    s.changed = true;
    ++s.counts.stored;
}

bool GlProgramCache::SaveIfChanged() {
    State& s = S();
    if (s.mode != Mode::On || !s.changed) return true;
    RefillRestored();
    bool saved = Files::WriteAtomic(s.path, Encode(s.contents));
    ReleaseRestored();
    if (!saved) {
        Log::Warning("GL program cache " + s.path + " could not be saved; programs are compiled again next start");
        return false;
    }
    s.changed = false;
    return true;
}

void GlProgramCache::Reset() { S() = State{}; }

const std::string& GlProgramCache::Path() { return S().path; }

size_t GlProgramCache::EntryCount() { return S().contents.entries.size(); }

GlProgramCache::Counts GlProgramCache::Stats() { return S().counts; }

}  // namespace engine
