// A tiny step sequencer. Time is counted in sixteenth-note steps (16 per bar). Every instrument
// renders its notes into its own mono track, which is then panned into the stereo mix. The loop is
// rendered with a few seconds of spare tail; the tail is added back onto the start so that the
// sounds still ringing at the loop point continue seamlessly on the next pass.
//
// Melody: for each two-bar chord a phrase is walked through the scale, landing on chord tones on
// strong steps. The second half of the loop repeats the first with its last phrase rewritten, a
// simple A A' form.

#include "MusicComposer.h"

#include <algorithm>
#include <cmath>

namespace synth
{
namespace
{
constexpr int MR = MUSIC_SAMPLE_RATE;
constexpr int STEPS_PER_BAR = 16;
constexpr float TAIL_SECONDS = 3.f;
constexpr float MUSIC_PEAK = 0.7f; // effects peak at 0.85
constexpr float MUSIC_RMS = 0.09f; // effects may reach 0.17

float Hz(int midi)
{
    return 440.f * std::pow(2.f, (midi - 69) / 12.f);
}

struct Track
{
    Signal mono;
    float pan; // -1 left .. 1 right
    float gain;
};

void Kick(Signal& s, float at, float amp)
{
    AddTone(s, MR, at, 0.35f, 160.f, 45.f, Wave::SINE, amp, 0.001f, 0.09f);
}
void Snare(Signal& s, Rng& r, float at, float amp)
{
    AddTone(s, MR, at, 0.12f, 200.f, 170.f, Wave::TRIANGLE, amp * 0.5f, 0.001f, 0.04f);
    AddNoise(s, MR, r, at, 0.2f, Biquad::Kind::BAND_PASS, 2200.f, 1800.f, 0.8f, amp, 0.001f, 0.06f);
}
void Hat(Signal& s, Rng& r, float at, float amp, float decay)
{
    AddNoise(s, MR, r, at, decay * 4.f, Biquad::Kind::HIGH_PASS, 7000.f, 7000.f, 0.7f, amp, 0.0005f, decay);
}
void Tom(Signal& s, float at, float hz, float amp)
{
    AddTone(s, MR, at, 0.4f, hz * 1.5f, hz, Wave::SINE, amp, 0.001f, 0.12f);
}
void FrameDrum(Signal& s, Rng& r, float at, float amp)
{
    AddTone(s, MR, at, 0.4f, 120.f, 85.f, Wave::SINE, amp, 0.002f, 0.14f);
    AddNoise(s, MR, r, at, 0.15f, Biquad::Kind::LOW_PASS, 900.f, 500.f, 0.7f, amp * 0.3f, 0.001f, 0.03f);
}

/// Chord tones (root, third, fifth) as MIDI notes for chord `c` of the theme, from `octaveBase`.
void ChordNotes(const ThemeRecipe& t, int c, int octaveBase, int out[3])
{
    const int root = t.rootMidi + t.chordRoots[c] + octaveBase;
    out[0] = root;
    out[1] = root + (t.isChordMinor[c] ? 3 : 4);
    out[2] = root + 7;
}

/// A two-bar phrase over chord `c`: a list of (step, midi, lengthSteps), appended to `notes`.
struct MelodyNote
{
    int step;
    int midi;
    int lengthSteps;
};
void WritePhrase(const ThemeRecipe& t, int c, int firstStep, Rng& rng, std::vector<MelodyNote>& notes)
{
    static constexpr int AEOLIAN[] = {0, 2, 3, 5, 7, 8, 10};
    static constexpr int DORIAN[] = {0, 2, 3, 5, 7, 9, 10};
    static constexpr int MIXOLYDIAN[] = {0, 2, 4, 5, 7, 9, 10};
    static constexpr int HARMONIC_MINOR[] = {0, 2, 3, 5, 7, 8, 11};
    const int* scale = AEOLIAN;
    switch (t.mode)
    {
    case ThemeMode::AEOLIAN:
        scale = AEOLIAN;
        break;
    case ThemeMode::DORIAN:
        scale = DORIAN;
        break;
    case ThemeMode::MIXOLYDIAN:
        scale = MIXOLYDIAN;
        break;
    case ThemeMode::HARMONIC_MINOR:
        scale = HARMONIC_MINOR;
        break;
    }
    int chord[3];
    ChordNotes(t, c, 12, chord);
    // The melody walks over scale degrees; a degree d is note root + 12 + scale[d % 7] + 12 * (d / 7).
    auto noteOf = [&](int degree) { return t.rootMidi + 12 + scale[degree % 7] + 12 * (degree / 7); };
    auto nearestChordDegree = [&](int degree)
    {
        int best = degree;
        int bestDistance = 100;
        for (int d = std::max(0, degree - 3); d <= degree + 3; ++d)
            for (int tone : chord)
                if ((noteOf(d) - tone) % 12 == 0 && std::abs(d - degree) < bestDistance)
                {
                    best = d;
                    bestDistance = std::abs(d - degree);
                }
        return best;
    };
    int degree = 4 + rng.Below(4);
    int step = 0;
    const int phraseSteps = 2 * STEPS_PER_BAR;
    const bool isSlow = t.style == ThemeStyle::CALM || t.style == ThemeStyle::WAR;
    const bool isBusy = t.style == ThemeStyle::RUSH || t.style == ThemeStyle::GALLOP;
    const float restChance = isSlow ? 0.3f : 0.2f;
    while (step < phraseSteps)
    {
        // Slow themes move in quarters and halves; busy ones add runs of sixteenths.
        int length = 2;
        const float pick = rng.Unit();
        if (pick < (isSlow ? 0.5f : 0.3f))
            length = isSlow && pick < 0.15f ? 8 : 4;
        else if (!isSlow && pick > (isBusy ? 0.7f : 0.85f))
            length = 1;
        if (step == phraseSteps - 4)
            length = 4; // each phrase ends on a held note
        length = std::min(length, phraseSteps - step);
        const bool isStrong = step % 8 == 0;
        if (!isStrong && rng.Unit() < restChance)
        {
            step += length;
            continue;
        }
        degree += rng.Below(5) - 2;
        degree = std::clamp(degree, 2, 11);
        if (isStrong || step == phraseSteps - 4)
            degree = nearestChordDegree(degree);
        notes.push_back({firstStep + step, noteOf(degree), length});
        step += length;
    }
}

/// The drums of one bar into `drums` (kicks, snares, toms) and `hats` (hats and shakers).
void PlayDrumBar(const ThemeRecipe& t, int bar, float barStart, float stepSeconds, Rng& rng, Signal& drums,
                 Signal& hats)
{
    const bool isFillBar = bar % 4 == 3;
    for (int step = 0; step < STEPS_PER_BAR; ++step)
    {
        const float when = barStart + step * stepSeconds;
        switch (t.style)
        {
        case ThemeStyle::CALM:
            if (step == 0 || step == 10)
                FrameDrum(drums, rng, when, step == 0 ? 0.7f : 0.45f);
            if (step % 4 == 2)
                Hat(hats, rng, when, 0.25f, 0.03f);
            break;
        case ThemeStyle::MARCH:
            if (step == 0 || step == 8 || (step == 10 && bar % 2 == 1))
                Kick(drums, when, 0.85f);
            if (step == 4 || step == 12)
                Snare(drums, rng, when, 0.6f);
            // A snare roll leads into every fourth bar.
            if (isFillBar && step >= 12)
                Snare(drums, rng, when + stepSeconds * 0.5f, 0.25f + 0.05f * (step - 12));
            if (step % 2 == 0)
                Hat(hats, rng, when, step % 4 == 0 ? 0.3f : 0.18f, 0.02f);
            break;
        case ThemeStyle::WAR:
            if (step == 0 || step == 3 || (step == 8 && bar % 2 == 0))
                Tom(drums, when, step == 0 ? 70.f : 90.f, 0.95f);
            if (step == 0)
                Kick(drums, when, 0.9f);
            if (step == 8)
                Snare(drums, rng, when, 0.45f);
            if (isFillBar && step >= 8 && step % 2 == 0)
                Tom(drums, when, 130.f - 10.f * (step - 8), 0.7f);
            if (step % 4 == 2)
                Hat(hats, rng, when, 0.12f, 0.05f);
            break;
        case ThemeStyle::GALLOP:
            // Tom-tom-rest figures over a straight kick: the feel of riders under the trees.
            if (step % 8 == 0)
                Kick(drums, when, 0.8f);
            if (step % 4 == 0 || step % 4 == 3)
                FrameDrum(drums, rng, when, step % 4 == 0 ? 0.55f : 0.35f);
            if (step == 6 || step == 14)
                Tom(drums, when, 150.f, 0.45f);
            if (isFillBar && step >= 12)
                Tom(drums, when, 180.f - 15.f * (step - 12), 0.55f);
            if (step % 2 == 1)
                Hat(hats, rng, when, 0.14f, 0.025f);
            break;
        case ThemeStyle::RUSH:
            if (step % 4 == 0 || step == 7 || (step == 14 && bar % 2 == 1))
                Kick(drums, when, 0.85f);
            if (step == 4 || step == 12 || (isFillBar && step >= 13))
                Snare(drums, rng, when, isFillBar && step >= 13 ? 0.4f : 0.55f);
            // A shaker on every sixteenth, accented on the beat, like harness bells.
            Hat(hats, rng, when, step % 4 == 0 ? 0.3f : 0.14f, 0.018f);
            break;
        case ThemeStyle::BOSS:
            if (step % 4 == 0 || step == 14)
                Kick(drums, when, 1.f);
            if (step == 4 || step == 12 || (isFillBar && step == 15))
                Snare(drums, rng, when, 0.6f);
            Hat(hats, rng, when, step % 2 == 0 ? 0.3f : 0.15f, 0.015f);
            if (isFillBar && step >= 8 && step % 2 == 0)
                Tom(drums, when, 140.f - 12.f * (step - 8), 0.6f);
            break;
        }
    }
}

/// The bass of one bar over chord `chord` (root, third, fifth an octave below the pad).
void PlayBassBar(const ThemeRecipe& t, const int chord[3], float barStart, float stepSeconds, Signal& bass)
{
    auto at = [&](int step) { return barStart + step * stepSeconds; };
    switch (t.bass)
    {
    case BassLine::HELD:
        AddTone(bass, MR, at(0), 8 * stepSeconds, Hz(chord[0]), Hz(chord[0]), Wave::TRIANGLE, 0.7f, 0.01f, 0.6f);
        AddTone(bass, MR, at(8), 8 * stepSeconds, Hz(chord[2] - 12), Hz(chord[2] - 12), Wave::TRIANGLE, 0.6f,
                0.01f, 0.6f);
        break;
    case BassLine::DRIVING:
        for (int step = 0; step < STEPS_PER_BAR; step += 2)
        {
            const int note = step % 8 == 6 ? chord[0] + 12 : chord[0];
            for (float detune : {1.f, 1.005f})
                AddTone(bass, MR, at(step), 2 * stepSeconds, Hz(note) * detune, Hz(note) * detune, Wave::SAW, 0.3f,
                        0.003f, 0.12f);
        }
        break;
    case BassLine::PULSE:
        for (int step = 0; step < STEPS_PER_BAR; ++step)
        {
            const int note = step >= 12 ? chord[2] - 12 : chord[0];
            AddTone(bass, MR, at(step), stepSeconds, Hz(note), Hz(note), Wave::SQUARE, step % 4 == 0 ? 0.3f : 0.2f,
                    0.002f, 0.05f);
        }
        break;
    }
}

/// One melody note on the theme's lead instrument.
void PlayLeadNote(const ThemeRecipe& t, Rng& rng, float when, float seconds, int midi, Signal& lead)
{
    const float hz = Hz(midi);
    switch (t.lead)
    {
    case LeadVoice::BRASS:
        for (float detune : {1.f, 1.004f})
            AddTone(lead, MR, when, seconds, hz * detune, hz * detune, Wave::SAW, 0.18f, 0.02f, 0.5f, 0.12f, 5.5f);
        break;
    case LeadVoice::PLUCK:
        AddPluck(lead, MR, rng, when, seconds + 0.6f, hz, 0.5f, 0.5f);
        break;
    case LeadVoice::FLUTE:
        AddTone(lead, MR, when, seconds + 0.08f, hz, hz, Wave::SINE, 0.45f, 0.06f, seconds + 0.2f, 0.18f, 5.f);
        AddTone(lead, MR, when, seconds + 0.08f, 2.f * hz, 2.f * hz, Wave::SINE, 0.06f, 0.06f, seconds, 0.18f, 5.f);
        AddNoise(lead, MR, rng, when, seconds, Biquad::Kind::BAND_PASS, 2.f * hz, 2.f * hz, 3.f, 0.12f, 0.03f,
                 seconds * 0.5f);
        break;
    case LeadVoice::BELL:
    {
        static constexpr float RATIOS[] = {1.f, 2.f, 3.01f, 4.2f};
        static constexpr float GAINS[] = {1.f, 0.45f, 0.2f, 0.12f};
        AddPartials(lead, MR, when, seconds + 1.f, hz, RATIOS, GAINS, 4, 0.3f, 0.45f);
        break;
    }
    }
}
} // namespace

const std::vector<ThemeRecipe>& ThemeRecipes()
{
    using S = ThemeStyle;
    using M = ThemeMode;
    static const std::vector<ThemeRecipe> themes = {
        // D dorian: Dm Bb F C
        {"MenuTheme.ogg", S::CALM, 96.f, 16, 50, {0, 8, 3, 10}, {true, false, false, false}, 11, M::DORIAN,
         LeadVoice::PLUCK, BassLine::HELD, Wave::TRIANGLE},
        // Open grassland by day: a bright march in D mixolydian, D C G D, brass over driving saws.
        {"GrasslandBattle.ogg", S::MARCH, 126.f, 16, 50, {0, 10, 5, 0}, {false, false, false, false}, 23,
         M::MIXOLYDIAN, LeadVoice::BRASS, BassLine::DRIVING, Wave::SAW},
        // Hills at dusk: slow war drums in C minor, Cm Ab Eb Bb, a low horn over held strings.
        {"DuskBattle.ogg", S::WAR, 100.f, 16, 48, {0, 8, 3, 10}, {true, false, false, false}, 37, M::AEOLIAN,
         LeadVoice::BRASS, BassLine::HELD, Wave::SAW},
        // The dark forest: a galloping E dorian, Em A Em D, a breathy flute over a plucked bass.
        {"ForestBattle.ogg", S::GALLOP, 116.f, 16, 52, {0, 5, 0, 10}, {true, false, true, false}, 53, M::DORIAN,
         LeadVoice::FLUTE, BassLine::DRIVING, Wave::TRIANGLE},
        // The snowy pass: a fast rush in B harmonic minor, Bm G Em F#, glassy bells over a pulse bass.
        {"SnowBattle.ogg", S::RUSH, 138.f, 16, 47, {0, 8, 5, 7}, {true, false, true, false}, 67,
         M::HARMONIC_MINOR, LeadVoice::BELL, BassLine::PULSE, Wave::TRIANGLE},
        // Zaruduz Urizu, the first night music: a slow dirge in A harmonic minor, Am F Dm E, a breathy
        // flute over held strings and heavy drums.
        {"EndlessNight1.ogg", S::WAR, 84.f, 16, 45, {0, 8, 5, 7}, {true, false, true, false}, 71,
         M::HARMONIC_MINOR, LeadVoice::FLUTE, BassLine::HELD, Wave::SAW},
        // The second night music: F# minor, F#m D Bm C#, glassy bells over a low pulse.
        {"EndlessNight2.ogg", S::GALLOP, 104.f, 16, 42, {0, 8, 5, 7}, {true, false, true, false}, 83,
         M::AEOLIAN, LeadVoice::BELL, BassLine::PULSE, Wave::TRIANGLE},
        // The end of a run: a calm lament in D minor, Dm Bb Gm A.
        {"EndOfDeadsTheme.ogg", S::CALM, 72.f, 16, 50, {0, 8, 5, 7}, {true, false, true, false}, 97,
         M::HARMONIC_MINOR, LeadVoice::PLUCK, BassLine::HELD, Wave::TRIANGLE},
        // The tournament's hub: a festive fanfare in G mixolydian, G C F D, brass over a held bass.
        {"TournamentTheme.ogg", S::MARCH, 108.f, 16, 55, {0, 5, 10, 7}, {false, false, false, false}, 31,
         M::MIXOLYDIAN, LeadVoice::BRASS, BassLine::HELD, Wave::TRIANGLE},
        // C minor: Cm Ab Bb G
        {"GiantBossTheme.ogg", S::BOSS, 144.f, 16, 48, {0, 8, 10, 7}, {true, false, false, false}, 41, M::AEOLIAN,
         LeadVoice::BRASS, BassLine::DRIVING, Wave::SAW},
    };
    return themes;
}

StereoSignal MakeTheme(const ThemeRecipe& t)
{
    const float stepSeconds = 60.f / t.beatsPerMinute / 4.f;
    const int totalSteps = t.bars * STEPS_PER_BAR;
    const float loopSeconds = totalSteps * stepSeconds;
    const std::size_t loopFrames = static_cast<std::size_t>(std::lround(loopSeconds * MR));
    const std::size_t totalFrames = loopFrames + static_cast<std::size_t>(TAIL_SECONDS * MR);
    Rng rng(t.seed);
    auto at = [&](int step) { return step * stepSeconds; };
    auto chordAt = [&](int bar) { return (bar / 2) % 4; };

    Track drums{{}, 0.f, 1.f};
    Track hats{{}, 0.35f, 0.5f};
    Track bass{{}, 0.f, 0.9f};
    Track padLeft{{}, -0.6f, 0.5f};
    Track padRight{{}, 0.6f, 0.5f};
    Track lead{{}, -0.15f, 0.8f};
    for (Track* tr : {&drums, &hats, &bass, &padLeft, &padRight, &lead})
        Reserve(tr->mono, totalFrames);

    for (int bar = 0; bar < t.bars; ++bar)
    {
        const int s0 = bar * STEPS_PER_BAR;
        PlayDrumBar(t, bar, at(s0), stepSeconds, rng, drums.mono, hats.mono);
        int chord[3];
        ChordNotes(t, chordAt(bar), -12, chord);
        PlayBassBar(t, chord, at(s0), stepSeconds, bass.mono);
        // pad: one chord per two bars, held, each side a little detuned
        if (bar % 2 == 0)
        {
            int pad[3];
            ChordNotes(t, chordAt(bar), 0, pad);
            for (int k = 0; k < 3; ++k)
            {
                AddTone(padLeft.mono, MR, at(s0), at(2 * STEPS_PER_BAR) + 0.3f, Hz(pad[k]) * 0.997f,
                        Hz(pad[k]) * 0.997f, t.padWave, 0.12f, 0.4f, 4.f, 0.08f, 4.5f);
                AddTone(padRight.mono, MR, at(s0), at(2 * STEPS_PER_BAR) + 0.3f, Hz(pad[k]) * 1.003f,
                        Hz(pad[k]) * 1.003f, t.padWave, 0.12f, 0.4f, 4.f, 0.08f, 5.5f);
            }
        }
    }

    // melody: A (bars 0-7) then A' (bars 8-15, the last phrase rewritten)
    std::vector<MelodyNote> phraseA;
    for (int c = 0; c < 4; ++c)
        WritePhrase(t, c, c * 2 * STEPS_PER_BAR, rng, phraseA);
    std::vector<MelodyNote> melody;
    for (int half = 0; half < t.bars / 8; ++half)
    {
        const int offset = half * 8 * STEPS_PER_BAR;
        for (const MelodyNote& n : phraseA)
            if (half % 2 == 0 || n.step < 6 * STEPS_PER_BAR)
                melody.push_back({n.step + offset, n.midi, n.lengthSteps});
        if (half % 2 == 1)
            WritePhrase(t, 3, offset + 6 * STEPS_PER_BAR, rng, melody);
    }
    for (const MelodyNote& n : melody)
    {
        const float when = at(n.step);
        const float seconds = at(n.lengthSteps) + 0.05f;
        PlayLeadNote(t, rng, when, seconds, n.midi, lead.mono);
    }
    if (t.lead == LeadVoice::BRASS)
        LowPass(lead.mono, MR, t.style == ThemeStyle::WAR ? 1500.f : 2400.f);
    if (t.padWave == Wave::SAW)
    {
        LowPass(padLeft.mono, MR, 1600.f);
        LowPass(padRight.mono, MR, 1600.f);
    }
    if (t.bass != BassLine::HELD)
        LowPass(bass.mono, MR, t.style == ThemeStyle::BOSS ? 900.f : 700.f);

    StereoSignal out;
    out.left.assign(totalFrames, 0.f);
    out.right.assign(totalFrames, 0.f);
    for (const Track* tr : {&drums, &hats, &bass, &padLeft, &padRight, &lead})
    {
        const float l = tr->gain * std::min(1.f, 1.f - tr->pan);
        const float r = tr->gain * std::min(1.f, 1.f + tr->pan);
        for (std::size_t i = 0; i < totalFrames; ++i)
        {
            out.left[i] += l * tr->mono[i];
            out.right[i] += r * tr->mono[i];
        }
    }
    // Ping-pong echo on the whole mix at three sixteenths, for space.
    const std::size_t delay = static_cast<std::size_t>(3 * stepSeconds * MR);
    for (std::size_t i = delay; i < totalFrames; ++i)
    {
        out.left[i] += 0.22f * out.right[i - delay];
        out.right[i] += 0.22f * out.left[i - delay];
    }
    // Fold the tail back onto the start, so the loop point is seamless.
    for (std::size_t i = loopFrames; i < totalFrames; ++i)
    {
        out.left[i - loopFrames] += out.left[i];
        out.right[i - loopFrames] += out.right[i];
    }
    out.left.resize(loopFrames);
    out.right.resize(loopFrames);

    const float peak = std::max(Peak(out.left), Peak(out.right));
    const float rms = std::max(Rms(out.left), Rms(out.right));
    // Music sits under the battle: a lower peak and a lower loudness than the effects are made to.
    float gain = MUSIC_PEAK / peak;
    if (rms * gain > MUSIC_RMS)
        gain = MUSIC_RMS / rms;
    for (std::size_t i = 0; i < loopFrames; ++i)
    {
        out.left[i] *= gain;
        out.right[i] *= gain;
    }
    return out;
}

} // namespace synth
