#pragma once
#include <memory>
#include <stop_token>
#include <vector>

#include "engine/audio/AudioClip.h"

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
    static constexpr int kMusicFrames = kSampleRate * 60 / kMusicBeatsPerMinute * kMusicBeatsPerBar * kMusicBars;

    // Registers both clips with engine::Audio under their resource paths and returns at once:
    // the click is made here, the music on a worker thread (MakeMusicInBackground), so its
    // clip is registered pending and plays once its samples are in (engine::Audio::
    // WaitForPendingClips waits for them). The clips are made on the first call and the same
    // clips are registered again by later calls.
    static void Register();
    // A fresh build of the music: stereo, exactly kMusicBars bars whose end joins the start
    // (looping it has no seam), peak at -4 dBFS. With pStartFrame it begins that many frames
    // into the music and carries on round the loop to just before that frame.
    static std::shared_ptr<engine::AudioClip> MakeMusic(int pStartFrame = 0);
    // The same build made on a worker thread: a pending clip, at once, whose samples are the
    // ones MakeMusic() makes (held as 16-bit when the audio backend plays them so).
    static std::shared_ptr<engine::AudioClip> MakeMusicInBackground();
    // The music's interleaved samples, as MakeMusic has them; empty when pStop was requested
    // before they were done.
    static std::vector<float> MakeMusicSamples(int pStartFrame = 0, std::stop_token pStop = {});
    // A fresh build of the click: a soft 45 ms mono pop, peak at -6 dBFS.
    static std::shared_ptr<engine::AudioClip> MakeClick();
};
