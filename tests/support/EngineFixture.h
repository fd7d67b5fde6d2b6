/*
 * Resets the process-wide world, clock and input on both sides of a test and lets the test step
 * frames by hand. Log output is checked separately, through a sink that copies lines into a list.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/player/EngineSystems.h"

// A fresh scene for every test, run with the fixed 1/60 step.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::World::Get().Reset();
        engine::Time::Reset();
        engine::Input::Reset();
        engine::InstallEngineSystems();
    }
    void TearDown() override {
        engine::World::Get().Reset();
        engine::Time::Reset();
        engine::Input::Reset();
    }
    static constexpr float kStep = 1.0f / 60.0f;
    void Frames(int pCount) {
        for (int i = 0; i < pCount; ++i) {
            // Input is closed after the world has run, so a press fed in before the call is still
            // there for the first frame.
            engine::World::Get().Frame(kStep);
            engine::Input::EndFrame();
        }
    }
};

// Collects log lines while it lives.
class LogCapture {
public:
    // The sink captures this, so the destructor has to remove it by the id kept here before the
    // list goes away.
    LogCapture() {
        m_Id = engine::Log::AddSink([this](engine::LogLevel l, const std::string& t) { lines.push_back({l, t}); });
    }
    ~LogCapture() { engine::Log::RemoveSink(m_Id); }
    bool Contains(const std::string& pText) const {
        for (auto& l : lines)
            if (l.second.find(pText) != std::string::npos) return true;
        return false;
    }
    std::vector<std::pair<engine::LogLevel, std::string>> lines;

private:
    int m_Id;
};
