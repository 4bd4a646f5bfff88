#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

/// Building blocks of the sound synthesizer: seeded noise, oscillators, filters, envelopes and
/// buffer helpers. Everything is plain float maths with no hidden state, so the same calls give
/// the same samples on every run.
namespace synth
{

/// A mono signal at SAMPLE_RATE (effects) or MUSIC_SAMPLE_RATE (music).
using Signal = std::vector<float>;

constexpr int SAMPLE_RATE = 44100;
constexpr int MUSIC_SAMPLE_RATE = 22050;
constexpr float PI = 3.14159265358979f;

/// Seeded noise and random draws (xorshift32): the same seed gives the same sequence.
class Rng
{
public:
    explicit Rng(std::uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) { Next(); }
    std::uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    /// Uniform in [0, 1).
    float Unit() { return static_cast<float>(Next() >> 8) * (1.f / 16777216.f); }
    /// Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    /// Uniform integer in [0, n).
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
    /// White noise in [-1, 1).
    float White() { return Unit() * 2.f - 1.f; }

private:
    std::uint32_t state;
};

/// Oscillator shapes.
enum class Wave
{
    SINE,
    TRIANGLE,
    SAW,
    SQUARE,
};

/// One cycle of `wave` at phase in [0, 1).
float WaveAt(Wave wave, float phase);

/// A two-pole filter (the usual cookbook biquad). Set it up once, then feed samples in order.
class Biquad
{
public:
    enum class Kind
    {
        LOW_PASS,
        HIGH_PASS,
        BAND_PASS,
    };
    Biquad(Kind kind, float cutoffHz, float q, int sampleRate) : kind(kind), sampleRate(sampleRate)
    {
        Set(cutoffHz, q);
    }
    /// Moves the cutoff (for sweeps); keeps the filter's memory.
    void Set(float cutoffHz, float q);
    float Process(float x)
    {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    Kind kind;
    int sampleRate;
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

/// Exponential interpolation from `a` to `b` at t in [0, 1] (pitch and cutoff sweeps sound even).
inline float ExpLerp(float a, float b, float t)
{
    return a * std::pow(b / a, t);
}

/// Attack-decay envelope at `seconds` from the note's start: a linear rise over `attack`, then an
/// exponential fall with time constant `decay`.
inline float AttackDecay(float seconds, float attack, float decay)
{
    if (seconds < 0.f)
        return 0.f;
    if (seconds < attack)
        return seconds / attack;
    return std::exp(-(seconds - attack) / decay);
}

/// Makes `signal` at least `frames` long (zero-filled).
void Reserve(Signal& signal, std::size_t frames);

/// Adds an oscillator note: pitch sweeps exponentially from `startHz` to `endHz` over `seconds`,
/// shaped by AttackDecay(attack, decay), with optional vibrato (depth in semitones at `vibratoHz`).
void AddTone(Signal& out, int sampleRate, float startSeconds, float seconds, float startHz, float endHz,
             Wave wave, float amplitude, float attack, float decay, float vibratoSemitones = 0.f,
             float vibratoHz = 5.f);

/// Adds filtered noise: cutoff sweeps from `startCutoffHz` to `endCutoffHz`, shaped by AttackDecay.
void AddNoise(Signal& out, int sampleRate, Rng& rng, float startSeconds, float seconds, Biquad::Kind kind,
              float startCutoffHz, float endCutoffHz, float q, float amplitude, float attack, float decay);

/// Adds a struck bell or metal: inharmonic partials (ratios to `baseHz`) each with its own decay.
void AddPartials(Signal& out, int sampleRate, float startSeconds, float seconds, float baseHz,
                 const float* ratios, const float* gains, int count, float amplitude, float decay);

/// Adds a plucked string (Karplus-Strong) at `hz`, decaying over about `seconds`.
void AddPluck(Signal& out, int sampleRate, Rng& rng, float startSeconds, float seconds, float hz,
              float amplitude, float brightness);

/// Runs a low-pass filter over the whole signal.
void LowPass(Signal& signal, int sampleRate, float cutoffHz, float q = 0.707f);

/// Soft saturation for grit: tanh(drive x) / tanh(drive).
void Saturate(Signal& signal, float drive);

/// Short fades at both ends so nothing clicks, then scales the clip so its peak reaches
/// `peakTarget` unless that makes its RMS louder than `rmsTarget` (loud long sounds are held back).
void Finish(Signal& signal, int sampleRate, float peakTarget, float rmsTarget);

/// Peak absolute sample.
float Peak(const Signal& signal);
/// Root mean square over the whole signal.
float Rms(const Signal& signal);

} // namespace synth
