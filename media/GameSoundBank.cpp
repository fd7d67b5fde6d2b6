#include "media/GameSoundBank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "engine/audio/Audio.h"

namespace {
constexpr int kRate = GameSoundBank::kSampleRate;
constexpr int kBeat = kRate * 60 / GameSoundBank::kMusicBeatsPerMinute;  // 29,400 frames
constexpr int kEighth = kBeat / 2;
constexpr int kBar = kBeat * GameSoundBank::kMusicBeatsPerBar;
constexpr int kLoopFrames = GameSoundBank::kMusicFrames;
static_assert(kLoopFrames == kBar * GameSoundBank::kMusicBars);
constexpr double kPi = std::numbers::pi;
static_assert(kRate * 60 % GameSoundBank::kMusicBeatsPerMinute == 0, "a beat must be a whole number of frames");
static_assert(GameSoundBank::kMusicBars % 4 == 0, "the progression of four chords repeats whole");

int Frames(double pSeconds) { return int(std::lround(pSeconds * kRate)); }
double MidiHz(int pNote) { return 440.0 * std::pow(2.0, (pNote - 69) / 12.0); }
float DbGain(double pDb) { return float(std::pow(10.0, pDb / 20.0)); }
// Rises from 0 to 1 along half a cosine as pAt goes from 0 to pLength.
float Rise(int pAt, int pLength) { return float(0.5 - 0.5 * std::cos(kPi * pAt / pLength)); }

// Half a cosine from 0 to 1 over a fixed number of frames, computed once.
class Ramp {
public:
    explicit Ramp(int pFrames) : m_Values(std::size_t(std::max(pFrames, 1))) {
        for (int i = 0; i < int(m_Values.size()); ++i) m_Values[std::size_t(i)] = Rise(i, int(m_Values.size()));
    }
    int frames() const { return int(m_Values.size()); }
    // 0 at the start, 1 from the end on.
    float Up(int pAt) const { return pAt < frames() ? m_Values[std::size_t(pAt)] : 1.0f; }
    // 1 at the start, 0 from the end on.
    float Down(int pAt) const { return 1 - Up(pAt); }

private:
    std::vector<float> m_Values;
};

// A small deterministic noise source (xorshift), uniform in -1..1.
class Noise {
public:
    explicit Noise(std::uint32_t pSeed) : m_State(pSeed ? pSeed : 1) {}
    float Next() {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return float(m_State) * (2.0f / 4294967295.0f) - 1.0f;
    }
    std::uint32_t Bits() {
        Next();
        return m_State;
    }

private:
    std::uint32_t m_State;
};

// One period of a waveform made of harmonics, read with a 32-bit phase (a full turn is 2^32)
// and linear interpolation.
class Wavetable {
public:
    explicit Wavetable(std::initializer_list<float> pHarmonics) {
        float peak = 0;
        for (int i = 0; i < kSize; ++i) {
            double x = 2 * kPi * i / kSize;
            double v = 0;
            int h = 1;
            for (float a : pHarmonics) v += a * std::sin(h++ * x);
            m_Table[std::size_t(i)] = float(v);
            peak = std::max(peak, std::abs(float(v)));
        }
        for (int i = 0; i < kSize; ++i) m_Table[std::size_t(i)] /= peak;
        m_Table[kSize] = m_Table[0];
    }
    float At(std::uint32_t pPhase) const {
        std::uint32_t i = pPhase >> kFractionBits;
        float f = float(pPhase & kFractionMask) * (1.0f / float(kFractionMask + 1));
        return m_Table[i] + (m_Table[i + 1] - m_Table[i]) * f;
    }
    static std::uint32_t Step(double pHz) { return std::uint32_t(std::llround(pHz / kRate * 4294967296.0)); }

private:
    static constexpr int kBits = 12;
    static constexpr int kSize = 1 << kBits;
    static constexpr int kFractionBits = 32 - kBits;
    static constexpr std::uint32_t kFractionMask = (1u << kFractionBits) - 1;
    std::array<float, kSize + 1> m_Table{};
};

int Wrap(int pFrame, int pFrames) { return ((pFrame % pFrames) + pFrames) % pFrames; }

// Left and right gains of an equal-power pan at pPan (-1 left .. 1 right).
std::pair<float, float> PanGains(float pPan) {
    double angle = (std::clamp(pPan, -1.0f, 1.0f) + 1) * kPi / 4;
    return {float(std::cos(angle)), float(std::sin(angle))};
}

// A two-stage one-pole low-pass (12 dB per octave) over both channels, a frame at a time.
class LowPass {
public:
    explicit LowPass(double pCutoffHz) : m_A(float(1 - std::exp(-2 * kPi * pCutoffHz / kRate))) {}
    void Step(float pLeft, float pRight) {
        m_L1 += m_A * (pLeft - m_L1);
        m_L2 += m_A * (m_L1 - m_L2);
        m_R1 += m_A * (pRight - m_R1);
        m_R2 += m_A * (m_R1 - m_R2);
    }
    float left() const { return m_L2; }
    float right() const { return m_R2; }

private:
    float m_A;
    float m_L1 = 0, m_L2 = 0, m_R1 = 0, m_R2 = 0;
};

// The music's low-pass first runs over this many frames at the end of the loop, so the state it
// starts the loop with is the one the end leaves behind (its memory is far shorter).
constexpr int kLowPassRunIn = 4096;
constexpr double kLowPassHz = 7000;
constexpr float kMusicPeakDb = -4;
// The music is made this many frames at a time.
constexpr int kStretch = 8192;

// A one-pole low-pass of a single signal.
auto OnePole(double pCutoffHz) {
    float a = float(1 - std::exp(-2 * kPi * pCutoffHz / kRate));
    return [a, y = 0.0f](float x) mutable { return y += a * (x - y); };
}

struct Chord {
    std::array<int, 3> pad;  // MIDI notes of the pad voicing
    int root;                // bass notes
    int fifth;
};

struct Note {
    int bar;
    int eighth;  // 0..7 within the bar
    int midi;
};

// D major: I - vi - IV - V, one chord a bar, voiced to move by small steps.
constexpr std::array<Chord, 4> kProgression{{
    {{57, 62, 66}, 38, 45},  // D
    {{59, 62, 66}, 35, 42},  // Bm
    {{59, 62, 67}, 43, 50},  // G
    {{57, 61, 64}, 45, 52},  // A
}};

// The melody on the D major pentatonic, a four-bar phrase heard three times: as it is, with
// a new second half, and as a higher, sparser answer that leads back to the start.
constexpr Note kMelody[] = {
    {0, 0, 78}, {0, 2, 81}, {0, 4, 83}, {0, 5, 81}, {0, 6, 78},
    {1, 0, 74}, {1, 2, 78}, {1, 4, 76}, {1, 7, 74},
    {2, 0, 71}, {2, 2, 74}, {2, 4, 76}, {2, 5, 74}, {2, 6, 71},
    {3, 0, 69}, {3, 4, 76},
    {4, 0, 78}, {4, 2, 81}, {4, 4, 83}, {4, 5, 81}, {4, 6, 78},
    {5, 0, 74}, {5, 2, 78}, {5, 3, 81}, {5, 4, 83}, {5, 7, 81},
    {6, 0, 83}, {6, 1, 81}, {6, 2, 78}, {6, 4, 76}, {6, 6, 74},
    {7, 0, 76}, {7, 4, 69}, {7, 6, 71},
    {8, 0, 81}, {8, 4, 78},
    {9, 0, 83}, {9, 2, 81}, {9, 4, 78},
    {10, 0, 74}, {10, 1, 76}, {10, 2, 78}, {10, 4, 81},
    {11, 0, 76}, {11, 2, 78}, {11, 4, 76},
};

// Pad, bass and shaker: one pass of the progression (four bars), the same in every pass. It is
// made a stretch at a time, in order along the pass, so no track of the whole pass is needed.
// Every sound is one piece, or two when it runs past the end of the pass and goes on at its
// start; each piece carries its sound's state, so a sample is the same whichever stretch it
// falls in, and at every frame the sounds are summed in one fixed order: the pad's chords, the
// bass notes, the shakes, each in time order.
class Backing {
public:
    static constexpr int kFrames = kBar * int(kProgression.size());

    // The pass turned round by pShift frames (frame k of the pass is made at k - pShift,
    // wrapped), to be made from frame pFrom to its end.
    Backing(int pShift, int pFrom) {
        Noise noise(0x5eed1234u);
        // Each chord note sounds twice, a few cents flat on the left and sharp on the right,
        // for a slow, wide chorus.
        const int padLength = kBar + m_T->padRelease.frames();
        for (int bar = 0; bar < int(kProgression.size()); ++bar) {
            const Chord& chord = kProgression[std::size_t(bar)];
            Pad pad;
            for (std::size_t k = 0; k < 6; ++k) {
                double cents = k % 2 == 0 ? -6.0 : 6.0;
                pad.phase[k] = noise.Bits();
                pad.step[k] = Wavetable::Step(MidiHz(chord.pad[k / 2]) * std::pow(2.0, cents / 1200));
            }
            Add(bar * kBar, padLength, pad, pShift, pFrom);
        }
        struct Hit {
            int beat;
            bool fifth;
            double holdBeats;
            float gain;
        };
        constexpr Hit kPattern[] = {{0, false, 1.8, 1.0f}, {2, true, 0.9, 0.75f}, {3, false, 0.9, 0.8f}};
        for (int bar = 0; bar < int(kProgression.size()); ++bar) {
            const Chord& chord = kProgression[std::size_t(bar)];
            for (const Hit& hit : kPattern) {
                Bass bass;
                bass.hold = int(hit.holdBeats * kBeat);
                bass.step = Wavetable::Step(MidiHz(hit.fifth ? chord.fifth : chord.root));
                bass.body = 0.22f * hit.gain;
                Add(bar * kBar + hit.beat * kBeat, bass.hold + m_T->bassRelease.frames(), bass, pShift, pFrom);
            }
        }
        // Soft filtered-noise shakes on every eighth, the off-beats a little stronger; each
        // takes the noise where the one before left it.
        for (int e = 0; e < kFrames / kEighth; ++e) {
            Shake shake{noise, e % 2 == 0 ? 0.018f : 0.03f};
            Add(e * kEighth, m_T->shakeLength, shake, pShift, pFrom);
            for (int i = 0; i < m_T->shakeLength; ++i) noise.Next();
        }
    }

    // Writes frames [pAt, pAt + pCount) of the pass to pOut (interleaved stereo); stretches are
    // asked for in order, without gaps, from pFrom on.
    void Make(int pAt, int pCount, float* pOut) {
        std::fill(pOut, pOut + 2 * std::size_t(pCount), 0.0f);
        for (Piece& piece : m_Pieces) {
            int end = std::min(piece.end, pAt + pCount);
            if (piece.begin >= end) continue;
            std::visit(
                [&](auto& pSound) {
                    for (int at = piece.begin; at < end; ++at) {
                        float* frame = pOut + 2 * std::size_t(at - pAt);
                        Sample(pSound, piece.i++, frame[0], frame[1]);
                    }
                },
                piece.sound);
            piece.begin = end;
        }
    }

private:
    struct Pad {
        std::array<std::uint32_t, 6> phase{};
        std::array<std::uint32_t, 6> step{};
    };
    struct Bass {
        int hold = 0;
        std::uint32_t phase = 0;
        std::uint32_t step = 0;
        float body = 0;
    };
    struct Shake {
        Noise noise;
        float amp;
        float previous = 0;
        // The step between noise samples has no low end; the filter takes off the hiss.
        decltype(OnePole(0)) soften = OnePole(6000);
    };
    using Sound = std::variant<Pad, Bass, Shake>;
    struct Piece {
        int begin = 0;  // the next pass frame it sounds at
        int end = 0;
        int i = 0;  // frames into the sound at begin
        Sound sound;
    };

    // A sound of pLength frames starting at pass frame pStart.
    void Add(int pStart, int pLength, Sound pSound, int pShift, int pFrom) {
        int at = Wrap(pStart - pShift, kFrames);
        Keep(Piece{at, std::min(at + pLength, kFrames), 0, pSound}, pFrom);
        if (at + pLength > kFrames) {
            Piece rest{0, at + pLength - kFrames, 0, std::move(pSound)};
            Skip(rest, kFrames - at);  // the part before the pass's end comes first
            Keep(std::move(rest), pFrom);
        }
    }

    void Keep(Piece pPiece, int pFrom) {
        if (pPiece.end <= pFrom) return;
        if (pPiece.begin < pFrom) {
            Skip(pPiece, pFrom - pPiece.begin);
            pPiece.begin = pFrom;
        }
        m_Pieces.push_back(std::move(pPiece));
    }

    void Skip(Piece& pPiece, int pFrames) const {
        std::visit(
            [&](auto& pSound) {
                float l = 0, r = 0;
                for (int k = 0; k < pFrames; ++k) Sample(pSound, pPiece.i++, l, r);
            },
            pPiece.sound);
    }

    // Adds sample pI of the sound to pLeft and pRight and moves the sound on by a frame.
    void Sample(Pad& pPad, int pI, float& pLeft, float& pRight) const {
        float env = pI < kBar ? m_T->padAttack.Up(pI) : m_T->padRelease.Down(pI - kBar);
        float flat = 0, sharp = 0;
        for (std::size_t k = 0; k < 6; k += 2) {
            flat += m_T->padWave.At(pPad.phase[k]);
            sharp += m_T->padWave.At(pPad.phase[k + 1]);
            pPad.phase[k] += pPad.step[k];
            pPad.phase[k + 1] += pPad.step[k + 1];
        }
        pLeft += (flat * m_T->padNear + sharp * m_T->padFar) * env;
        pRight += (sharp * m_T->padNear + flat * m_T->padFar) * env;
    }

    void Sample(Bass& pBass, int pI, float& pLeft, float& pRight) const {
        float env = m_T->bassAttack.Up(pI);
        if (pI >= pBass.hold) env *= m_T->bassRelease.Down(pI - pBass.hold);
        float s = m_T->bassWave.At(pBass.phase) * pBass.body * env;
        pBass.body *= m_T->bassDecay;
        pBass.phase += pBass.step;
        pLeft += s * m_T->bassPan.first;
        pRight += s * m_T->bassPan.second;
    }

    void Sample(Shake& pShake, int pI, float& pLeft, float& pRight) const {
        float white = pShake.noise.Next();
        float smooth = pShake.soften(white - pShake.previous);
        pShake.previous = white;
        float env = m_T->shakeAttack.Up(pI);
        const int fadeFrom = m_T->shakeLength - m_T->shakeFade.frames();
        if (pI >= fadeFrom) env *= m_T->shakeFade.Down(pI - fadeFrom);
        float s = smooth * pShake.amp * env;
        pShake.amp *= m_T->shakeDecay;
        pLeft += s * m_T->shakePan.first;
        pRight += s * m_T->shakePan.second;
    }

    // What every pass shares, made once: a streamed pass is copied at every loop.
    struct Tables {
        // The pad: few, quickly falling harmonics, a soft, dark tone.
        const Wavetable padWave{1.0f, 0.41f, 0.18f, 0.08f, 0.035f, 0.015f};
        const Ramp padAttack{Frames(0.9)};
        const Ramp padRelease{Frames(1.6)};
        const float padNear = 0.055f * float(std::cos(0.1 * kPi));
        const float padFar = 0.055f * float(std::sin(0.1 * kPi));
        const Wavetable bassWave{1.0f, 0.35f, 0.12f};
        const Ramp bassAttack{Frames(0.012)};
        const Ramp bassRelease{Frames(0.15)};
        const float bassDecay = float(std::exp(-1.0 / (0.8 * kRate)));
        const std::pair<float, float> bassPan = PanGains(0);
        const Ramp shakeAttack{Frames(0.004)};
        const int shakeLength = Frames(0.09);
        const Ramp shakeFade{Frames(0.02)};
        const float shakeDecay = float(std::exp(-1.0 / (0.025 * kRate)));
        const std::pair<float, float> shakePan = PanGains(0.3f);
    };
    // Never destroyed: a stream's reader may still be making samples on the mixer's thread
    // while the process's statics go.
    static const Tables& SharedTables() {
        static const Tables* tables = new Tables();
        return *tables;
    }

    const Tables* m_T = &SharedTables();
    std::vector<Piece> m_Pieces;  // in the order they are summed
};


// The melody, a struck bar: the fundamental rings, the fourth partial gives the short wooden
// knock. It is made a stretch at a time, in order along the loop, so no track of the whole
// loop is needed. A note is one piece, or two when it rings past the end of the loop and goes
// on at the start; each piece carries its note's state, so a sample is the same whichever
// stretch it falls in, and the notes sounding at a frame are summed in the melody's order.
class Melody {
public:
    // The melody started pStartFrame frames in, to be made from frame pFrom to the loop's end.
    Melody(int pStartFrame, int pFrom) {
        for (const Note& note : kMelody) {
            float velocity =
                (note.eighth == 0 ? 1.0f : note.eighth % 2 == 0 ? 0.85f : 0.7f) * (note.bar >= 8 ? 0.9f : 1.0f);
            Piece piece;
            piece.s1 = Wavetable::Step(MidiHz(note.midi));
            piece.s2 = Wavetable::Step(MidiHz(note.midi) * 3.98);
            piece.a1 = 0.26f * velocity;
            piece.a2 = 0.06f * velocity;
            int start = Wrap(note.bar * kBar + note.eighth * kEighth - pStartFrame, kLoopFrames);
            piece.begin = start;
            piece.end = std::min(start + m_Length, kLoopFrames);
            Keep(piece, pFrom);
            if (start + m_Length > kLoopFrames) {
                piece.begin = 0;
                piece.end = start + m_Length - kLoopFrames;
                piece.Skip(kLoopFrames - start);  // the part before the loop's end comes first
                Keep(piece, pFrom);
            }
        }
    }

    // Writes frames [pAt, pAt + pCount) of the melody to pOut; stretches are asked for in
    // order, without gaps, from pFrom on.
    void Make(int pAt, int pCount, float* pOut) {
        std::fill(pOut, pOut + pCount, 0.0f);
        for (Piece& piece : m_Pieces) {
            int end = std::min(piece.end, pAt + pCount);
            for (int at = piece.begin; at < end; ++at) pOut[at - pAt] += Sample(piece);
            piece.begin = std::max(piece.begin, end);
        }
    }

private:
    struct Piece {
        int begin = 0;  // the next loop frame it sounds at
        int end = 0;
        int i = 0;  // frames into the note at begin
        std::uint32_t p1 = 0, p2 = 0, s1 = 0, s2 = 0;
        float a1 = 0, a2 = 0;
        void Skip(int pFrames);
    };

    void Keep(Piece pPiece, int pFrom) {
        if (pPiece.end <= pFrom) return;
        if (pPiece.begin < pFrom) {
            pPiece.Skip(pFrom - pPiece.begin);
            pPiece.begin = pFrom;
        }
        m_Pieces.push_back(pPiece);
    }

    float Sample(Piece& pPiece) const {
        int i = pPiece.i++;
        float env = m_Attack.Up(i);
        if (i >= m_Length - m_Fade.frames()) env *= m_Fade.Down(i - (m_Length - m_Fade.frames()));
        float s = (m_Sine.At(pPiece.p1) * pPiece.a1 + m_Sine.At(pPiece.p2) * pPiece.a2) * env;
        pPiece.a1 *= m_Decay1;
        pPiece.a2 *= m_Decay2;
        pPiece.p1 += pPiece.s1;
        pPiece.p2 += pPiece.s2;
        return s;
    }

    static inline const float m_Decay1 = float(std::exp(-1.0 / (0.55 * kRate)));
    static inline const float m_Decay2 = float(std::exp(-1.0 / (0.06 * kRate)));
    const Wavetable m_Sine{1.0f};
    const Ramp m_Attack{Frames(0.003)};
    const int m_Length = Frames(1.5);
    const Ramp m_Fade{Frames(0.35)};
    std::vector<Piece> m_Pieces;  // in the melody's order
};

void Melody::Piece::Skip(int pFrames) {
    for (int k = 0; k < pFrames; ++k) {
        a1 *= m_Decay1;
        a2 *= m_Decay2;
        p1 += s1;
        p2 += s2;
    }
    i += pFrames;
}


// A ping-pong echo of the melody a dotted eighth apart, darker with every repeat.
class Echo {
public:
    static constexpr int kDelay = kEighth * 3 / 2;
    static constexpr float kFeedback = 0.38f;
    static constexpr float kWet = 0.32f;
    // It first runs over the last seconds of the loop, so the echoes of the end fall on the
    // start (after 16 repeats an echo is 0.38^16, about -140 dB, below anything a sample can
    // hold).
    static constexpr int kRunIn = 16 * kDelay;

    // Takes the next melody sample and gives the echo that sounds with it.
    void Step(float pIn, float& pLeft, float& pRight) {
        pLeft = m_Left[std::size_t(m_At)];
        pRight = m_Right[std::size_t(m_At)];
        m_Left[std::size_t(m_At)] = pIn + kFeedback * m_DarkR(pRight);
        m_Right[std::size_t(m_At)] = kFeedback * m_DarkL(pLeft);
        if (++m_At == kDelay) m_At = 0;
    }

private:
    std::vector<float> m_Left = std::vector<float>(kDelay);
    std::vector<float> m_Right = std::vector<float>(kDelay);
    decltype(OnePole(0)) m_DarkL = OnePole(2500);
    decltype(OnePole(0)) m_DarkR = OnePole(2500);
    int m_At = 0;
};


// The melody, centred, and its echo, added to the loop a stretch at a time, in order from its
// start.
class MelodyAndEcho {
public:
    explicit MelodyAndEcho(int pStartFrame) : m_Whole(pStartFrame, 0) {
        float l = 0, r = 0;
        const int runIn = kLoopFrames - std::min(kLoopFrames, Echo::kRunIn);
        Melody tail(pStartFrame, runIn);
        for (int at = runIn; at < kLoopFrames; at += kStretch) {
            int count = std::min(kStretch, kLoopFrames - at);
            tail.Make(at, count, m_Melody.data());
            for (int i = 0; i < count; ++i) m_Echo.Step(m_Melody[std::size_t(i)], l, r);
        }
    }

    // Adds loop frames [pAt, pAt + pCount) to pOut (interleaved stereo).
    void Add(int pAt, int pCount, float* pOut) {
        const float centre = float(std::cos(kPi / 4));
        for (int done = 0; done < pCount; done += kStretch) {
            int count = std::min(kStretch, pCount - done);
            m_Whole.Make(pAt + done, count, m_Melody.data());
            float* frames = pOut + 2 * std::size_t(done);
            float l = 0, r = 0;
            for (int i = 0; i < count; ++i) {
                float m = m_Melody[std::size_t(i)];
                m_Echo.Step(m, l, r);
                frames[2 * i] += l * Echo::kWet;
                frames[2 * i + 1] += r * Echo::kWet;
                frames[2 * i] += m * centre;
                frames[2 * i + 1] += m * centre;
            }
        }
    }

private:
    std::vector<float> m_Melody = std::vector<float>(kStretch);
    Echo m_Echo;
    Melody m_Whole;
};

// The music before its low-pass and its level, a stretch at a time in order along the loop:
// the backing, made afresh for every pass of the progression, and the melody with its echo.
class Unfiltered {
public:
    explicit Unfiltered(int pStartFrame)
        : m_Start(pStartFrame), m_PassStart(pStartFrame % Backing::kFrames, 0), m_Melody(pStartFrame) {}

    // Writes frames [pAt, pAt + pCount) to pOut; a stretch never crosses the end of a pass
    // (Backing::kFrames).
    void Make(int pAt, int pCount, float* pOut) {
        int inPass = pAt % Backing::kFrames;
        if (inPass == 0)
            m_Backing.emplace(m_PassStart);
        else if (!m_Backing)
            m_Backing.emplace(m_Start % Backing::kFrames, inPass);
        m_Backing->Make(inPass, pCount, pOut);
        m_Melody.Add(pAt, pCount, pOut);
    }
    // Carries the melody's echo over frames [pAt, pAt + pCount) without making them.
    void Pass(int pAt, int pCount, float* pScratch) { m_Melody.Add(pAt, pCount, pScratch); }

    // The longest stretch from pAt that stays within its pass and the loop.
    static int StretchAt(int pAt) {
        return std::min({kStretch, kLoopFrames - pAt, Backing::kFrames - pAt % Backing::kFrames});
    }

private:
    int m_Start;
    Backing m_PassStart;  // the backing as every pass starts it
    std::optional<Backing> m_Backing;
    MelodyAndEcho m_Melody;
};

// The low-pass as it stands when the loop starts: run over the loop's last frames.
std::optional<LowPass> LowPassAtStart(int pStartFrame, const std::stop_token& pStop) {
    const int from = kLoopFrames - std::min(kLoopFrames, kLowPassRunIn);
    std::vector<float> stretch(2 * std::size_t(kStretch));
    Unfiltered music(pStartFrame);
    for (int at = 0; at < from;) {
        if (pStop.stop_requested()) return std::nullopt;
        int count = std::min(kStretch, from - at);
        music.Pass(at, count, stretch.data());
        at += count;
    }
    LowPass filter(kLowPassHz);
    for (int at = from; at < kLoopFrames;) {
        int count = Unfiltered::StretchAt(at);
        music.Make(at, count, stretch.data());
        for (int i = 0; i < count; ++i) filter.Step(stretch[2 * std::size_t(i)], stretch[2 * std::size_t(i) + 1]);
        at += count;
    }
    return filter;
}

// Runs over the music's frames in order, low-passed but not yet scaled: pFrame(frame, left,
// right). False when stopped first.
template <class Each>
bool EachFilteredFrame(int pStartFrame, LowPass pFilter, const std::stop_token& pStop, Each&& pFrame) {
    std::vector<float> stretch(2 * std::size_t(kStretch));
    Unfiltered music(pStartFrame);
    for (int at = 0; at < kLoopFrames;) {
        if (pStop.stop_requested()) return false;
        int count = Unfiltered::StretchAt(at);
        music.Make(at, count, stretch.data());
        for (int i = 0; i < count; ++i) {
            pFilter.Step(stretch[2 * std::size_t(i)], stretch[2 * std::size_t(i) + 1]);
            pFrame(at + i, pFilter.left(), pFilter.right());
        }
        at += count;
    }
    return true;
}

// The music made as the mixer takes it: the low-pass's state at the loop's start and the level
// are worked out once, by a pass over the loop; every reader then makes the loop a stretch at a
// time, from a copy of the state it starts with, over and over.
class MusicStream : public engine::AudioStream {
public:
    MusicStream(int pStartFrame, LowPass pFilter, float pGain)
        : m_Start(std::make_shared<const Start>(Start{Unfiltered(pStartFrame), pFilter, pGain})) {}

    std::unique_ptr<engine::AudioStreamReader> Open() const override { return std::make_unique<Reader>(m_Start); }

private:
    struct Start {
        Unfiltered music;
        LowPass filter;
        float gain;
    };

    class Reader : public engine::AudioStreamReader {
    public:
        explicit Reader(std::shared_ptr<const Start> pStart) : m_Start(std::move(pStart)), m_Filter(m_Start->filter) {}

        void Read(std::int16_t* pOut, std::size_t pFrames) override {
            while (pFrames > 0) {
                if (m_Next == m_Made) Refill();
                std::size_t count = std::min(pFrames, m_Made - m_Next);
                std::copy_n(m_Pcm.begin() + std::ptrdiff_t(2 * m_Next), 2 * count, pOut);
                pOut += 2 * count;
                pFrames -= count;
                m_Next += count;
            }
        }

    private:
        void Refill() {
            if (!m_Music || m_At == kLoopFrames) {
                m_Music.emplace(m_Start->music);
                m_Filter = m_Start->filter;
                m_At = 0;
            }
            const int count = Unfiltered::StretchAt(m_At);
            m_Music->Make(m_At, count, m_Floats.data());
            for (int i = 0; i < count; ++i) {
                m_Filter.Step(m_Floats[2 * std::size_t(i)], m_Floats[2 * std::size_t(i) + 1]);
                m_Pcm[2 * std::size_t(i)] = engine::AudioClip::ToPcm16(m_Filter.left() * m_Start->gain);
                m_Pcm[2 * std::size_t(i) + 1] = engine::AudioClip::ToPcm16(m_Filter.right() * m_Start->gain);
            }
            m_At += count;
            m_Made = std::size_t(count);
            m_Next = 0;
        }

        std::shared_ptr<const Start> m_Start;
        std::optional<Unfiltered> m_Music;
        LowPass m_Filter;
        int m_At = 0;  // the loop frame the next stretch starts at
        std::vector<float> m_Floats = std::vector<float>(2 * std::size_t(kStretch));
        std::vector<std::int16_t> m_Pcm = std::vector<std::int16_t>(2 * std::size_t(kStretch));
        std::size_t m_Made = 0;  // frames in m_Pcm
        std::size_t m_Next = 0;  // the next of them to hand out
    };

    std::shared_ptr<const Start> m_Start;
};

// The loudest sample of the music at pStartFrame before its level is set (0 for silence);
// nothing when stopped first.
std::optional<float> UnscaledPeak(int pStartFrame, const LowPass& pFilter, const std::stop_token& pStop) {
    float peak = 0;
    bool done = EachFilteredFrame(pStartFrame, pFilter, pStop, [&](int, float pLeft, float pRight) {
        peak = std::max(peak, std::abs(pLeft));
        peak = std::max(peak, std::abs(pRight));
    });
    if (!done) return std::nullopt;
    return peak;
}

float MusicGain(float pPeak) { return pPeak > 0 ? DbGain(kMusicPeakDb) / pPeak : 0.0f; }
}  // namespace

std::shared_ptr<const engine::AudioStream> GameSoundBank::MakeMusicStream(int pStartFrame, std::stop_token pStop) {
    const int start = Wrap(pStartFrame, kLoopFrames);
    auto filter = LowPassAtStart(start, pStop);
    if (!filter) return nullptr;
    auto peak = UnscaledPeak(start, *filter, pStop);
    if (!peak) return nullptr;
    return std::make_shared<MusicStream>(start, *filter, MusicGain(*peak));
}

std::vector<float> GameSoundBank::MakeMusicSamples(int pStartFrame, std::stop_token pStop) {
    // The whole loop is held here anyway, so the backing is made once, for one pass, and laid
    // down three times; the melody and its echo go over it, then the low-pass and the level
    // over the whole loop. The same sums in the same order as the stretch-wise builds.
    const int start = Wrap(pStartFrame, kLoopFrames);
    std::vector<float> out(2 * std::size_t(kLoopFrames));
    Backing(start % Backing::kFrames, 0).Make(0, Backing::kFrames, out.data());
    const auto pass = 2 * std::size_t(Backing::kFrames);
    for (std::size_t at = pass; at < out.size(); at += pass)
        std::copy(out.begin(), out.begin() + std::ptrdiff_t(pass), out.begin() + std::ptrdiff_t(at));
    MelodyAndEcho melody(start);
    for (int at = 0; at < kLoopFrames; at += kStretch) {
        if (pStop.stop_requested()) return {};
        melody.Add(at, std::min(kStretch, kLoopFrames - at), out.data() + 2 * std::size_t(at));
    }
    LowPass filter(kLowPassHz);
    for (std::size_t i = std::size_t(kLoopFrames - std::min(kLoopFrames, kLowPassRunIn)); i < std::size_t(kLoopFrames); ++i)
        filter.Step(out[2 * i], out[2 * i + 1]);
    float peak = 0;
    for (std::size_t i = 0; i < std::size_t(kLoopFrames); ++i) {
        filter.Step(out[2 * i], out[2 * i + 1]);
        out[2 * i] = filter.left();
        out[2 * i + 1] = filter.right();
        peak = std::max({peak, std::abs(out[2 * i]), std::abs(out[2 * i + 1])});
    }
    const float gain = MusicGain(peak);
    for (float& s : out) s *= gain;
    return out;
}

std::vector<std::int16_t> GameSoundBank::MakeMusicPcm16(int pStartFrame, std::stop_token pStop) {
    // Made twice over, a stretch at a time: once for the loudest sample, which sets the level,
    // and once scaled and stored, so no float copy of the whole loop is ever held.
    const int start = Wrap(pStartFrame, kLoopFrames);
    auto filter = LowPassAtStart(start, pStop);
    if (!filter) return {};
    auto peak = UnscaledPeak(start, *filter, pStop);
    if (!peak) return {};
    const float gain = MusicGain(*peak);
    std::vector<std::int16_t> out(2 * std::size_t(kLoopFrames));
    bool done = EachFilteredFrame(start, *filter, pStop, [&](int pFrame, float pLeft, float pRight) {
        out[2 * std::size_t(pFrame)] = engine::AudioClip::ToPcm16(pLeft * gain);
        out[2 * std::size_t(pFrame) + 1] = engine::AudioClip::ToPcm16(pRight * gain);
    });
    if (!done) return {};
    return out;
}

std::shared_ptr<engine::AudioClip> GameSoundBank::MakeMusic(int pStartFrame) {
    return std::make_shared<engine::AudioClip>(kMusicPath, MakeMusicSamples(pStartFrame), 2, kRate);
}

std::shared_ptr<engine::AudioClip> GameSoundBank::MakeMusicInBackground() {
    return engine::Audio::MakeClipInBackground(
        kMusicPath, 2, kRate, std::size_t(kMusicFrames), [](std::stop_token pStop) { return MakeMusicSamples(0, pStop); },
        [](std::stop_token pStop) { return MakeMusicPcm16(0, pStop); },
        [](std::stop_token pStop) { return MakeMusicStream(0, pStop); });
}

std::shared_ptr<engine::AudioClip> GameSoundBank::MakeClick() {
    const int frames = Frames(0.045);
    const int attack = Frames(0.0006);
    const int fade = Frames(0.012);
    const int knock = Frames(0.002);
    std::vector<float> samples(static_cast<std::size_t>(frames));
    Noise noise(0xc11cu);
    auto soften = OnePole(5000);
    double phase = 0;
    float peak = 0;
    for (int i = 0; i < frames; ++i) {
        double t = double(i) / kRate;
        // A pitch that falls quickly from about 1.6 kHz to 650 Hz reads as a soft pop.
        phase += 2 * kPi * (650 + 950 * std::exp(-t / 0.005)) / kRate;
        float env = (i < attack ? Rise(i, attack) : 1.0f) * float(std::exp(-t / 0.011));
        if (i >= frames - fade) env *= 1 - Rise(i - (frames - fade), fade);
        float s = float(std::sin(phase)) * env;
        float grain = soften(noise.Next());
        if (i < knock) s += grain * 0.3f * float(std::sin(kPi * i / knock));  // the mallet's touch
        samples[std::size_t(i)] = s;
        peak = std::max(peak, std::abs(s));
    }
    float gain = DbGain(-6) / peak;
    for (float& s : samples) s *= gain;
    return std::make_shared<engine::AudioClip>(kClickPath, std::move(samples), 1, kRate);
}

namespace {
// A struck tone of the effects' family: a fundamental with a few partials (ratio, level,
// decay in seconds), sliding from pFromHz to pToHz over pGlide seconds.
struct Partial {
    double ratio;
    float level;
    double decay;
};

void AddStrike(std::vector<float>& pOut, double pAt, double pFromHz, double pToHz, double pGlide, float pGain,
               const std::vector<Partial>& pPartials) {
    const int start = Frames(pAt);
    const int attack = Frames(0.002);
    std::vector<double> phase(pPartials.size(), 0.0);
    for (int i = 0; start + i < int(pOut.size()); ++i) {
        const double t = double(i) / kRate;
        const double glide = pGlide > 0 ? std::min(1.0, t / pGlide) : 1.0;
        // An eased slide: quick at first, settling on the target.
        const double hz = pFromHz + (pToHz - pFromHz) * (1 - (1 - glide) * (1 - glide));
        float s = 0;
        std::size_t k = 0;
        for (const Partial& p : pPartials) {
            phase[k] += 2 * kPi * hz * p.ratio / kRate;
            s += float(std::sin(phase[k])) * p.level * float(std::exp(-t / p.decay));
            ++k;
        }
        if (i < attack) s *= Rise(i, attack);
        pOut[std::size_t(start + i)] += s * pGain;
    }
}

// Soft noise shaped by a band that sweeps from pFromHz to pToHz, under a raised-cosine swell.
void AddSwoosh(std::vector<float>& pOut, double pLength, double pFromHz, double pToHz, float pGain) {
    const int frames = std::min(Frames(pLength), int(pOut.size()));
    Noise noise(0x5a05u);
    float low1 = 0, low2 = 0;
    for (int i = 0; i < frames; ++i) {
        const double u = double(i) / frames;
        const double hz = pFromHz * std::pow(pToHz / pFromHz, u);
        const float a = float(1 - std::exp(-2 * kPi * hz / kRate));
        const float white = noise.Next();
        low1 += a * (white - low1);
        low2 += a * (low1 - low2);
        // The difference of two low-passes is a band around the cutoff.
        const float band = low1 - low2;
        pOut[std::size_t(i)] += band * pGain * float(std::sin(kPi * u) * std::sin(kPi * u));
    }
}

// Fades the last pSeconds to silence, so an effect never ends on a step.
void FadeOut(std::vector<float>& pSamples, double pSeconds) {
    const int fade = std::min(Frames(pSeconds), int(pSamples.size()));
    const int from = int(pSamples.size()) - fade;
    for (int i = 0; i < fade; ++i) pSamples[std::size_t(from + i)] *= 1 - Rise(i, fade);
}

// The family's mallet, short or ringing: a sine with a soft octave and a brief wooden knock
// near 4x, the partial the music's melody is struck with.
std::vector<Partial> Mallet(bool pRinging) {
    if (pRinging) return {{1.0, 1.0f, 0.32}, {2.0, 0.22f, 0.18}, {3.98, 0.18f, 0.02}};
    return {{1.0, 1.0f, 0.05}, {2.0, 0.18f, 0.03}, {3.98, 0.22f, 0.008}};
}
}  // namespace

const char* GameSoundBank::EffectPath(Effect pEffect) {
    switch (pEffect) {
        case Effect::Lift: return kLiftPath;
        case Effect::Drop: return kDropPath;
        case Effect::Move: return kMovePath;
        case Effect::Finish: return kFinishPath;
        case Effect::Win: return kWinPath;
    }
    return kLiftPath;
}

int GameSoundBank::EffectFrames(Effect pEffect) {
    switch (pEffect) {
        case Effect::Lift: return Frames(0.12);
        case Effect::Drop: return Frames(0.16);
        case Effect::Move: return Frames(0.22);
        case Effect::Finish: return Frames(0.8);
        case Effect::Win: return Frames(1.8);
    }
    return 0;
}

std::vector<float> GameSoundBank::MakeEffectSamples(Effect pEffect) {
    std::vector<float> out(std::size_t(EffectFrames(pEffect)), 0.0f);
    switch (pEffect) {
        case Effect::Lift:
            // A short bloop rising from A5 to D6.
            AddStrike(out, 0, MidiHz(81), MidiHz(86), 0.05, 1.0f, Mallet(false));
            FadeOut(out, 0.03);
            break;
        case Effect::Drop:
            // A glassy tap settling a little downward onto D5, with a touch of the mallet.
            AddStrike(out, 0, MidiHz(76), MidiHz(74), 0.02, 1.0f,
                      {{1.0, 1.0f, 0.045}, {2.76, 0.3f, 0.02}, {5.4, 0.12f, 0.006}});
            FadeOut(out, 0.04);
            break;
        case Effect::Move:
            // Air through the tubes, and a light rising F#5 to A5 under it.
            AddSwoosh(out, 0.22, 500, 3500, 2.2f);
            AddStrike(out, 0.01, MidiHz(78), MidiHz(81), 0.12, 0.35f, Mallet(false));
            FadeOut(out, 0.05);
            break;
        case Effect::Finish:
            // Two bells, A5 then D6, ringing together.
            AddStrike(out, 0, MidiHz(81), MidiHz(81), 0, 0.8f, Mallet(true));
            AddStrike(out, 0.09, MidiHz(86), MidiHz(86), 0, 0.9f, Mallet(true));
            FadeOut(out, 0.25);
            break;
        case Effect::Win: {
            // A rising D major arpeggio that lands on a held chord.
            const int notes[] = {74, 78, 81, 86, 90};
            for (int i = 0; i < 5; ++i)
                AddStrike(out, 0.09 * i, MidiHz(notes[i]), MidiHz(notes[i]), 0, i == 4 ? 0.9f : 0.7f, Mallet(true));
            for (int note : {74, 78, 81})
                AddStrike(out, 0.45, MidiHz(note), MidiHz(note), 0, 0.35f, {{1.0, 1.0f, 0.6}, {2.0, 0.15f, 0.3}});
            FadeOut(out, 0.4);
            break;
        }
    }
    // One gentle low-pass for the whole family takes the edge off the partials.
    auto soften = OnePole(9000);
    for (float& s : out) s = soften(s);
    FadeOut(out, 0.005);
    const double loudness = LoudnessDb(out);
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::abs(s));
    if (peak <= 0) return out;
    double gainDb = kEffectLoudnessDb - loudness;
    const double peakDb = 20 * std::log10(double(peak));
    gainDb = std::min(gainDb, kEffectPeakLimitDb - peakDb);
    const float gain = DbGain(gainDb);
    for (float& s : out) s *= gain;
    return out;
}

std::shared_ptr<engine::AudioClip> GameSoundBank::MakeEffect(Effect pEffect) {
    return std::make_shared<engine::AudioClip>(EffectPath(pEffect), MakeEffectSamples(pEffect), 1, kRate);
}

double GameSoundBank::LoudnessDb(const std::vector<float>& pSamples) {
    const std::size_t window = std::size_t(Frames(0.05));
    const std::size_t hop = std::size_t(Frames(0.01));
    double best = 0;
    for (std::size_t at = 0; at == 0 || at + window <= pSamples.size(); at += hop) {
        const std::size_t end = std::min(pSamples.size(), at + window);
        double sum = 0;
        for (std::size_t i = at; i < end; ++i) sum += double(pSamples[i]) * pSamples[i];
        best = std::max(best, sum / double(window));
        if (end == pSamples.size()) break;
    }
    return best > 0 ? 10 * std::log10(best) : -300;
}

void GameSoundBank::Register() {
    static std::shared_ptr<engine::AudioClip> music;
    static std::shared_ptr<engine::AudioClip> click;
    static std::vector<std::shared_ptr<engine::AudioClip>> effects;
    if (!music) music = MakeMusicInBackground();
    if (!click) click = MakeClick();
    if (effects.empty())
        for (Effect effect : kEffects)
            effects.push_back(engine::Audio::MakeClipInBackground(EffectPath(effect), 1, kRate,
                                                                  std::size_t(EffectFrames(effect)),
                                                                  [effect](std::stop_token) { return MakeEffectSamples(effect); }));
    engine::Audio::RegisterClip(kMusicPath, music);
    engine::Audio::RegisterClip(kClickPath, click);
    for (const auto& effect : effects) engine::Audio::RegisterClip(effect->name(), effect);
}
