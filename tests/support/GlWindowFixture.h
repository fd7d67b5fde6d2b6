#pragma once
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/Files.h"
#include "engine/platform/PlayerOptions.h"
#include "engine/platform/sdl/SdlWindowBackend.h"
#include "engine/render/gl/GlProgramCache.h"

// A real window with its GL context, and the data folder (where frames keep the GL programs
// they build) moved to a fresh scratch folder, so tests never touch the user's. Skipped where
// there is no display or no OpenGL ES 3.0 window, as on CI without a virtual display.
class GlWindowFixture : public ::testing::Test {
protected:
    // From SetUp; the test is skipped when no window opens (check IsSkipped() after it).
    void OpenWindow(int pWidth, int pHeight) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!display || !*display) && (!wayland || !*wayland)) GTEST_SKIP() << "no display";
        std::string pattern = (std::filesystem::temp_directory_path() / "ballsort-gl-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Data = pattern;
        m_OldData = engine::Files::PersistentDataPath();
        engine::Files::SetPersistentDataPath(m_Data.string());
        engine::GlProgramCache::Reset();
        engine::World::Get().Reset();
        engine::PlayerOptions options;
        options.windowWidth = pWidth;
        options.windowHeight = pHeight;
        m_Window = engine::MakeSdlWindowBackend(options);
        if (!m_Window->Init(options)) {
            m_Window.reset();
            GTEST_SKIP() << "the display gives no OpenGL ES 3.0 window";
        }
        KeepGlDriverLoaded();
    }

    // The GL driver module (Mesa's *_dri.so) is unloaded again when the window closes, and the
    // leak checker can't name the allocations it keeps until exit once its code is gone. Kept
    // loaded, they carry its name, which tests/sanitizer/lsan.supp lists.
    static void KeepGlDriverLoaded() {
        std::vector<std::string> drivers;
        dl_iterate_phdr(
            [](dl_phdr_info* pInfo, size_t, void* pOut) {
                const std::string name = pInfo->dlpi_name ? pInfo->dlpi_name : "";
                if (name.find("_dri.so") != std::string::npos) static_cast<std::vector<std::string>*>(pOut)->push_back(name);
                return 0;
            },
            &drivers);
        for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    void TearDown() override {
        if (m_Window) m_Window->Shutdown();
        m_Window.reset();
        engine::World::Get().Reset();
        if (!m_Data.empty()) {
            engine::GlProgramCache::Reset();
            engine::Files::SetPersistentDataPath(m_OldData);
            std::filesystem::remove_all(m_Data);
        }
    }

    std::unique_ptr<engine::PlatformBackend> m_Window;
    // The scratch data folder.
    std::filesystem::path m_Data;

private:
    std::string m_OldData;
};
