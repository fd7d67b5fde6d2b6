/*
 * Writes and reads PNG files in a temporary folder and compares the pixels byte for byte. PngFile
 * handles RGBA data, so pictures in other layouts are produced directly with libpng through
 * WriteAs and must come back as RGBA. The failure tests damage a well-formed file in several ways
 * and require a false result, a reason in the error string and untouched output arguments. TempDir
 * has to outlive the file accesses in a test, as its destructor removes the folder with its
 * contents.
 */
#include "engine/render/PngFile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// Holds a folder for the duration of one test. The test's name is part of the path, which keeps
// tests apart, and it also means that an object can only be created while a test is running.
struct TempDir {
    std::filesystem::path Path = std::filesystem::temp_directory_path() /
                                 ("ballsort_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                  "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { std::filesystem::create_directories(Path); }
    ~TempDir() { std::filesystem::remove_all(Path); }
    std::string operator/(const char* pName) const { return (Path / pName).string(); }
};

// Writes a picture in another of libpng's layouts, as an image editor might save one.
void WriteAs(const std::string& pPath, png_uint_32 pFormat, const std::vector<std::uint8_t>& pPixels, int pW, int pH) {
    png_image image;
    // libpng's simplified interface expects a cleared structure with the version filled in before
    // the call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = pW;
    image.height = pH;
    image.format = pFormat;
    // A row stride of 0 tells libpng that the rows are tightly packed. The fatal assertion returns
    // from this function only, which is why it has to return void.
    ASSERT_TRUE(png_image_write_to_file(&image, pPath.c_str(), 0, pPixels.data(), 0, nullptr)) << image.message;
}

}  // namespace

TEST(PngFile, WrittenPixelsReadBackExactlyTopRowFirst) {
    TempDir dir;
    // Three by two, every channel different, alpha not only 255, so a swapped channel, a
    // flipped row order or a premultiplied colour would show.
    const std::vector<std::uint8_t> pixels = {
        255, 0, 0, 255,   0, 255, 0, 128,   0, 0, 255, 0,
        1, 2, 3, 4,       250, 251, 252, 253, 17, 99, 200, 255,
    };
    ASSERT_TRUE([&] {
        std::string error;
        return PngFile::Write(dir / "a.png", pixels.data(), 3, 2, error);
    }());
    std::vector<std::uint8_t> read;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(PngFile::Read(dir / "a.png", read, w, h, error)) << error;
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(read, pixels);
}

TEST(PngFile, OtherLayoutsReadAsRgba) {
    TempDir dir;
    struct Case {
        const char* Name;
        png_uint_32 Format;
        std::vector<std::uint8_t> Stored;
        std::vector<std::uint8_t> Rgba;
    };
    // Every picture is two pixels wide and one high. Grey 200 spreads to 200, 200, 200 with alpha
    // 255 filled in, and the bgra bytes 30, 20, 10 come back as 10, 20, 30.
    const Case cases[] = {
        {"grey", PNG_FORMAT_GRAY, {0, 200}, {0, 0, 0, 255, 200, 200, 200, 255}},
        {"grey and alpha", PNG_FORMAT_GA, {90, 255, 30, 255}, {90, 90, 90, 255, 30, 30, 30, 255}},
        {"rgb", PNG_FORMAT_RGB, {10, 20, 30, 40, 50, 60}, {10, 20, 30, 255, 40, 50, 60, 255}},
        {"bgra", PNG_FORMAT_BGRA, {30, 20, 10, 255, 60, 50, 40, 255}, {10, 20, 30, 255, 40, 50, 60, 255}},
    };
    for (const Case& c : cases) {
        std::string path = dir / "layout.png";
        WriteAs(path, c.Format, c.Stored, 2, 1);
        std::vector<std::uint8_t> read;
        int w = 0, h = 0;
        std::string error;
        ASSERT_TRUE(PngFile::Read(path, read, w, h, error)) << c.Name << ": " << error;
        EXPECT_EQ(w, 2) << c.Name;
        EXPECT_EQ(h, 1) << c.Name;
        EXPECT_EQ(read, c.Rgba) << c.Name;
    }
}

TEST(PngFile, BrokenFilesFailWithAReasonAndLeaveTheOutputAlone) {
    TempDir dir;
    std::vector<std::uint8_t> pixels(16 * 16 * 4, 77);
    std::string error;
    ASSERT_TRUE(PngFile::Write(dir / "good.png", pixels.data(), 16, 16, error));
    std::string good;
    {
        // The inner block closes the input stream as soon as the bytes are read.
        std::ifstream in(dir / "good.png", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto save = [&](const char* pName, const std::string& pBytes) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before its path is handed out.
        std::ofstream(dir / pName, std::ios::binary) << pBytes;
        return dir / pName;
    };
    std::string corrupt = good;
    // XOR with a nonzero value is certain to change the byte, whatever it was.
    corrupt[corrupt.size() / 2] ^= 0x5a;  // a damaged compressed stream or checksum
    // The signature and the header chunk take 8 + 25 = 33 bytes, so a cut at 40 keeps the
    // picture's size readable but no pixel data.
    const std::pair<const char*, std::string> cases[] = {
        {"missing", dir / "none.png"},
        {"empty", save("empty.png", "")},
        {"not a picture", save("text.png", "{\"level\": 1}")},
        {"header only", save("header.png", good.substr(0, 40))},
        {"cut short", save("short.png", good.substr(0, good.size() / 2))},
        {"damaged", save("damaged.png", corrupt)},
    };
    for (const auto& [name, path] : cases) {
        // Recognizable values that a successful or half-finished read would overwrite.
        std::vector<std::uint8_t> read = {1, 2, 3};
        int w = -1, h = -1;
        error.clear();
        EXPECT_FALSE(PngFile::Read(path, read, w, h, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_EQ(read, (std::vector<std::uint8_t>{1, 2, 3})) << name;
        EXPECT_EQ(w, -1) << name;
    }
}

TEST(PngFile, WriteFailsWithAReasonWhereNoFileCanBe) {
    TempDir dir;
    std::vector<std::uint8_t> pixels(4, 255);
    std::string error;
    // The temporary folder exists, but the folders below it do not, and Write is expected to fail
    // instead of creating them.
    EXPECT_FALSE(PngFile::Write(dir / "no/such/folder/a.png", pixels.data(), 1, 1, error));
    EXPECT_FALSE(error.empty());
    error.clear();
    // Here the path is usable and the zero width is the reason for failing.
    EXPECT_FALSE(PngFile::Write(dir / "b.png", pixels.data(), 0, 1, error));
    EXPECT_FALSE(error.empty());
}
