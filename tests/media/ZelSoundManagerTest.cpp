/*
 * Exercises the sound manager end to end: playing, muting, pausing and stopping clips per layer,
 * and the buttons and toggles that drive it. The fixture resets the audio engine, registers two
 * clips of known length and puts one manager into the scene. Tests then step frames and read the
 * manager's per-layer lists of weak source references through Live and Only. The toggle test also
 * compares the switches stored in GameData with the manager's mute flags.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ZelEvents.h"
#include "data/GameData.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/ui/PointerEventData.h"
#include "media/SoundLayer.h"
#include "media/ZelAudioToggleBtn.h"
#include "media/ZelSoundManager.h"
#include "support/GameFixture.h"

namespace {

constexpr const char* kMusic = "Sounds/corvella_bg";
constexpr const char* kClick = "_Sounds/click_001";

// A scene with a sound manager, null audio and two known clips: 30 s of music, a 0.2 s click.
class SoundManagerTest : public GameFixture {
protected:
    // Clips are registered after the reset and before the manager exists, so every test starts
    // with the same two known names. Their lengths matter: the click must end within the 30 frames
    // that some tests wait, while the music must outlast them.
    void SetUp() override {
        GameFixture::SetUp();
        engine::Audio::Reset();
        engine::Audio::RegisterClip(kMusic, std::make_shared<engine::AudioClip>("corvella_bg", 30.0f));
        engine::Audio::RegisterClip(kClick, std::make_shared<engine::AudioClip>("click_001", 0.2f));
        sound = engine::GameObject::Create("ZelSoundManager")->AddComponent<ZelSoundManager>();
    }
    // Runs in the reverse order of SetUp, so the audio state is still there while the base fixture
    // cleans up.
    void TearDown() override {
        GameFixture::TearDown();
        engine::Audio::Reset();
    }
    // Entries whose source has been destroyed give null and are dropped; the rest keep their list
    // order, which the reuse test relies on. Sources that exist but are idle still count as live.
    static std::vector<engine::AudioSource*> Live(const std::vector<engine::Weak<engine::AudioSource>>& pList) {
        std::vector<engine::AudioSource*> out;
        for (const auto& w : pList)
            if (w.Get()) out.push_back(w.Get());
        return out;
    }
    // The one live source of the list; fails the test when there is not exactly one.
    static engine::AudioSource* Only(const std::vector<engine::Weak<engine::AudioSource>>& pList) {
        auto live = Live(pList);
        // EXPECT rather than ASSERT, because gtest's fatal assertions work only in functions that
        // return void. After a failure the caller gets null for an empty list, or the first of
        // several sources.
        EXPECT_EQ(live.size(), 1u);
        return live.empty() ? nullptr : live.front();
    }
    ZelSoundManager* sound = nullptr;
};

TEST_F(SoundManagerTest, OneInstanceAndAListenerWhenTheSceneHasNone) {
    EXPECT_EQ(ZelSoundManager::Instance, sound);
    EXPECT_NE(engine::AudioListener::current(), nullptr);
    // Held weakly because the second manager destroys itself; a raw pointer could not be tested
    // for that afterwards. The frame that follows gives the removal time to take effect.
    engine::Weak<ZelSoundManager> second(engine::GameObject::Create("Second")->AddComponent<ZelSoundManager>());
    Frames(1);
    EXPECT_EQ(ZelSoundManager::Instance, sound);
    EXPECT_EQ(second.Get(), nullptr) << "a second manager removes itself";
}

TEST_F(SoundManagerTest, LayerSwitchesDecideWhatIsHeard) {
    // What each layer's source plays after the layer was muted (or not) before or after the
    // play started.
    struct Case {
        const char* what;
        SoundLayer muteLayer;
        bool muteBefore;
        bool muteAfter;
        bool musicMuted;
        bool clickMuted;
    };
    // Each row mutes before the play, after it, or both, always through the same muteLayer. In the
    // third row the music starts muted and is then unmuted, so its source must end up heard with
    // its play position still advancing.
    const Case cases[] = {
        {"nothing muted", SoundLayer::Music, false, false, false, false},
        {"music muted first starts muted", SoundLayer::Music, true, true, true, false},
        {"music muted then unmuted plays on, heard", SoundLayer::Music, true, false, false, false},
        {"effects muted after the play", SoundLayer::Main, false, true, false, true},
        {"All mutes the main sources only", SoundLayer::All, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only expects exactly one source per list, so music left looping from the previous row
        // would break the count.
        Restart();
        if (c.muteBefore) sound->MuteSoundByLayer(c.muteLayer, true);
        // The loop flag and the volume of 0.4 given here are read back after the mute call, which
        // shows that muting changes neither.
        sound->PlaySound(kMusic, SoundLayer::Music, true, nullptr, 0.4f, 0);
        sound->PlaySound(kClick, SoundLayer::Main);
        Frames(2);
        engine::AudioSource* music = Only(sound->allMusicLayerAudio);
        // Guards against null because the ASSERT on music comes only after the second mute call.
        const float before = music ? music->time() : 0;
        sound->MuteSoundByLayer(c.muteLayer, c.muteAfter);
        Frames(2);
        ASSERT_NE(music, nullptr);
        EXPECT_TRUE(music->isPlaying());
        EXPECT_GT(music->time(), before) << "muting never restarts the music";
        EXPECT_EQ(music->mute(), c.musicMuted);
        EXPECT_FLOAT_EQ(music->volume(), 0.4f);
        EXPECT_TRUE(music->loop());
        EXPECT_EQ(Only(sound->allMainLayerAudio)->mute(), c.clickMuted);
        // All changes neither flag.
        EXPECT_EQ(sound->IsSoundMuteByLayer(SoundLayer::Music), c.muteLayer == SoundLayer::Music && c.musicMuted);
        // In the All row the click source is muted but muteLayer equals neither Music nor Main, so
        // both flags are expected to be false.
        EXPECT_EQ(sound->IsSoundMuteByLayer(SoundLayer::Main), c.muteLayer == SoundLayer::Main && c.clickMuted);
    }
}

TEST_F(SoundManagerTest, QuickClicksUseTwoSourcesAndAFinishedOneIsReused) {
    sound->PlaySound(kClick, SoundLayer::Main);
    Frames(1);
    sound->PlaySound(kClick, SoundLayer::Main);
    auto live = Live(sound->allMainLayerAudio);
    // Fatal on purpose: the lines below index both elements.
    ASSERT_EQ(live.size(), 2u);
    EXPECT_NE(live[0], live[1]);
    Frames(30);  // both 0.2 s clicks are over
    sound->PlaySound(kClick, SoundLayer::Main);
    // Still two entries, so the third click took an existing source instead of adding one. The
    // pointers collected earlier can therefore be used to tell which one plays.
    EXPECT_EQ(Live(sound->allMainLayerAudio).size(), 2u);
    EXPECT_TRUE(live[0]->isPlaying()) << "the first idle source plays again";
    EXPECT_FALSE(live[1]->isPlaying());
}

TEST_F(SoundManagerTest, EmptyOrUnknownNamesChangeNothing) {
    for (const char* name : {"", "_Sounds/none"}) {
        SCOPED_TRACE(name);
        sound->PlaySound(name, SoundLayer::Main);
        EXPECT_TRUE(sound->allMainLayerAudio.empty());
        // A source left behind on the manager's object by a failed clip lookup would show up here
        // even if the list stayed empty.
        EXPECT_EQ(sound->gameObject()->GetComponent<engine::AudioSource>(), nullptr);
    }
}

TEST_F(SoundManagerTest, StopPauseAndTargets) {
    std::vector<std::string> events;
    // Only the address of key is used, as the subscriber's identity for Add and Remove; its value
    // is never read.
    int key = 0;
    ZelEvents::stopAudioEvent.Add(&key, nullptr, [&](SoundLayer l) { events.push_back("stop" + std::to_string(int(l))); });
    ZelEvents::pauseAudioEvent.Add(&key, nullptr,
                                   [&](SoundLayer l, bool p) { events.push_back("pause" + std::to_string(int(l)) + (p ? "1" : "0")); });
    sound->PlaySound(kMusic, SoundLayer::Music, true, nullptr, 0.4f, 0);
    engine::GameObject* speaker = engine::GameObject::Create("Speaker");
    sound->PlayOnTarget(speaker, kClick, SoundLayer::Main, false, 1.0f);
    auto* target = speaker->GetComponent<engine::AudioSource>();
    ASSERT_NE(target, nullptr);
    // The source sits on the speaker's own object but is still tracked in the manager's Main list,
    // so layer-wide calls reach it too.
    EXPECT_EQ(Only(sound->allMainLayerAudio), target);

    sound->PauseSoundByLayer(SoundLayer::Music, true);
    EXPECT_TRUE(sound->IsSoundPauseByLayer(SoundLayer::Music));
    EXPECT_FALSE(Only(sound->allMusicLayerAudio)->isPlaying());
    sound->PauseSoundByLayer(SoundLayer::Music, false);
    // Only also proves that resuming continues on the same single source and does not add a second
    // one.
    EXPECT_TRUE(Only(sound->allMusicLayerAudio)->isPlaying());

    sound->StopOnTarget(speaker);
    EXPECT_FALSE(target->isPlaying());
    sound->StopAll();
    EXPECT_TRUE(sound->allMainLayerAudio.empty());
    EXPECT_TRUE(sound->allMusicLayerAudio.empty());
    // Each entry is the event name, the layer number and, for pauses, 1 or 0 for the flag. Pausing
    // Music gives "pause01", so Music is layer 0, and the stop events arrive for layer 1 before
    // layer 0.
    EXPECT_EQ(events, (std::vector<std::string>{"pause01", "pause00", "stop1", "stop0"}));
    // The handlers capture the local events vector by reference, so they must be removed before it
    // goes out of scope.
    ZelEvents::stopAudioEvent.Remove(&key, nullptr);
    ZelEvents::pauseAudioEvent.Remove(&key, nullptr);

    LogCapture log;
    sound->PlayOnTarget(speaker, "_Sounds/none", SoundLayer::Main, false, 1.0f);
    EXPECT_TRUE(log.Contains("PlayOnTarget Clip is null _Sounds/none"));
}

// A toggle of pLayer with its two looks, awake and started.
struct Toggle {
    ZelAudioToggleBtn* button;
    engine::GameObject* on;
    engine::GameObject* off;
};

TEST_F(SoundManagerTest, TogglesFlipTheirSwitchesMuteTheLayerAndReport) {
    struct Case {
        const char* what;
        SoundLayer layer;
        bool musicBefore, effectsBefore;
        int clicks;
        bool musicAfter, effectsAfter;
        std::vector<std::string> reports;
    };
    // A click flips the switches of the toggle's layer and gives one report. With All, music goes
    // from on to off and effects from off to on, yet the only report is "off": it follows the
    // music switch.
    const Case cases[] = {
        {"music twice", SoundLayer::Music, true, true, 2, true, true, {"off", "on"}},
        {"music once", SoundLayer::Music, true, false, 1, false, false, {"off"}},
        {"effects once", SoundLayer::Main, true, false, 1, true, true, {"on"}},
        {"both, each on its own", SoundLayer::All, true, false, 1, false, true, {"off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        GameData& data = GameData::Instance();
        data.SetEnableBgMusic(c.musicBefore);
        data.SetEnableEffectMusic(c.effectsBefore);
        engine::GameObject* go = engine::GameObject::CreateUI("Toggle");
        // Kept inactive until the layer and both looks are set, so the button's start-up code
        // finds them in place.
        go->SetActive(false);
        auto* button = go->AddComponent<ZelAudioToggleBtn>();
        button->selfLayer = c.layer;
        button->enableUi = engine::GameObject::CreateUI("On", go->transform());
        button->disableUi = engine::GameObject::CreateUI("Off", go->transform());
        go->SetActive(true);
        Frames(1);
        // A toggle for All shows the state of the music switch; only a Main toggle shows the
        // effects switch.
        const bool shownBefore = c.layer == SoundLayer::Main ? c.effectsBefore : c.musicBefore;
        EXPECT_EQ(button->enableUi->activeSelf(), shownBefore);
        EXPECT_EQ(button->disableUi->activeSelf(), !shownBefore);

        LogCapture log;
        for (int i = 0; i < c.clicks; ++i) {
            button->OnButtonClick();
            Frames(10);  // past the click cool-down
        }
        EXPECT_EQ(data.EnableBgMusic(), c.musicAfter);
        EXPECT_EQ(data.EnableEffectMusic(), c.effectsAfter);
        // A mute flag is the inverse of its switch, and it is compared only for layers this toggle
        // controls.
        if (c.layer != SoundLayer::Main) {
            EXPECT_EQ(sound->IsSoundMuteByLayer(SoundLayer::Music), !c.musicAfter);
        }
        if (c.layer != SoundLayer::Music) {
            EXPECT_EQ(sound->IsSoundMuteByLayer(SoundLayer::Main), !c.effectsAfter);
        }
        std::vector<std::string> reports;
        // The prefix is 28 characters long, so substr(28) leaves just "on" or "off". Searching
        // with rfind at position 0 accepts the prefix only at the start of the text.
        for (const auto& [level, text] : log.lines)
            if (text.rfind("Setting_popup_sound: Action_", 0) == 0) reports.push_back(text.substr(28));
        EXPECT_EQ(reports, c.reports);
    }
}

TEST_F(SoundManagerTest, ButtonClicksSoundOnTheMainLayerEvenInTheCoolDown) {
    engine::GameObject* go = engine::GameObject::CreateUI("Button");
    auto* button = go->AddComponent<ZelCommButtonView>();
    engine::PointerEventData data;
    button->OnPointerClick(data);
    button->OnPointerClick(data);  // within the cool-down: no click report, but a sound
    auto live = Live(sound->allMainLayerAudio);
    ASSERT_EQ(live.size(), 2u);
    // The clip's name is the last part of its path, not the full name it is registered under.
    for (auto* source : live) EXPECT_EQ(source->clip()->name(), "click_001");
    button->handleAudio = false;
    // Lets both 0.2 s clicks run out, so a source found playing below could only have been started
    // by the last click. Checking these two is enough, since an idle source is reused before a new
    // one is added.
    Frames(30);
    button->OnPointerClick(data);
    for (auto* source : live) EXPECT_FALSE(source->isPlaying());
}

}  // namespace
