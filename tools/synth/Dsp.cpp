/*
 * Builds sounds by adding oscillator, noise and plucked-string notes into a caller's buffer, then
 * filters, saturates and levels the result in place. The generators turn seconds into sample
 * counts, lengthen the buffer if needed and add to what it holds, so notes may overlap. Noise and
 * plucks draw from the caller's Rng, so changing the order of those calls changes the samples.
 * Finish belongs last, since anything added later escapes its fades and level limits.
 */
#include "Dsp.h"

#include <algorithm>

namespace synth
{

float WaveAt(Wave wave, float phase)
{
    switch (wave)
    {
    case Wave::SINE:
        return std::sin(2.f * PI * phase);
    case Wave::TRIANGLE:
        return phase < 0.5f ? 4.f * phase - 1.f : 3.f - 4.f * phase;
    case Wave::SAW:
        return 2.f * phase - 1.f;
    case Wave::SQUARE:
        return phase < 0.5f ? 1.f : -1.f;
    }
    return 0.f;
}

void Biquad::Set(float cutoffHz, float q)
{
    // Keeps the cutoff between 10 Hz and 0.45 of the rate, 9922.5 Hz at 22050. Past half the rate,
    // sin(w) and so alpha would turn negative and the filter's feedback could grow without bound.
    const float nyquistSafe = std::min(cutoffHz, 0.45f * sampleRate);
    const float w = 2.f * PI * std::max(nyquistSafe, 10.f) / sampleRate;
    const float alpha = std::sin(w) / (2.f * std::max(q, 0.05f));
    const float c = std::cos(w);
    const float a0 = 1.f + alpha;
    switch (kind)
    {
    case Kind::LOW_PASS:
        b0 = (1.f - c) / 2.f;
        b1 = 1.f - c;
        b2 = (1.f - c) / 2.f;
        break;
    case Kind::HIGH_PASS:
        b0 = (1.f + c) / 2.f;
        b1 = -(1.f + c);
        b2 = (1.f + c) / 2.f;
        break;
    case Kind::BAND_PASS:
        b0 = alpha;
        b1 = 0.f;
        b2 = -alpha;
        break;
    }
    // The feedback terms are the same for all three kinds. Everything is divided by a0 because
    // Process assumes a leading coefficient of 1.
    a1 = -2.f * c;
    a2 = 1.f - alpha;
    b0 /= a0;
    b1 /= a0;
    b2 /= a0;
    a1 /= a0;
    a2 /= a0;
}

void Reserve(Signal& signal, std::size_t frames)
{
    if (signal.size() < frames)
        signal.resize(frames, 0.f);
}

namespace
{
std::size_t Frames(float seconds, int sampleRate)
{
    // Truncates: 0.35 s at 22050 gives 7717 frames. Negative times become 0, as converting a
    // negative float to an unsigned type is undefined.
    return static_cast<std::size_t>(std::max(0.f, seconds) * sampleRate);
}
} // namespace

void AddTone(Signal& out, int sampleRate, float startSeconds, float seconds, float startHz, float endHz,
             Wave wave, float amplitude, float attack, float decay, float vibratoSemitones, float vibratoHz)
{
    const std::size_t start = Frames(startSeconds, sampleRate);
    const std::size_t n = Frames(seconds, sampleRate);
    Reserve(out, start + n);
    float phase = 0.f;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float t = static_cast<float>(i) / sampleRate;
        float hz = ExpLerp(startHz, endHz, t / seconds);
        // A depth of 0.12 semitones swings the pitch by up to about 0.7 percent, 2^(0.12/12).
        if (vibratoSemitones != 0.f)
            hz *= std::pow(2.f, vibratoSemitones * std::sin(2.f * PI * vibratoHz * t) / 12.f);
        const float release = std::min(1.f, (seconds - t) / 0.005f); // no click where the note is cut
        out[start + i] += amplitude * release * AttackDecay(t, attack, decay) * WaveAt(wave, phase);
        // Phase is accumulated step by step, so the wave stays continuous while hz changes.
        // Dropping the whole part keeps it in the range WaveAt expects.
        phase += hz / sampleRate;
        phase -= std::floor(phase);
    }
}

void AddNoise(Signal& out, int sampleRate, Rng& rng, float startSeconds, float seconds, Biquad::Kind kind,
              float startCutoffHz, float endCutoffHz, float q, float amplitude, float attack, float decay)
{
    const std::size_t start = Frames(startSeconds, sampleRate);
    const std::size_t n = Frames(seconds, sampleRate);
    Reserve(out, start + n);
    Biquad filter(kind, startCutoffHz, q, sampleRate);
    for (std::size_t i = 0; i < n; ++i)
    {
        const float t = static_cast<float>(i) / sampleRate;
        // A sweep refreshes the coefficients every 32 samples, about 1.5 ms at 22050, sparing a
        // sine and cosine per sample. A fixed cutoff keeps those set by the constructor.
        if (startCutoffHz != endCutoffHz && i % 32 == 0)
            filter.Set(ExpLerp(startCutoffHz, endCutoffHz, t / seconds), q);
        const float release = std::min(1.f, (seconds - t) / 0.005f);
        out[start + i] += amplitude * release * AttackDecay(t, attack, decay) * filter.Process(rng.White());
    }
}

void AddPartials(Signal& out, int sampleRate, float startSeconds, float seconds, float baseHz,
                 const float* ratios, const float* gains, int count, float amplitude, float decay)
{
    for (int k = 0; k < count; ++k)
        // Higher partials die sooner, as in struck metal.
        AddTone(out, sampleRate, startSeconds, seconds, baseHz * ratios[k], baseHz * ratios[k], Wave::SINE,
                amplitude * gains[k], 0.001f, decay / (1.f + 0.35f * k));
}

void AddPluck(Signal& out, int sampleRate, Rng& rng, float startSeconds, float seconds, float hz,
              float amplitude, float brightness)
{
    const std::size_t start = Frames(startSeconds, sampleRate);
    const std::size_t n = Frames(seconds, sampleRate);
    Reserve(out, start + n);
    // The delay line holds one cycle in whole samples: 440 Hz at 22050 gives 50.
    const std::size_t period = std::max<std::size_t>(2, static_cast<std::size_t>(sampleRate / hz));
    std::vector<float> line(period);
    for (float& s : line)
        s = rng.White();
    float previous = 0.f;
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::size_t j = i % period;
        const float current = line[j];
        // Brightness 0.5 mixes 0.75 of this sample with 0.25 of the one before. Lower values dull
        // the string faster; the 0.996 makes it fade even at 1.
        const float averaged = brightness * current + (1.f - brightness) * 0.5f * (current + previous);
        line[j] = averaged * 0.996f;
        previous = current;
        const float t = static_cast<float>(i) / sampleRate;
        const float edges = std::min(std::min(1.f, t / 0.002f), std::min(1.f, (seconds - t) / 0.02f));
        out[start + i] += amplitude * current * edges;
    }
}

void LowPass(Signal& signal, int sampleRate, float cutoffHz, float q)
{
    Biquad filter(Biquad::Kind::LOW_PASS, cutoffHz, q, sampleRate);
    for (float& s : signal)
        s = filter.Process(s);
}

void Saturate(Signal& signal, float drive)
{
    // Maps an input of 1 back to 1 for any nonzero drive; at drive 2 the factor is about 1.037.
    const float norm = 1.f / std::tanh(drive);
    for (float& s : signal)
        s = std::tanh(drive * s) * norm;
}

float Peak(const Signal& signal)
{
    float p = 0.f;
    for (float s : signal)
        p = std::max(p, std::fabs(s));
    return p;
}

float Rms(const Signal& signal)
{
    if (signal.empty())
        return 0.f;
    double sum = 0.0;
    for (float s : signal)
        sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / signal.size()));
}

void Finish(Signal& signal, int sampleRate, float peakTarget, float rmsTarget)
{
    const std::size_t fadeIn = std::min(signal.size(), static_cast<std::size_t>(sampleRate / 1000));
    const std::size_t fadeOut = std::min(signal.size(), static_cast<std::size_t>(sampleRate / 100));
    for (std::size_t i = 0; i < fadeIn; ++i)
        signal[i] *= static_cast<float>(i) / fadeIn;
    for (std::size_t i = 0; i < fadeOut; ++i)
        signal[signal.size() - 1 - i] *= static_cast<float>(i) / fadeOut;
    // Measured after the fades, which may have lowered the peak.
    const float peak = Peak(signal);
    const float rms = Rms(signal);
    if (peak <= 0.f)
        return;
    // With peak 0.5, RMS 0.2 and targets 0.85 and 0.17, the gain of 1.7 would give RMS 0.34, so it
    // drops to 0.85.
    float gain = peakTarget / peak;
    if (rms * gain > rmsTarget)
        gain = rmsTarget / rms;
    for (float& s : signal)
        s *= gain;
}

} // namespace synth
