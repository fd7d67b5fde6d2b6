/*
 * Tests the store of linked GL programs at two levels. The first tests work on bytes alone:
 * Encode, Decode and Adopt are given good, damaged or foreign data, with no GL context. The later
 * ones build real programs in a window and follow a binary from Build through SaveIfChanged into
 * the file; after Reset, which stands in for a new start, it is read back from there. Counter
 * differences tell whether a program was restored, rejected or stored, and a drawn pixel proves
 * that it works. Order matters: what was not saved before a Reset cannot be found after it.
 */
#include "engine/render/gl/GlProgramCache.h"

#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <stdlib.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/Files.h"
#include "engine/platform/PlayerOptions.h"
#include "engine/platform/sdl/SdlWindowBackend.h"
#include "engine/render/gl/GlProgram.h"
#include "support/EngineFixture.h"
#include "support/GlWindowFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// An example identity for the byte-level tests, which never ask a real driver.
const GlProgramCache::Driver kDriver{"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", "OpenGL ES 3.2 Mesa 22.3.6"};
// Adopt receives the bytes separately, so this path need not exist; the tests look for it in the
// warning text.
const std::string kPath = "/data/gl_programs.cache";

GlProgramCache::Contents Sample() {
    GlProgramCache::Contents c;
    c.driver = kDriver;
    // The explicit length of 11 keeps the zero bytes at the start and the end; without it the
    // string would stop at the first one.
    c.entries[0x0123456789abcdefull] = {0x8d64, std::string("\0\x01\xff binary\0", 11)};
    c.entries[42] = {7, std::string(3000, '\x5a')};
    // The largest possible key together with empty data covers the edges of both fields.
    c.entries[~0ull] = {0, ""};
    return c;
}

// Where the first entry's length field sits in Encode(Sample()): magic, version, three driver
// strings, the count, then the smallest key's key and format.
size_t FirstEntryLengthAt() {
    // For kDriver this is 12 + 8 + 36 + 29 = 85 up to the count, then 4 + 8 + 4 more, so the
    // length sits at byte 101. The count is 16 bytes before it. The sum must follow any change to
    // the file layout.
    return 8 + 4 + (4 + kDriver.vendor.size()) + (4 + kDriver.renderer.size()) + (4 + kDriver.version.size()) + 4 + 8 + 4;
}

void PutU32At(std::string& pBytes, size_t pAt, uint32_t pValue) {
    // The lowest byte goes first, so the value 2 is written as 02 00 00 00 on any machine.
    for (int i = 0; i < 4; ++i) pBytes[pAt + size_t(i)] = char((pValue >> (8 * i)) & 0xff);
}

// Recomputes the trailing FNV-1a checksum, so a case reaches the checks behind it.
void Reseal(std::string& pBytes) {
    uint64_t hash = 14695981039346656037ull;
    // The last eight bytes hold the checksum itself and stay out of the hash.
    for (size_t n = 0; n + 8 < pBytes.size(); ++n) {
        hash ^= uint8_t(pBytes[n]);
        hash *= 1099511628211ull;
    }
    for (int i = 0; i < 8; ++i) pBytes[pBytes.size() - 8 + size_t(i)] = char((hash >> (8 * i)) & 0xff);
}

TEST(GlProgramCacheFile, RoundTripsEntriesAndDriver) {
    std::string bytes = GlProgramCache::Encode(Sample());
    std::string why;
    std::optional<GlProgramCache::Contents> back = GlProgramCache::Decode(bytes, why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->driver, kDriver);
    EXPECT_EQ(back->entries, Sample().entries);

    // A default-made store without entries must survive the trip as well, and count as a good
    // file.
    GlProgramCache::Contents empty;
    back = GlProgramCache::Decode(GlProgramCache::Encode(empty), why);
    ASSERT_TRUE(back) << why;
    EXPECT_TRUE(back->entries.empty());

    LogCapture log;
    EXPECT_EQ(GlProgramCache::Adopt(bytes, kDriver, kPath), Sample().entries);
    // A good file from the same driver is taken over without a word in the log.
    EXPECT_TRUE(log.lines.empty());
}

TEST(GlProgramCacheFile, KeyCoversNameAndBothSources) {
    const uint64_t key = GlProgramCache::Key("ui", "vertex", "fragment");
    EXPECT_EQ(key, GlProgramCache::Key("ui", "vertex", "fragment"));
    EXPECT_NE(key, GlProgramCache::Key("ux", "vertex", "fragment"));
    EXPECT_NE(key, GlProgramCache::Key("ui", "vertex ", "fragment"));
    EXPECT_NE(key, GlProgramCache::Key("ui", "vertex", "fragmenT"));
    // The same text split differently between the parts is another program.
    EXPECT_NE(key, GlProgramCache::Key("uiv", "ertex", "fragment"));
    EXPECT_NE(GlProgramCache::Key("ui", "ab", "c"), GlProgramCache::Key("ui", "a", "bc"));
}

TEST(GlProgramCacheFile, DamagedFileGivesNoEntriesAndOneWarning) {
    const std::string good = GlProgramCache::Encode(Sample());
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    // Cases without Reseal break the length or the checksum. Those with it carry a correct
    // checksum again, so they are refused only if the field they change is itself checked.
    const Case cases[] = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"cut in the magic", [](std::string& b) { b.resize(5); }},
        {"cut in the driver strings", [](std::string& b) { b.resize(30); }},
        {"cut in an entry", [](std::string& b) { b.resize(b.size() / 2); }},
        {"cut in the checksum", [](std::string& b) { b.pop_back(); }},
        {"checksum byte flipped", [](std::string& b) { b.back() ^= 0x10; }},
        {"entry byte flipped", [](std::string& b) { b[b.size() - 100] ^= 0x01; }},
        {"wrong magic", [](std::string& b) { b[0] = 'X'; Reseal(b); }},
        {"wrong version", [](std::string& b) { PutU32At(b, 8, 2); Reseal(b); }},
        {"driver string past the end", [](std::string& b) { PutU32At(b, 12, 0x7fffffff); Reseal(b); }},
        {"entry count past the end", [](std::string& b) { PutU32At(b, FirstEntryLengthAt() - 16, 1000000); Reseal(b); }},
        {"entry length past the end", [](std::string& b) { PutU32At(b, FirstEntryLengthAt(), 4000); Reseal(b); }},
        {"absurd entry length", [](std::string& b) { PutU32At(b, FirstEntryLengthAt(), 0xffffffff); Reseal(b); }},
        {"bytes after the last entry", [](std::string& b) { b.insert(b.size() - 8, "xx"); Reseal(b); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case damages its own copy, so the faults do not add up.
        std::string bytes = good;
        c.damage(bytes);
        LogCapture log;
        EXPECT_TRUE(GlProgramCache::Adopt(bytes, kDriver, kPath).empty());
        // Exactly one line: a damaged file is reported once, however many of its fields are wrong.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, LogLevel::Warning);
        EXPECT_TRUE(log.Contains("GL program cache " + kPath + " is damaged")) << log.lines[0].second;
    }
}

TEST(GlProgramCacheFile, AnotherDriverGivesNoEntries) {
    const std::string bytes = GlProgramCache::Encode(Sample());
    // Pointers to members let the loop alter one of the three strings at a time, which shows that
    // each takes part in the comparison.
    for (auto change : {&GlProgramCache::Driver::vendor, &GlProgramCache::Driver::renderer, &GlProgramCache::Driver::version}) {
        GlProgramCache::Driver other = kDriver;
        other.*change += "x";
        LogCapture log;
        EXPECT_TRUE(GlProgramCache::Adopt(bytes, other, kPath).empty());
        ASSERT_EQ(log.lines.size(), 1u);
        // A changed driver is an ordinary event, so it is logged as information and not as a
        // warning like damage.
        EXPECT_EQ(log.lines[0].first, LogLevel::Info);
        EXPECT_TRUE(log.Contains("another driver"));
    }
}

// A full-screen triangle in a uniform colour, so a restored program shows its uniforms work.
constexpr const char* kVertex = R"(
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
constexpr const char* kFragment = R"(
uniform vec4 u_color;
out vec4 o_color;
void main() { o_color = u_color; }
)";

// A real GL context with the data folder in a fresh temporary folder; skipped without a display.
class GlProgramCacheTest : public GlWindowFixture {
protected:
    void SetUp() override {
        OpenWindow(64, 64);
        // A skip inside OpenWindow ends only that function. Without this return the code would go
        // on to ask about program binaries with no context.
        if (IsSkipped()) return;
        if (!GlProgramCache::Active()) GTEST_SKIP() << "the driver offers no program binaries";
    }

    std::string CacheFile() const { return (m_Data / "gl_programs.cache").string(); }

    // Draws with pProgram into a small target of its own and returns the pixel it drew.
    std::array<int, 4> Draw(const GlProgram& pProgram, Color pColor) {
        GLuint fbo = 0, rb = 0, vao = 0;
        glGenRenderbuffers(1, &rb);
        // The target is separate from the window, so the result does not depend on the window's
        // size or visibility.
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glViewport(0, 0, 4, 4);
        // States left on by earlier drawing could drop or blend the triangle and change the pixel
        // that is compared.
        for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE}) glDisable(cap);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        pProgram.Use();
        pProgram.SetColor("u_color", pColor);
        // No vertex buffer is bound, as kVertex computes its corners from gl_VertexID: 0, 1 and 2
        // give (-1, -1), (3, -1) and (-1, 3). That triangle covers the whole target.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        unsigned char pixel[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // Unbinding comes before deleting and hands later drawing the window's own framebuffer
        // again.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vao);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &rb);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    // The counts a call to pStep adds.
    static GlProgramCache::Counts Added(const std::function<void()>& pStep) {
        // The counters keep running through a test, so only the difference around the step says
        // what that step did.
        GlProgramCache::Counts before = GlProgramCache::Stats();
        pStep();
        GlProgramCache::Counts after = GlProgramCache::Stats();
        return {after.restored - before.restored, after.rejected - before.rejected, after.stored - before.stored};
    }

};

TEST_F(GlProgramCacheTest, SecondBuildLoadsTheStoredBinary) {
    GlProgram first;
    // A fatal assertion within the lambda leaves just the lambda; the counts checked next would
    // then be off as well.
    GlProgramCache::Counts added = Added([&] { ASSERT_TRUE(first.Build("cache test", kVertex, kFragment)); });
    EXPECT_EQ(added.stored, 1);
    EXPECT_EQ(added.restored, 0);
    EXPECT_EQ(Draw(first, {1, 0, 0, 1}), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(GlProgramCache::Path(), CacheFile());
    ASSERT_TRUE(GlProgramCache::SaveIfChanged());
    const std::string saved = Files::ReadAll(CacheFile()).value_or("");
    ASSERT_FALSE(saved.empty());
    // The file is replaced by a text that no save would write, so an unneeded write would show.
    // The real bytes are put back afterwards for the restart below.
    ASSERT_TRUE(Files::WriteAtomic(CacheFile(), "marker"));
    EXPECT_TRUE(GlProgramCache::SaveIfChanged());
    EXPECT_EQ(Files::ReadAll(CacheFile()), std::optional<std::string>("marker")) << "nothing new, nothing written";
    ASSERT_TRUE(Files::WriteAtomic(CacheFile(), saved));

    // A later start: the file is read again and the program comes from it, uniforms and all.
    GlProgramCache::Reset();
    // Capturing starts here and lasts to the end, so neither the restore nor the later compile may
    // log anything.
    LogCapture log;
    GlProgram second;
    added = Added([&] { ASSERT_TRUE(second.Build("cache test", kVertex, kFragment)); });
    EXPECT_EQ(added.restored, 1);
    EXPECT_EQ(added.stored, 0);
    // Uniform locations have to be looked up again for a program that was loaded and not compiled;
    // -1 would mean the name was not found.
    EXPECT_GE(second.Uniform("u_color"), 0);
    EXPECT_EQ(Draw(second, {0, 1, 0, 1}), (std::array<int, 4>{0, 255, 0, 255}));
    // The program built before the Reset is still usable, since clearing the store does not touch
    // linked programs.
    EXPECT_EQ(Draw(first, {0, 0, 1, 1}), (std::array<int, 4>{0, 0, 255, 255}));

    // An edited shader is compiled, never taken from the old binary.
    const char* swapped = "uniform vec4 u_color;\nout vec4 o_color;\nvoid main() { o_color = u_color.bgra; }\n";
    // Same name and vertex shader, different fragment shader, so the key differs. The swizzle
    // turns red (1, 0, 0, 1) into (0, 0, 1, 1), and a blue pixel proves that the new source is
    // running.
    GlProgram edited;
    added = Added([&] { ASSERT_TRUE(edited.Build("cache test", kVertex, swapped)); });
    EXPECT_EQ(added.restored, 0);
    EXPECT_EQ(added.stored, 1);
    EXPECT_EQ(Draw(edited, {1, 0, 0, 1}), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A program no later start builds is dropped from the file; the others stay.
TEST_F(GlProgramCacheTest, UncachedProgramIsDroppedFromTheFile) {
    const char* other = "uniform vec4 u_color;\nout vec4 o_color;\nvoid main() { o_color = u_color.gbra; }\n";
    GlProgram kept, dropped;
    ASSERT_TRUE(kept.Build("kept", kVertex, kFragment));
    ASSERT_TRUE(dropped.Build("dropped", kVertex, other));
    // Both programs have to be in the file first, otherwise their absence later would prove
    // nothing.
    ASSERT_TRUE(GlProgramCache::SaveIfChanged());
    EXPECT_TRUE(GlProgram::IsCached("dropped", kVertex, other));
    EXPECT_FALSE(GlProgram::IsCached("dropped", kVertex, kFragment)) << "the key covers the sources";

    GlProgram::Uncache("dropped", kVertex, other);
    EXPECT_FALSE(GlProgram::IsCached("dropped", kVertex, other));
    // Dropping an entry counts as a change, so this save rewrites the file without it.
    ASSERT_TRUE(GlProgramCache::SaveIfChanged());
    // Forgetting what is in memory makes the next lookups depend on the file alone.
    GlProgramCache::Reset();
    EXPECT_TRUE(GlProgram::IsCached("kept", kVertex, kFragment));
    EXPECT_FALSE(GlProgram::IsCached("dropped", kVertex, other)) << "a later start finds it gone";
    EXPECT_EQ(GlProgramCache::EntryCount(), 1u);
}

TEST_F(GlProgramCacheTest, RefusedBinaryFallsBackToCompiling) {
    // The key is formed from the prepared sources, not from the raw text handed to Build. The
    // count check further down fails if the two ever part ways.
    const uint64_t key = GlProgramCache::Key("cache test", GlProgram::PrepareSource(kVertex, false),
                                             GlProgram::PrepareSource(kFragment, true));
    struct Case {
        const char* name;
        std::function<void(GlProgramCache::Entry&)> damage;
    };
    // Both changes leave the file itself well formed, so that only the driver can object to the
    // entry.
    const Case cases[] = {
        {"bytes changed", [](GlProgramCache::Entry& e) { for (char& c : e.bytes) c = char(c ^ 0x5a); }},
        {"format unknown", [](GlProgramCache::Entry& e) { e.format += 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Memory and file are both emptied, because a leftover from the previous case would be
        // restored and nothing new stored.
        GlProgramCache::Reset();
        ASSERT_TRUE(Files::Delete(CacheFile()));
        ASSERT_TRUE(GlProgram().Build("cache test", kVertex, kFragment));
        ASSERT_TRUE(GlProgramCache::SaveIfChanged());
        std::string why;
        std::optional<GlProgramCache::Contents> file = GlProgramCache::Decode(Files::ReadAll(CacheFile()).value_or(""), why);
        ASSERT_TRUE(file) << why;
        ASSERT_TRUE(file->entries.count(key));
        // Copied before the damage, to compare the format with later.
        const GlProgramCache::Entry good = file->entries[key];
        c.damage(file->entries[key]);
        // Encode computes a new checksum over the damaged entry, so the file passes Decode and the
        // bad binary reaches the driver.
        ASSERT_TRUE(Files::WriteAtomic(CacheFile(), GlProgramCache::Encode(*file)));

        GlProgramCache::Reset();
        LogCapture log;
        GlProgram program;
        GlProgramCache::Counts added = Added([&] { ASSERT_TRUE(program.Build("cache test", kVertex, kFragment)); });
        // The refused binary counts as rejected, and the compile that replaces it as stored,
        // within a single Build.
        EXPECT_EQ(added.rejected, 1);
        EXPECT_EQ(added.stored, 1);
        EXPECT_EQ(added.restored, 0);
        EXPECT_TRUE(log.Contains("refuses the stored binary of cache test"));
        // Falling back is not an error for the player, so a lower log level is required.
        for (auto& line : log.lines) EXPECT_NE(line.first, LogLevel::Error) << line.second;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the refusal leaves no GL error behind";
        EXPECT_EQ(Draw(program, {1, 1, 0, 1}), (std::array<int, 4>{255, 255, 0, 255}));

        // The fresh binary replaces the refused one in the file.
        ASSERT_TRUE(GlProgramCache::SaveIfChanged());
        file = GlProgramCache::Decode(Files::ReadAll(CacheFile()).value_or(""), why);
        ASSERT_TRUE(file) << why;
        EXPECT_EQ(file->entries[key].format, good.format);
        // The last proof comes from the file: after another Reset the replacement has to load
        // without compiling.
        GlProgramCache::Reset();
        added = Added([&] { ASSERT_TRUE(GlProgram().Build("cache test", kVertex, kFragment)); });
        EXPECT_EQ(added.restored, 1);
    }
}

}  // namespace

// The compiler's state is let go once a batch of compiles is done: what was built keeps
// drawing, and a later compile (a changed shader) still builds and draws.
TEST_F(GlProgramCacheTest, ProgramsBuildAndDrawAfterTheCompilerIsReleased) {
    // Released first to start from a known state, whatever was compiled while the window opened.
    GlProgram::ReleaseCompiler();
    EXPECT_FALSE(GlProgram::CompilerInUse());
    GlProgram built;
    ASSERT_TRUE(built.Build("release test", kVertex, kFragment));
    EXPECT_TRUE(GlProgram::CompilerInUse()) << "compiled from source";
    GlProgram::ReleaseCompiler();
    EXPECT_FALSE(GlProgram::CompilerInUse());
    EXPECT_EQ(Draw(built, {1, 0, 0, 1}), (std::array<int, 4>{255, 0, 0, 255}));

    // Restored from the cache: nothing compiled, nothing to release.
    GlProgram restored;
    // Name and sources match the program built above, so the entry is found without a save or a
    // Reset in between.
    ASSERT_TRUE(restored.Build("release test", kVertex, kFragment));
    EXPECT_FALSE(GlProgram::CompilerInUse());

    const char* swapped = "uniform vec4 u_color;\nout vec4 o_color;\nvoid main() { o_color = u_color.bgra; }\n";
    GlProgram later;
    // This compile comes after a release, so the compiler has to be brought back into use on
    // demand.
    ASSERT_TRUE(later.Build("release test", kVertex, swapped));
    EXPECT_EQ(Draw(later, {1, 0, 0, 1}), (std::array<int, 4>{0, 0, 255, 255}));
    // The restored program still draws after another one has been compiled.
    EXPECT_EQ(Draw(restored, {0, 1, 0, 1}), (std::array<int, 4>{0, 255, 0, 255}));
    GlProgram::ReleaseCompiler();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A restored program's binary is not kept in memory: when the file is written again (another
// program compiled) it still holds the restored one, byte for byte, and the same program made
// once more in this process comes from the file too. A file that lost it meanwhile costs only a
// compile.
TEST_F(GlProgramCacheTest, RestoredBinaryIsReadBackFromTheFileWhenNeeded) {
    const char* other = "uniform vec4 u_color;\nout vec4 o_color;\nvoid main() { o_color = u_color.gbra; }\n";
    {
        // The inner block deletes this program before the restart is imitated, so only the saved
        // file carries it on.
        GlProgram first;
        ASSERT_TRUE(first.Build("restored", kVertex, kFragment));
    }
    ASSERT_TRUE(GlProgramCache::SaveIfChanged());
    std::string why;
    const std::optional<GlProgramCache::Contents> original =
        GlProgramCache::Decode(Files::ReadAll(CacheFile()).value_or(""), why);
    ASSERT_TRUE(original) << why;
    // A single entry is required, because the comparison below takes the first one as the entry of
    // "restored".
    ASSERT_EQ(original->entries.size(), 1u);

    GlProgramCache::Reset();
    GlProgram restored, compiled, again;
    GlProgramCache::Counts added = Added([&] { ASSERT_TRUE(restored.Build("restored", kVertex, kFragment)); });
    EXPECT_EQ(added.restored, 1);
    added = Added([&] { ASSERT_TRUE(compiled.Build("compiled", kVertex, other)); });
    EXPECT_EQ(added.stored, 1);
    // The new program forces a rewrite of the file. The binary of "restored" has to be fetched
    // from the old file for it, or it would be lost.
    ASSERT_TRUE(GlProgramCache::SaveIfChanged());
    const std::optional<GlProgramCache::Contents> written =
        GlProgramCache::Decode(Files::ReadAll(CacheFile()).value_or(""), why);
    ASSERT_TRUE(written) << why;
    EXPECT_EQ(written->entries.size(), 2u);
    const auto& [key, entry] = *original->entries.begin();
    ASSERT_EQ(written->entries.count(key), 1u);
    // Equality covers format and bytes, so copying an entry across may not alter it.
    EXPECT_EQ(written->entries.at(key), entry);

    // No Reset comes before this build, so the count shows a second restore within the same run.
    added = Added([&] { ASSERT_TRUE(again.Build("restored", kVertex, kFragment)); });
    EXPECT_EQ(added.restored, 1);
    EXPECT_EQ(Draw(again, {0, 1, 0, 1}), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(Draw(restored, {1, 0, 0, 1}), (std::array<int, 4>{255, 0, 0, 255}));

    // The file is gone when it is next written: the restored entry goes with it, the rest stays.
    std::filesystem::remove(CacheFile());
    GlProgram third;
    // A further program is needed to give the next save a reason to write.
    ASSERT_TRUE(third.Build("third", kVertex, "out vec4 o_color;\nvoid main() { o_color = vec4(1.0); }\n"));
    ASSERT_TRUE(GlProgramCache::SaveIfChanged());
    GlProgramCache::Reset();
    // Its only copy was in the deleted file. "compiled" was built from source in this run and
    // could be written again, as could "third".
    EXPECT_FALSE(GlProgram::IsCached("restored", kVertex, kFragment));
    EXPECT_TRUE(GlProgram::IsCached("compiled", kVertex, other));
    EXPECT_TRUE(GlProgram::IsCached("third", kVertex, "out vec4 o_color;\nvoid main() { o_color = vec4(1.0); }\n"));
    GlProgram rebuilt;
    // The missing entry leads to an ordinary compile, whose result is stored anew.
    added = Added([&] { ASSERT_TRUE(rebuilt.Build("restored", kVertex, kFragment)); });
    EXPECT_EQ(added.stored, 1) << "compiled again";
    EXPECT_EQ(Draw(rebuilt, {0, 0, 1, 1}), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
