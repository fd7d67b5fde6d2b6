#pragma once
#include <memory>

#include "engine/AudioClip.h"

// The game's sounds, synthesised from code when the game loads (no audio files): the
// background music loop and the button click. Builds are deterministic.
class GameSoundBank {
public:
    static constexpr const char* kMusicPath = "Sounds/corvella_bg";
    static constexpr const char* kClickPath = "_Sounds/click_001";
    static constexpr int kSampleRate = 44100;
    // The music's tempo and form: 12 bars of 4 beats at 90 beats a minute (32 s).
    static constexpr int kMusicBeatsPerMinute = 90;
    static constexpr int kMusicBars = 12;
    static constexpr int kMusicBeatsPerBar = 4;

    // Registers both clips with engine::Audio under their resource paths. They are built on
    // the first call and the same clips are registered again by later calls.
    static void Register();
    // A fresh build of the music: stereo, exactly kMusicBars bars whose end joins the start
    // (looping it has no seam), peak at -4 dBFS. With pStartFrame it begins that many frames
    // into the music and carries on round the loop to just before that frame.
    static std::shared_ptr<engine::AudioClip> MakeMusic(int pStartFrame = 0);
    // A fresh build of the click: a soft 45 ms mono pop, peak at -6 dBFS.
    static std::shared_ptr<engine::AudioClip> MakeClick();
};
