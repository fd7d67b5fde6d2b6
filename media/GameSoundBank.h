#pragma once
#include <cstdint>
#include <memory>
#include <stop_token>
#include <vector>

#include "engine/audio/AudioClip.h"

// The game's sounds, synthesised from code when the game loads (no audio files): the
// background music loop, the button click and the play effects (lift, drop, move, a finished
// container, the win). Builds are deterministic.
class GameSoundBank {
public:
    static constexpr const char* kMusicPath = "Sounds/corvella_bg";
    static constexpr const char* kClickPath = "_Sounds/click_001";
    static constexpr const char* kLiftPath = "_Sounds/lift_001";
    static constexpr const char* kDropPath = "_Sounds/drop_001";
    static constexpr const char* kMovePath = "_Sounds/move_001";
    static constexpr const char* kFinishPath = "_Sounds/finish_001";
    static constexpr const char* kWinPath = "_Sounds/win_001";

    // The play effects: one family of struck, tuned sounds in the music's key.
    enum class Effect { Lift, Drop, Move, Finish, Win };
    static constexpr Effect kEffects[] = {Effect::Lift, Effect::Drop, Effect::Move, Effect::Finish, Effect::Win};
    // Every effect is scaled to this loudness (EffectLoudnessDb), the click's own, so no
    // effect stands out; none peaks above kEffectPeakLimitDb.
    static constexpr double kEffectLoudnessDb = -19.0;
    static constexpr double kEffectPeakLimitDb = -3.0;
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
    // ones MakeMusic() makes: streamed (MakeMusicStream) when the audio backend plays streams
    // of its format, else held as 16-bit when it plays them so (made straight in that form by
    // MakeMusicPcm16), else as floats.
    static std::shared_ptr<engine::AudioClip> MakeMusicInBackground();
    // The music's interleaved samples, as MakeMusic has them; empty when pStop was requested
    // before they were done.
    static std::vector<float> MakeMusicSamples(int pStartFrame = 0, std::stop_token pStop = {});
    // The same samples as 16-bit values (engine::AudioClip::ToPcm16 of each), made a stretch at
    // a time without a float copy of the whole loop; empty when stopped first.
    static std::vector<std::int16_t> MakeMusicPcm16(int pStartFrame = 0, std::stop_token pStop = {});
    // The same samples made as they are played: every reader of the stream gives the 16-bit
    // samples MakeMusicPcm16 makes, loop after loop, holding a few stretches of them. Null when
    // stopped first.
    static std::shared_ptr<const engine::AudioStream> MakeMusicStream(int pStartFrame = 0, std::stop_token pStop = {});
    // A fresh build of the click: a soft 45 ms mono pop, peak at -6 dBFS.
    static std::shared_ptr<engine::AudioClip> MakeClick();

    // Resource path and length in frames of an effect.
    static const char* EffectPath(Effect pEffect);
    static int EffectFrames(Effect pEffect);
    // The mono samples of an effect, starting and ending in silence, scaled to
    // kEffectLoudnessDb (or lower, where the peak limit asks for it).
    static std::vector<float> MakeEffectSamples(Effect pEffect);
    // A fresh build of an effect as a clip.
    static std::shared_ptr<engine::AudioClip> MakeEffect(Effect pEffect);
    // Loudness of mono samples as the effects are matched by: the highest RMS over any 50 ms
    // window (10 ms apart), in dBFS; -300 for silence.
    static double LoudnessDb(const std::vector<float>& pSamples);
};
