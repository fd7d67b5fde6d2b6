/*
 * Drives container views directly through lift, drop and move, and checks which sound clips start
 * and in what order. The views play through a ZelSoundManager, whose main layer sources are
 * sampled after every simulated frame by Heard. The sources already reported are remembered
 * between calls, so a test must drain the sounds of one step before it checks the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "game/GameBallContainerControl.h"
#include "game/GameResources.h"
#include "media/GameSoundBank.h"
#include "media/ZelSoundManager.h"
#include "support/GameFixture.h"

namespace {

// Container views with a sound manager: which effect each step of a move starts.
class PlayEffectsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Audio::Reset();
        for (const char* path : {GameSoundBank::kLiftPath, GameSoundBank::kDropPath, GameSoundBank::kMovePath,
                                 GameSoundBank::kFinishPath})
            engine::Audio::RegisterClip(path, std::make_shared<engine::AudioClip>(path, 0.05f));
        RegisterGameResources();
        sound = engine::GameObject::Create("ZelSoundManager")->AddComponent<ZelSoundManager>();
        board = engine::GameObject::Create("Board");
    }
    void TearDown() override {
        engine::Resources::Clear();
        GameFixture::TearDown();
        engine::Audio::Reset();
    }
    // Balls are given from the bottom up: the last colour is the one that gets lifted, so {2, 2,
    // 2, 1} gives away its 1.
    GameBallContainerControl* Make(std::vector<int> pColours) {
        auto record = std::make_shared<GameBallContainer>();
        for (int colour : pColours) record->AllBalls.push_back(GameBallInfo{colour});
        return GameBallContainerControl::Create(record, board->transform());
    }
    // The clips started since the last call, one a frame at most, frame by frame.
    std::vector<std::string> Heard(int pFrames) {
        std::vector<std::string> heard;
        for (int i = 0; i < pFrames; ++i) {
            Frames(1);
            for (const auto& w : sound->allMainLayerAudio) {
                engine::AudioSource* source = w.Get();
                // A frame lasts about 0.017 s, so a time of at most 0.02 s singles out a source in
                // its first frame; by the second it is at about 0.033 s.
                if (!source || !source->isPlaying() || source->time() > 0.02f) continue;
                if (std::find(m_Seen.begin(), m_Seen.end(), source) != m_Seen.end()) continue;
                m_Seen.push_back(source);
                heard.push_back(source->clip()->name());
            }
            // Stopped sources are forgotten so that a new clip on the same source counts as a new
            // start.
            std::erase_if(m_Seen, [](engine::AudioSource* s) { return !s->isPlaying(); });
        }
        return heard;
    }

    ZelSoundManager* sound = nullptr;
    engine::GameObject* board = nullptr;
    std::vector<engine::AudioSource*> m_Seen;
};

TEST_F(PlayEffectsTest, EachStepOfAMoveHasItsSound) {
    GameBallContainerControl* a = Make({2, 2, 2, 1});
    GameBallContainerControl* b = Make({1, 1, 1});
    ASSERT_TRUE(a && b);
    a->SetFirstBallUpDown(true);
    EXPECT_EQ(Heard(10), std::vector<std::string>{GameSoundBank::kLiftPath});
    a->SetFirstBallUpDown(false);
    EXPECT_EQ(Heard(20), std::vector<std::string>{GameSoundBank::kDropPath}) << "dropped back into its slot";
    a->SetFirstBallUpDown(true);
    Heard(10);
    // Onto a tube that is not finished by it: off it goes, then it lands.
    GameBallContainerControl* c = Make({});
    // MoveBall is called on the receiving container with the giving one as its argument. The ball
    // of colour 1 lands alone in the empty tube, so the ordinary landing sound is due.
    c->MoveBall(a);
    a->SelfContainer->IsSelect = false;
    EXPECT_EQ(Heard(30), (std::vector<std::string>{GameSoundBank::kMovePath, GameSoundBank::kDropPath}));
    // Completing a tube rings instead of the landing's tap.
    c->SetFirstBallUpDown(true);
    Heard(10);
    // Tube b holds 1, 1, 1 and receives the fourth 1, which completes it.
    b->MoveBall(c);
    c->SelfContainer->IsSelect = false;
    EXPECT_EQ(Heard(30), (std::vector<std::string>{GameSoundBank::kMovePath, GameSoundBank::kFinishPath}));
}

}  // namespace
