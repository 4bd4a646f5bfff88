// The recipes. Each is a few layered voices: a pitched body (sines, saws, bells, plucks) and a
// noise layer through a filter, with sweeps and envelopes. Variants change pitch and timing a
// little and draw different noise, so repeated sounds do not machine-gun.

#include "SoundRecipes.h"

#include <fmt/format.h>

namespace synth
{
namespace
{
using K = Biquad::Kind;
// The short alias goes to the Dsp helpers as the rate and also converts seconds to sample indices
// wherever a recipe writes samples itself, so both uses have to stay on the same rate.
constexpr int SR = SAMPLE_RATE;

/// Pitch factor of a variant: near 1, different per variant.
float P(int variant)
{
    static constexpr float FACTORS[] = {1.f, 0.91f, 1.09f, 0.84f};
    return FACTORS[variant % 4];
}

// A drum-like hit: a sine that starts at 2.2 times its final pitch and drops, so 90 Hz begins at
// 198 Hz, under a duller noise burst that lasts 0.6 of the time. The envelope times are fractions
// of the length, so a longer thud also rings longer instead of just gaining silence.
void Thud(Signal& s, Rng& r, float at, float hz, float seconds, float amp)
{
    AddTone(s, SR, at, seconds, hz * 2.2f, hz, Wave::SINE, amp, 0.002f, seconds / 4.f);
    AddNoise(s, SR, r, at, seconds * 0.6f, K::LOW_PASS, 1200.f, 300.f, 0.8f, amp * 0.6f, 0.001f,
             seconds / 8.f);
}
// Band-passed noise whose centre sweeps from one frequency to the other. The slow rise, 0.45 of
// the length, makes it pass by instead of striking. Callers pass a rising sweep for a swing and a
// falling one for an arrow flying off.
void Whoosh(Signal& s, Rng& r, float at, float seconds, float fromHz, float toHz, float amp)
{
    AddNoise(s, SR, r, at, seconds, K::BAND_PASS, fromHz, toHz, 1.6f, amp, seconds * 0.45f, seconds * 0.25f);
}
// The ratios are not whole numbers, which the ear takes for struck metal instead of a note. A 430
// Hz hit sounds at 430, 1186.8, 2322, 3839.9 and 649.3 Hz. The highest partial is 8.93 times the
// base, so keep that product in mind against half the sample rate when raising a pitch: 1800 Hz
// already reaches 16074 Hz.
void Metal(Signal& s, float at, float hz, float seconds, float amp)
{
    static constexpr float RATIOS[] = {1.f, 2.76f, 5.4f, 8.93f, 1.51f};
    static constexpr float GAINS[] = {1.f, 0.6f, 0.4f, 0.25f, 0.5f};
    // The count passed here has to match the length of both arrays. No random numbers are drawn,
    // so adding or removing a Metal or Bell call leaves the noise of the later layers as it was.
    AddPartials(s, SR, at, seconds, hz, RATIOS, GAINS, 5, amp, seconds / 3.f);
}
// Three harmonic partials and a slightly sharp fourth at 4.2 keep a clear pitch, unlike Metal, so
// recipes can play tunes and chords with it.
void Bell(Signal& s, float at, float hz, float seconds, float amp)
{
    static constexpr float RATIOS[] = {1.f, 2.f, 3.f, 4.2f};
    static constexpr float GAINS[] = {1.f, 0.5f, 0.25f, 0.15f};
    AddPartials(s, SR, at, seconds, hz, RATIOS, GAINS, 4, amp, seconds / 3.f);
}
// A throat sound: a buzzing saw with a little breath noise, shaped by a resonance at formantHz. It
// is added to whatever s already holds, starting at the given time, so several voices can be
// layered in one signal.
void Voice(Signal& s, Rng& r, float at, float seconds, float fromHz, float toHz, float formantHz, float amp)
{
    // The voice is built apart, from time zero, so that the two filters below shape this voice
    // alone and not the layers already in s.
    Signal v;
    AddTone(v, SR, 0.f, seconds, fromHz, toHz, Wave::SAW, amp, 0.03f, seconds / 2.f, 0.4f, 6.f);
    AddNoise(v, SR, r, 0.f, seconds, K::HIGH_PASS, 2000.f, 2000.f, 0.7f, amp * 0.08f, 0.02f, seconds / 2.f);
    // The band-pass gives the vowel its colour and the low-pass keeps the fundamental, which the
    // band-pass would largely remove. With a formant of 600 Hz the low-pass sits at 1500 Hz.
    Biquad formant(K::BAND_PASS, formantHz, 2.5f, SR);
    Biquad body(K::LOW_PASS, formantHz * 2.5f, 0.7f, SR);
    // The loop below indexes s directly, so s has to be long enough first; the additional sample
    // leaves room for the rounding of the two products.
    Reserve(s, static_cast<std::size_t>((at + seconds) * SR) + 1);
    const std::size_t start = static_cast<std::size_t>(at * SR);
    // Both filters carry state from sample to sample, so each must see the samples once and in
    // order.
    for (std::size_t i = 0; i < v.size(); ++i)
        s[start + i] += 0.6f * body.Process(v[i]) + 1.2f * formant.Process(v[i]);
}

// battle
Signal Spawn(int v, Rng& r)
{
    Signal s;
    // Two rising sweeps a fifth apart, 300 and 450 Hz, both tripling in pitch. They keep that
    // interval through the rise because both are scaled by the same factor.
    AddTone(s, SR, 0.f, 0.55f, 300.f * P(v), 900.f * P(v), Wave::TRIANGLE, 0.5f, 0.15f, 0.2f, 0.3f, 9.f);
    AddTone(s, SR, 0.05f, 0.5f, 450.f * P(v), 1350.f * P(v), Wave::SINE, 0.3f, 0.15f, 0.2f);
    AddNoise(s, SR, r, 0.f, 0.6f, K::BAND_PASS, 1500.f, 6000.f, 2.f, 0.4f, 0.3f, 0.12f);
    return s;
}
Signal Death(int v, Rng& r)
{
    Signal s;
    Voice(s, r, 0.f, 0.75f, 190.f * P(v), 85.f * P(v), 600.f * P(v), 0.6f);
    // The body hits the ground while the cry is still sounding, at 0.35, 0.40 or 0.45 seconds for
    // variants 0 to 2, so repeated deaths differ in rhythm as well as pitch.
    Thud(s, r, 0.35f + 0.05f * v, 90.f, 0.35f, 0.5f);
    return s;
}
Signal Pain(int v, Rng& r)
{
    Signal s;
    Voice(s, r, 0.f, 0.28f, 240.f * P(v), 170.f * P(v), 750.f * P(v), 0.7f);
    return s;
}
Signal ImpactFlesh(int v, Rng& r)
{
    Signal s;
    Thud(s, r, 0.f, 75.f * P(v), 0.18f, 0.8f);
    AddNoise(s, SR, r, 0.f, 0.08f, K::BAND_PASS, 900.f, 500.f, 1.2f, 0.4f, 0.001f, 0.02f);
    return s;
}
Signal ImpactStone(int v, Rng& r)
{
    Signal s;
    // A dry crack on top of a hollow, knocking body.
    AddNoise(s, SR, r, 0.f, 0.15f, K::HIGH_PASS, 2500.f, 1200.f, 0.9f, 0.3f, 0.0005f, 0.015f);
    // The start frequency varies but the end is fixed. Even the lowest factor, 0.84, gives 1092 Hz
    // here and 504 Hz in the next layer, so both sweeps still fall.
    AddNoise(s, SR, r, 0.f, 0.3f, K::BAND_PASS, 1300.f * P(v), 900.f, 4.f, 1.2f, 0.001f, 0.06f);
    AddNoise(s, SR, r, 0.f, 0.3f, K::BAND_PASS, 600.f * P(v), 450.f, 3.f, 1.f, 0.001f, 0.07f);
    AddTone(s, SR, 0.f, 0.2f, 420.f * P(v), 200.f * P(v), Wave::SINE, 0.6f, 0.001f, 0.04f);
    return s;
}
Signal ImpactGeneric(int v, Rng& r)
{
    Signal s;
    Thud(s, r, 0.f, 110.f * P(v), 0.2f, 0.7f);
    AddNoise(s, SR, r, 0.f, 0.12f, K::BAND_PASS, 1800.f, 800.f, 1.f, 0.4f, 0.001f, 0.025f);
    return s;
}
Signal ImpactShield(int v, Rng& r)
{
    Signal s;
    Metal(s, 0.f, 430.f * P(v), 0.6f, 0.4f);
    AddNoise(s, SR, r, 0.f, 0.05f, K::HIGH_PASS, 3000.f, 3000.f, 0.7f, 0.6f, 0.0005f, 0.01f);
    Thud(s, r, 0.f, 140.f, 0.12f, 0.4f);
    return s;
}
Signal StrikeGeneric(int v, Rng& r)
{
    Signal s;
    // The factor scales time as well as pitch: variant 1 lasts 0.182 seconds and tops out at 2912
    // Hz, so the lower swing is also the shorter one.
    Whoosh(s, r, 0.f, 0.2f * P(v), 500.f, 3200.f * P(v), 0.9f);
    return s;
}
Signal StrikeShield(int v, Rng& r)
{
    Signal s;
    Whoosh(s, r, 0.f, 0.12f, 700.f, 2500.f, 0.5f);
    // The ring starts at 0.1 seconds, just before the 0.12 second swing has ended, so that the two
    // join without a gap.
    Metal(s, 0.1f, 620.f * P(v), 0.35f, 0.35f);
    return s;
}
Signal BlockGeneric(int v, Rng& r)
{
    // A parry: the knock of the guard and a short ring of steel on steel.
    Signal s;
    // The low sine is the knock and the Metal layer the ring. The ring starts 3 ms late, so the
    // knock leads the attack.
    AddTone(s, SR, 0.f, 0.12f, 260.f * P(v), 210.f * P(v), Wave::SINE, 0.7f, 0.001f, 0.03f);
    AddNoise(s, SR, r, 0.f, 0.08f, K::BAND_PASS, 1100.f * P(v), 900.f, 3.f, 0.6f, 0.0005f, 0.015f);
    Metal(s, 0.003f, 820.f * P(v), 0.3f, 0.3f);
    AddNoise(s, SR, r, 0.f, 0.03f, K::HIGH_PASS, 4000.f, 4000.f, 0.7f, 0.3f, 0.0003f, 0.006f);
    return s;
}
Signal DrawBow(int v, Rng& r)
{
    // A creak: a train of friction pulses whose rate rises as the string is pulled, rung through wood.
    Signal pulses;
    const float seconds = 0.55f;
    // Pulses are written by index below, so the buffer gets its full length first, and the
    // filtered copy later takes its size from it.
    Reserve(pulses, static_cast<std::size_t>(seconds * SR));
    float next = 0.f;
    while (next < seconds)
    {
        const std::size_t i = static_cast<std::size_t>(next * SR);
        // Pulse strength varies at random and fades in over the first 0.1 seconds: the pulse at
        // time zero is silent and one at 0.05 seconds has half strength.
        pulses[i] += (0.6f + 0.4f * r.Unit()) * std::min(1.f, next / 0.1f);
        // The gap is one over the current rate. For variant 0 it shrinks from about 29 ms at 35 Hz
        // to about 11 ms at 90 Hz, and up to 15 percent of jitter either way keeps the creak from
        // turning into a steady tone. The step is always positive, so the loop ends.
        next += 1.f / ExpLerp(35.f * P(v), 90.f * P(v), next / seconds) * r.Range(0.85f, 1.15f);
    }
    // The output is a separate signal because both resonators need the dry pulses; filtering in
    // place and in turn would chain them instead of ringing them side by side.
    Signal s(pulses.size());
    Biquad wood1(K::BAND_PASS, 900.f * P(v), 8.f, SR);
    Biquad wood2(K::BAND_PASS, 2100.f * P(v), 6.f, SR);
    for (std::size_t i = 0; i < pulses.size(); ++i)
        s[i] = 6.f * wood1.Process(pulses[i]) + 4.f * wood2.Process(pulses[i]);
    return s;
}
Signal ShootBow(int v, Rng& r)
{
    Signal s;
    // The plucked string is the release, and the whoosh that follows 20 ms later falls in pitch as
    // the arrow leaves.
    AddPluck(s, SR, r, 0.f, 0.35f, 115.f * P(v), 0.6f, 0.7f);
    Whoosh(s, r, 0.02f, 0.25f, 2500.f, 900.f, 0.5f);
    return s;
}
Signal ArrowImpact(int v, Rng& r)
{
    Signal s;
    AddNoise(s, SR, r, 0.f, 0.02f, K::HIGH_PASS, 4000.f, 4000.f, 0.7f, 0.6f, 0.0003f, 0.004f);
    AddTone(s, SR, 0.f, 0.2f, 240.f * P(v), 170.f * P(v), Wave::TRIANGLE, 0.6f, 0.001f, 0.05f);
    AddNoise(s, SR, r, 0.f, 0.15f, K::LOW_PASS, 1500.f, 400.f, 0.8f, 0.3f, 0.001f, 0.03f);
    return s;
}
Signal PickAxe(int v, Rng& r)
{
    Signal s;
    Metal(s, 0.f, 1250.f * P(v), 0.35f, 0.35f);
    AddNoise(s, SR, r, 0.f, 0.1f, K::HIGH_PASS, 2000.f, 1500.f, 0.8f, 0.6f, 0.0003f, 0.02f);
    AddTone(s, SR, 0.f, 0.08f, 300.f, 150.f, Wave::SINE, 0.4f, 0.001f, 0.02f);
    return s;
}
Signal CashGold(int v, Rng& r)
{
    // A bag emptied into the chest: two bright notes over a spill of coins clinking together.
    Signal s;
    Bell(s, 0.f, 2093.f * P(v), 0.5f, 0.4f);
    Bell(s, 0.07f, 2637.f * P(v), 0.6f, 0.4f);
    AddNoise(s, SR, r, 0.f, 0.03f, K::HIGH_PASS, 6000.f, 6000.f, 0.7f, 0.2f, 0.0003f, 0.006f);
    for (int i = 0; i < 9; ++i)
    {
        // The jitter of up to 20 ms is smaller than the 35 ms spacing, so the coins keep their
        // order and the last one starts by 0.32 seconds.
        const float at = 0.02f + 0.035f * i + r.Range(0.f, 0.02f);
        static constexpr float COIN[] = {1.f, 2.41f, 3.93f};
        static constexpr float COIN_GAINS[] = {1.f, 0.6f, 0.35f};
        // Each coin is quieter than the one before, from 0.12 down to 0.056 for the ninth. The
        // gain would reach zero at i = 15, so a longer spill needs a smaller step.
        AddPartials(s, SR, at, 0.12f, r.Range(3200.f, 4800.f), COIN, COIN_GAINS, 3, 0.12f - 0.008f * i, 0.04f);
    }
    return s;
}
Signal GiantThump(int v, Rng& r)
{
    Signal s;
    AddTone(s, SR, 0.f, 0.9f, 90.f * P(v), 32.f * P(v), Wave::SINE, 1.f, 0.003f, 0.25f);
    AddNoise(s, SR, r, 0.f, 0.9f, K::LOW_PASS, 900.f, 120.f, 0.9f, 0.8f, 0.002f, 0.2f);
    AddNoise(s, SR, r, 0.f, 0.06f, K::BAND_PASS, 1500.f, 800.f, 1.f, 0.4f, 0.0005f, 0.02f);
    // Saturation comes after the layers are summed, so they distort together; it adds overtones
    // above the very low sweep.
    Saturate(s, 1.5f);
    return s;
}
Signal FootstepGrass(int v, Rng& r)
{
    Signal s;
    AddNoise(s, SR, r, 0.f, 0.07f, K::BAND_PASS, 3500.f * P(v), 2500.f, 1.2f, 0.8f, 0.004f, 0.015f);
    // A second, softer scuff follows the first, as a foot rolls. Its delay grows with the variant,
    // from 30 ms up to 60 ms for variant 3, which keeps a run of steps from sounding even.
    AddNoise(s, SR, r, 0.03f + 0.01f * v, 0.06f, K::BAND_PASS, 2800.f * P(v), 2000.f, 1.2f, 0.5f, 0.004f,
             0.012f);
    AddNoise(s, SR, r, 0.f, 0.05f, K::LOW_PASS, 400.f, 200.f, 0.8f, 0.6f, 0.002f, 0.015f);
    return s;
}
Signal FootstepGiant(int v, Rng& r)
{
    Signal s;
    AddTone(s, SR, 0.f, 0.35f, 75.f * P(v), 42.f * P(v), Wave::SINE, 1.f, 0.003f, 0.08f);
    AddNoise(s, SR, r, 0.f, 0.3f, K::LOW_PASS, 600.f, 150.f, 0.8f, 0.6f, 0.002f, 0.06f);
    return s;
}
Signal FootstepBossGiant(int v, Rng& r)
{
    Signal s;
    AddTone(s, SR, 0.f, 0.55f, 62.f * P(v), 30.f * P(v), Wave::SINE, 1.f, 0.004f, 0.14f);
    AddNoise(s, SR, r, 0.f, 0.5f, K::LOW_PASS, 700.f, 100.f, 0.9f, 0.8f, 0.002f, 0.1f);
    Saturate(s, 1.3f);
    return s;
}
Signal StatueDestroy(int v, Rng& r)
{
    Signal s;
    AddTone(s, SR, 0.f, 1.2f, 70.f * P(v), 35.f, Wave::SINE, 0.8f, 0.004f, 0.35f);
    AddNoise(s, SR, r, 0.f, 1.8f, K::LOW_PASS, 2500.f, 300.f, 0.8f, 0.7f, 0.005f, 0.5f);
    // The last chunk can start at 1.5 seconds and ends by 1.62, inside the 1.8 second rumble, so
    // the chunks do not lengthen the clip.
    for (int i = 0; i < 22; ++i) // falling chunks
        AddNoise(s, SR, r, r.Range(0.05f, 1.5f), 0.12f, K::BAND_PASS, r.Range(600.f, 2500.f), 500.f, 3.f,
                 r.Range(0.2f, 0.5f), 0.001f, 0.025f);
    return s;
}
Signal BarricadeDestroy(int v, Rng& r)
{
    Signal s;
    for (int i = 0; i < 9; ++i) // splintering planks
    {
        // One draw sets the time for both the knock and the splinter noise of a plank, so the two
        // land together.
        const float at = 0.09f * i + r.Range(0.f, 0.05f);
        AddTone(s, SR, at, 0.15f, r.Range(180.f, 320.f) * P(v), 140.f, Wave::TRIANGLE, 0.5f, 0.001f, 0.035f);
        AddNoise(s, SR, r, at, 0.12f, K::BAND_PASS, r.Range(900.f, 2200.f), 700.f, 2.5f, 0.5f, 0.0005f,
                 0.03f);
    }
    AddNoise(s, SR, r, 0.f, 0.9f, K::LOW_PASS, 1500.f, 300.f, 0.7f, 0.4f, 0.01f, 0.3f);
    return s;
}
Signal SummonMinion(int v, Rng& r)
{
    Signal s;
    // Three nearly equal sweeps beat against each other: they start at 220, 222.86 and 225.72 Hz
    // and drift further apart as they rise, so the shimmer speeds up. The pitch ignores the
    // variant; the two variants differ in their noise.
    for (int k = 0; k < 3; ++k)
        AddTone(s, SR, 0.f, 0.9f, 220.f * (1.f + 0.013f * k), 440.f * (1.f + 0.011f * k), Wave::SINE, 0.3f,
                0.3f, 0.3f, 0.6f, 5.f + k);
    AddNoise(s, SR, r, 0.f, 0.9f, K::BAND_PASS, 400.f, 1600.f, 3.f, 0.3f, 0.4f, 0.2f);
    return s;
}
Signal SpawnMinion(int v, Rng& r)
{
    Signal s;
    AddNoise(s, SR, r, 0.f, 0.5f, K::LOW_PASS, 600.f, 3000.f, 0.9f, 0.7f, 0.05f, 0.12f);
    AddTone(s, SR, 0.f, 0.45f, 110.f, 260.f, Wave::TRIANGLE, 0.4f, 0.05f, 0.12f);
    return s;
}
Signal Stun(int v, Rng& r)
{
    Signal s;
    AddTone(s, SR, 0.f, 0.5f, 900.f, 300.f, Wave::SQUARE, 0.25f, 0.002f, 0.15f, 3.f, 28.f);
    for (int i = 0; i < 12; ++i)
        AddNoise(s, SR, r, r.Range(0.f, 0.4f), 0.03f, K::HIGH_PASS, 3000.f, 3000.f, 0.7f, 0.5f, 0.0003f,
                 0.006f);
    // The filter runs last so that it takes the edge off the square wave and the crackles alike.
    LowPass(s, SR, 6000.f);
    return s;
}
Signal Rage(int v, Rng& r)
{
    Signal s;
    Voice(s, r, 0.f, 0.7f, 150.f * P(v), 230.f * P(v), 800.f, 0.6f);
    // A second voice, slightly higher and 30 ms late, with a brighter formant, thickens the shout.
    // Both are saturated together, which roughens the mix more than two separate passes would.
    Voice(s, r, 0.03f, 0.65f, 155.f * P(v), 240.f * P(v), 1100.f, 0.3f);
    Saturate(s, 2.f);
    return s;
}
Signal ZovuvaziMadness(int v, Rng& r)
{
    Signal s;
    // Four voices enter 50 ms apart, each higher and with a brighter formant: the starting pitches
    // run from 130 to 153.4 Hz and the formants from 700 to 1150 Hz, so it sounds like a crowd
    // instead of one throat.
    for (int k = 0; k < 4; ++k)
        Voice(s, r, 0.05f * k, 0.9f, 130.f * (1.f + 0.06f * k), 210.f * (1.f + 0.05f * k), 700.f + 150.f * k,
              0.35f);
    Thud(s, r, 0.f, 70.f, 0.4f, 0.5f);
    Saturate(s, 2.f);
    return s;
}
Signal MinerGoldRush(int v, Rng& r)
{
    Signal s;
    static constexpr float NOTES[] = {1046.5f, 1318.5f, 1568.f, 2093.f, 2637.f};
    for (int i = 0; i < 5; ++i)
        Bell(s, 0.07f * i, NOTES[i], 0.5f, 0.3f);
    AddNoise(s, SR, r, 0.f, 0.5f, K::HIGH_PASS, 5000.f, 8000.f, 0.7f, 0.12f, 0.2f, 0.1f);
    return s;
}
Signal ArrowVolley(int v, Rng& r)
{
    Signal s;
    for (int i = 0; i < 14; ++i)
    {
        // The time is stored because the shot and its flight share it: the whoosh always follows
        // its own pluck by 50 ms.
        const float at = r.Range(0.f, 0.6f);
        AddPluck(s, SR, r, at, 0.2f, r.Range(100.f, 140.f), 0.15f, 0.7f);
        Whoosh(s, r, at + 0.05f, 0.4f, r.Range(2000.f, 3500.f), 700.f, 0.3f);
    }
    return s;
}
Signal StatueTurret(int v, Rng& r)
{
    Signal s;
    Thud(s, r, 0.f, 120.f, 0.2f, 0.6f);
    AddTone(s, SR, 0.1f, 0.8f, 80.f, 240.f, Wave::SAW, 0.25f, 0.2f, 0.3f, 0.2f, 14.f);
    // The clank falls at 0.85 seconds, just before the rising saw stops at 0.9, so the machinery
    // seems to lock into place.
    Metal(s, 0.85f, 800.f, 0.3f, 0.3f);
    LowPass(s, SR, 3000.f);
    return s;
}
// The statue's beam: a buzzing sweep that holds for the beam's life, and the fizzle when it goes out.
Signal LazerBeam(int v, Rng& r)
{
    Signal s;
    AddTone(s, SR, 0.f, 1.3f, 220.f, 330.f, Wave::SAW, 0.25f, 0.04f, 1.2f, 0.6f, 22.f);
    AddTone(s, SR, 0.f, 1.3f, 440.f, 660.f, Wave::SQUARE, 0.08f, 0.04f, 1.0f, 0.4f, 31.f);
    AddNoise(s, SR, r, 0.f, 1.3f, K::BAND_PASS, 2500.f, 4000.f, 1.2f, 0.15f, 0.05f, 0.9f);
    LowPass(s, SR, 5000.f);
    return s;
}
Signal LazerBeamEnd(int v, Rng& r)
{
    Signal s;
    AddNoise(s, SR, r, 0.f, 0.35f, K::HIGH_PASS, 6000.f, 1500.f, 0.8f, 0.35f, 0.005f, 0.12f);
    AddTone(s, SR, 0.f, 0.3f, 660.f, 110.f, Wave::SINE, 0.3f, 0.005f, 0.1f);
    return s;
}
Signal GoldenZovuvazi(int v, Rng& r)
{
    Signal s;
    static constexpr float CHORD[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    for (int i = 0; i < 4; ++i)
        Bell(s, 0.05f * i, CHORD[i], 1.2f, 0.3f);
    AddNoise(s, SR, r, 0.f, 1.f, K::HIGH_PASS, 6000.f, 9000.f, 0.7f, 0.1f, 0.3f, 0.3f);
    return s;
}
// Notes enter at their own start times but all stop at the same end, so they pile up into a chord,
// where Horn plays them one after another. Both arrays need count entries, and each start has to
// lie before length, since the note lasts for the difference.
Signal Fanfare(const float* notes, const float* starts, int count, float length)
{
    Signal s;
    for (int i = 0; i < count; ++i)
        for (float detune : {1.f, 1.004f, 0.996f})
            AddTone(s, SR, starts[i], length - starts[i], notes[i] * detune, notes[i] * detune, Wave::SAW,
                    0.2f, 0.03f, 0.35f, 0.15f, 5.f);
    LowPass(s, SR, 2200.f);
    return s;
}
Signal SummonElite(int v, Rng& r)
{
    static constexpr float NOTES[] = {261.63f, 392.f, 523.25f};
    static constexpr float STARTS[] = {0.f, 0.18f, 0.36f};
    Signal s = Fanfare(NOTES, STARTS, 3, 1.1f);
    // The drum is added after Fanfare has filtered its brass, on the beat of the third note.
    Thud(s, r, 0.36f, 80.f, 0.4f, 0.5f);
    return s;
}
Signal DeadsRiseDirt(int v, Rng& r)
{
    Signal s;
    AddNoise(s, SR, r, 0.f, 0.9f, K::LOW_PASS, 300.f, 1400.f * P(v), 0.8f, 0.9f, 0.25f, 0.2f);
    for (int i = 0; i < 16; ++i) // grit
        AddNoise(s, SR, r, r.Range(0.1f, 0.8f), 0.02f, K::BAND_PASS, r.Range(1500.f, 4000.f), 1500.f, 2.f,
                 0.25f, 0.0005f, 0.005f);
    return s;
}
Signal Thunder(int v, Rng& r)
{
    Signal s;
    // A short crack, then the long rolling rumble that carries most of the energy.
    AddNoise(s, SR, r, 0.f, 0.2f, K::HIGH_PASS, 1500.f, 800.f, 0.7f, 0.25f, 0.001f, 0.04f);
    // Gains above 1 make up for what the low-pass takes away from the noise. The final level is
    // set by the saturation here and by Finish in MakeEffect.
    AddNoise(s, SR, r, 0.02f, 2.8f, K::LOW_PASS, 900.f * P(v), 80.f, 0.9f, 2.5f, 0.02f, 0.8f);
    AddNoise(s, SR, r, 0.4f, 2.2f, K::LOW_PASS, 250.f, 60.f, 0.9f, 3.f, 0.3f, 0.6f);
    Saturate(s, 1.5f);
    return s;
}
// Declared early because DeadsTrumpet and the finale's stings call it before its definition among
// the interface sounds.
Signal Horn(const float* notes, int count, float noteSeconds);

// the dead of Zaruduz Urizu: low, wet, throaty voices, slower and lower than the soldiers'
Signal ZombieGroan(Rng& r, float at, float seconds, float fromHz, float toHz, float formantHz, float amp)
{
    Signal s;
    Voice(s, r, at, seconds, fromHz, toHz, formantHz, amp);
    // the rattle in the throat
    for (int i = 0; i < static_cast<int>(seconds * 22.f); ++i)
        AddNoise(s, SR, r, at + i / 22.f + r.Range(0.f, 0.02f), 0.03f, K::BAND_PASS, r.Range(300.f, 700.f), 400.f,
                 2.f, amp * 0.35f, 0.002f, 0.012f);
    Saturate(s, 1.6f);
    return s;
}
Signal ZombieDeath(int v, Rng& r)
{
    Signal s = ZombieGroan(r, 0.f, 0.9f, 120.f * P(v), 55.f * P(v), 420.f * P(v), 0.7f);
    Thud(s, r, 0.5f + 0.05f * v, 70.f, 0.4f, 0.5f);
    return s;
}
Signal ZombiePain(int v, Rng& r)
{
    return ZombieGroan(r, 0.f, 0.32f, 150.f * P(v), 110.f * P(v), 520.f * P(v), 0.7f);
}
Signal DeadsWalking(int v, Rng& r)
{
    // a long moan, rising then sagging, far off
    Signal s = ZombieGroan(r, 0.f, 1.6f, 95.f * P(v), 80.f * P(v), 360.f * P(v), 0.5f);
    // The second voice takes the next variant's factor, so the two never share one: variant 2
    // pairs 1.09 with 0.84. It is rendered apart so that each groan is saturated by itself before
    // they are mixed.
    Signal second = ZombieGroan(r, 0.35f, 1.2f, 125.f * P(v + 1), 90.f * P(v + 1), 480.f, 0.3f);
    Reserve(s, second.size());
    for (std::size_t i = 0; i < second.size(); ++i)
        s[i] += second[i];
    // Dulling the finished mix is what puts it at a distance, so it has to come after the second
    // groan is added.
    LowPass(s, SR, 1800.f);
    return s;
}
Signal DeadsPounce(int v, Rng& r)
{
    Signal s = ZombieGroan(r, 0.f, 0.4f, 210.f * P(v), 150.f * P(v), 700.f, 0.7f);
    Whoosh(s, r, 0.1f, 0.35f, 500.f, 2500.f, 0.5f);
    return s;
}
Signal DeadsConvert(int v, Rng& r)
{
    // a ghostly whistle rising over whispering breath
    Signal s;
    AddTone(s, SR, 0.f, 1.4f, 330.f, 880.f, Wave::SINE, 0.35f, 0.3f, 0.5f, 0.8f, 4.f);
    AddTone(s, SR, 0.05f, 1.3f, 495.f, 1320.f, Wave::SINE, 0.2f, 0.3f, 0.5f, 0.8f, 4.5f);
    AddNoise(s, SR, r, 0.f, 1.4f, K::BAND_PASS, 1200.f, 4000.f, 2.5f, 0.45f, 0.4f, 0.4f);
    return s;
}
Signal DeadsSummon(int v, Rng& r)
{
    // a deep call and the earth answering
    Signal s = ZombieGroan(r, 0.f, 1.1f, 70.f, 62.f, 300.f, 0.7f);
    AddNoise(s, SR, r, 0.3f, 1.0f, K::LOW_PASS, 200.f, 600.f, 0.8f, 0.8f, 0.3f, 0.3f);
    return s;
}
Signal DeadsTrumpet(int v, Rng& r)
{
    // the last post: a slow, falling call on a lone horn
    static constexpr float NOTES[] = {392.f, 523.25f, 466.16f, 392.f, 311.13f};
    // Four notes of 0.42 seconds and a last one held twice as long make a call of about 2.5
    // seconds.
    return Horn(NOTES, 5, 0.42f);
}
Signal EndExplosion(int v, Rng& r)
{
    Signal s;
    AddTone(s, SR, 0.f, 2.f, 100.f, 25.f, Wave::SINE, 1.f, 0.003f, 0.5f);
    AddNoise(s, SR, r, 0.f, 2.2f, K::LOW_PASS, 4000.f, 150.f, 0.8f, 1.f, 0.002f, 0.6f);
    Saturate(s, 2.f);
    return s;
}

// the giant king: his statue cracking and bursting, his laugh and his fall, and the stings of the
// finale's story (told in captions; each line comes with its sting)
Signal GiantStatueBreak(int v, Rng& r)
{
    // a deep rumble that swells for five seconds, with cracks running through the stone ever faster
    Signal s;
    AddTone(s, SR, 0.f, 5.2f, 38.f, 52.f, Wave::SINE, 0.7f, 1.5f, 0.6f, 0.6f, 3.f);
    AddNoise(s, SR, r, 0.f, 5.2f, K::LOW_PASS, 200.f, 900.f, 0.8f, 0.6f, 2.f, 0.5f);
    float at = 0.3f;
    for (int i = 0; at < 5.f; ++i)
    {
        AddNoise(s, SR, r, at, 0.08f, K::BAND_PASS, r.Range(900.f, 3000.f), 600.f, 3.f, r.Range(0.25f, 0.6f),
                 0.0005f, 0.03f);
        // The gap shrinks by 50 ms per crack, from 0.6 seconds until the floor of 0.07 takes over
        // at i = 11, about 4.15 seconds in without the jitter. The floor also keeps the loop
        // finite: without it the step would turn negative from i = 13 and the time would run
        // backwards.
        at += std::max(0.07f, 0.6f - 0.05f * i) * r.Range(0.7f, 1.3f);
    }
    return s;
}
Signal GiantStatueBreak2(int v, Rng& r)
{
    // the statue bursts: a blast, then stones raining down
    Signal s;
    AddTone(s, SR, 0.f, 1.4f, 120.f, 30.f, Wave::SINE, 1.f, 0.002f, 0.4f);
    AddNoise(s, SR, r, 0.f, 1.6f, K::LOW_PASS, 5000.f, 200.f, 0.8f, 1.f, 0.001f, 0.45f);
    // The stones fall until as late as 2.5 seconds and so outlast the 1.6 second blast, leaving a
    // tail of debris.
    for (int i = 0; i < 30; ++i)
        AddNoise(s, SR, r, r.Range(0.2f, 2.4f), 0.1f, K::BAND_PASS, r.Range(500.f, 2200.f), 400.f, 3.f,
                 r.Range(0.2f, 0.5f), 0.001f, 0.03f);
    Saturate(s, 1.8f);
    return s;
}
Signal GiantBossLaugh(int v, Rng& r)
{
    // "ho, ho, ho" from deep in a giant's chest, each a little lower
    Signal s;
    for (int i = 0; i < 4; ++i)
        Voice(s, r, 0.42f * i, 0.34f, 92.f - 6.f * i, 78.f - 6.f * i, 360.f, 0.8f);
    Saturate(s, 1.4f);
    return s;
}
Signal GiantBossDeath(int v, Rng& r)
{
    // a long falling groan, then the ground shakes as he falls
    Signal s;
    Voice(s, r, 0.f, 1.8f, 110.f, 48.f, 330.f, 0.8f);
    // The fall lands at 1.7 seconds, while the groan still has 0.1 seconds to go; the noise on the
    // next line starts at the same moment and has to move with it.
    Thud(s, r, 1.7f, 45.f, 1.2f, 1.f);
    AddNoise(s, SR, r, 1.7f, 1.4f, K::LOW_PASS, 1800.f, 150.f, 0.8f, 0.6f, 0.005f, 0.5f);
    Saturate(s, 1.5f);
    return s;
}
Signal EndSequence1(int v, Rng& r)
{
    // a lone horn: someone charges
    static constexpr float NOTES[] = {293.66f, 392.f, 440.f};
    return Horn(NOTES, 3, 0.3f);
}
Signal EndSequence2(int v, Rng& r)
{
    // caught: low drums and a held, worried horn
    static constexpr float NOTES[] = {233.08f, 220.f};
    Signal s = Horn(NOTES, 2, 0.55f);
    for (int i = 0; i < 4; ++i)
        Thud(s, r, 0.22f * i, 70.f, 0.3f, 0.5f);
    return s;
}
Signal EndSequence3(int v, Rng& r)
{
    // the spear is raised: a drum roll that swells
    Signal s;
    for (int i = 0; i < 24; ++i)
        Thud(s, r, 0.05f * i, 85.f + 2.f * i, 0.12f, 0.2f + 0.025f * i);
    return s;
}
Signal EndSequence4(int v, Rng& r)
{
    // the king falls: the horn call of the victory
    static constexpr float NOTES[] = {392.f, 523.25f, 659.25f, 783.99f};
    Signal s = Horn(NOTES, 4, 0.24f);
    Thud(s, r, 0.f, 60.f, 0.6f, 0.7f);
    return s;
}

// interface
Signal Blip(float fromHz, float toHz, float seconds, Wave wave, float amp)
{
    Signal s;
    AddTone(s, SR, 0.f, seconds, fromHz, toHz, wave, amp, 0.003f, seconds / 3.f);
    return s;
}
Signal UnitSelected(int v, Rng& r)
{
    Signal s = Blip(880.f, 880.f, 0.09f, Wave::TRIANGLE, 0.5f);
    // The higher note enters at 0.06 seconds, before the first one ends at 0.09, so the pair runs
    // together.
    AddTone(s, SR, 0.06f, 0.12f, 1320.f, 1320.f, Wave::TRIANGLE, 0.5f, 0.003f, 0.04f);
    return s;
}
Signal ScrollOpen(int v, Rng& r)
{
    Signal s;
    AddNoise(s, SR, r, 0.f, 0.55f, K::BAND_PASS, 1200.f, 3500.f, 1.5f, 0.7f, 0.1f, 0.2f);
    for (int i = 0; i < 10; ++i) // the paper's flutter
        AddNoise(s, SR, r, 0.04f * i + r.Range(0.f, 0.02f), 0.03f, K::BAND_PASS, 2500.f, 2500.f, 2.f, 0.3f,
                 0.003f, 0.008f);
    return s;
}
Signal Error(int v, Rng& r)
{
    Signal s;
    AddTone(s, SR, 0.f, 0.12f, 185.f, 185.f, Wave::SQUARE, 0.4f, 0.003f, 0.2f);
    AddTone(s, SR, 0.15f, 0.16f, 155.f, 155.f, Wave::SQUARE, 0.4f, 0.003f, 0.2f);
    LowPass(s, SR, 2000.f);
    return s;
}
Signal Click(int v, Rng& r)
{
    Signal s;
    AddTone(s, SR, 0.f, 0.03f, 2200.f, 1500.f, Wave::SINE, 0.6f, 0.0005f, 0.006f);
    AddNoise(s, SR, r, 0.f, 0.01f, K::HIGH_PASS, 3000.f, 3000.f, 0.7f, 0.3f, 0.0003f, 0.002f);
    return s;
}
Signal UnitCreate(int v, Rng& r)
{
    Signal s = Blip(660.f, 990.f, 0.12f, Wave::TRIANGLE, 0.5f);
    AddTone(s, SR, 0.08f, 0.15f, 1320.f, 1320.f, Wave::SINE, 0.4f, 0.003f, 0.05f);
    return s;
}
// Neither parameter is used. They are there because the table stores recipes of one signature, and
// the same goes for the unused ones in other recipes.
Signal UnitBuildCancel(int v, Rng& r)
{
    return Blip(700.f, 350.f, 0.18f, Wave::TRIANGLE, 0.6f);
}
// Plays the notes in turn, each on two saws 0.6 percent apart. A note runs 5 percent into the next
// so the melody has no holes, and the last is held for two note lengths. The whole call lasts
// count + 1 note lengths: two notes of 0.16 seconds give 0.48.
Signal Horn(const float* notes, int count, float noteSeconds)
{
    Signal s;
    for (int i = 0; i < count; ++i)
        for (float detune : {1.f, 1.006f})
            AddTone(s, SR, noteSeconds * i, noteSeconds * (i + 1 == count ? 2.f : 1.05f), notes[i] * detune,
                    notes[i] * detune, Wave::SAW, 0.3f, 0.02f, 0.3f, 0.1f, 5.f);
    LowPass(s, SR, 1800.f);
    return s;
}
// The three orders share instrument and timing and are told apart by the interval: this one rises,
// Defend repeats its note and ManTheFort falls.
Signal Attack(int v, Rng& r)
{
    static constexpr float NOTES[] = {392.f, 523.25f};
    return Horn(NOTES, 2, 0.16f);
}
Signal Defend(int v, Rng& r)
{
    static constexpr float NOTES[] = {392.f, 392.f};
    return Horn(NOTES, 2, 0.16f);
}
Signal ManTheFort(int v, Rng& r)
{
    static constexpr float NOTES[] = {523.25f, 392.f};
    return Horn(NOTES, 2, 0.16f);
}
Signal SpellActivate(int v, Rng& r)
{
    Signal s;
    AddTone(s, SR, 0.f, 0.6f, 400.f, 2400.f, Wave::SINE, 0.4f, 0.05f, 0.2f, 0.5f, 12.f);
    AddNoise(s, SR, r, 0.f, 0.6f, K::BAND_PASS, 2000.f, 8000.f, 2.f, 0.4f, 0.2f, 0.15f);
    Bell(s, 0.3f, 1568.f, 0.5f, 0.25f);
    return s;
}
Signal ArmoryUpgrade(int v, Rng& r)
{
    Signal s;
    Metal(s, 0.f, 900.f, 0.3f, 0.35f);
    Bell(s, 0.12f, 1318.5f, 0.5f, 0.35f);
    return s;
}
Signal ArmoryUpgradeMax(int v, Rng& r)
{
    Signal s;
    Metal(s, 0.f, 900.f, 0.3f, 0.3f);
    static constexpr float NOTES[] = {1046.5f, 1318.5f, 1568.f};
    for (int i = 0; i < 3; ++i)
        Bell(s, 0.1f + 0.1f * i, NOTES[i], 0.7f, 0.3f);
    return s;
}
Signal Eliminate(int v, Rng& r)
{
    Signal s;
    AddTone(s, SR, 0.f, 0.7f, 330.f, 165.f, Wave::TRIANGLE, 0.5f, 0.01f, 0.25f);
    Thud(s, r, 0.f, 90.f, 0.3f, 0.4f);
    return s;
}
Signal GetAStar(int v, Rng& r)
{
    Signal s;
    static constexpr float NOTES[] = {1568.f, 2093.f, 2637.f, 3136.f};
    for (int i = 0; i < 4; ++i)
        Bell(s, 0.06f * i, NOTES[i], 0.6f, 0.25f);
    AddNoise(s, SR, r, 0.f, 0.6f, K::HIGH_PASS, 7000.f, 9000.f, 0.7f, 0.12f, 0.1f, 0.15f);
    return s;
}
Signal OpenChestKeyTurn(int v, Rng& r)
{
    Signal s;
    // Two clicks of the lock and, after a longer pause, a third. The low knock below shares the
    // third click's time of 0.3 seconds, so the bolt seems to give way there; move the two
    // together.
    for (float at : {0.f, 0.12f, 0.3f})
    {
        AddNoise(s, SR, r, at, 0.04f, K::BAND_PASS, 2500.f, 2000.f, 3.f, 0.8f, 0.0005f, 0.008f);
        Metal(s, at, 1800.f, 0.08f, 0.15f);
    }
    AddTone(s, SR, 0.3f, 0.12f, 200.f, 150.f, Wave::SINE, 0.4f, 0.001f, 0.03f);
    return s;
}
Signal OpenChestAfterOpen(int v, Rng& r)
{
    Signal s;
    Whoosh(s, r, 0.f, 0.6f, 600.f, 5000.f, 0.6f);
    static constexpr float NOTES[] = {1046.5f, 1568.f, 2093.f};
    for (int i = 0; i < 3; ++i)
        Bell(s, 0.25f + 0.05f * i, NOTES[i], 0.6f, 0.25f);
    return s;
}
Signal PopSparkle(int v, Rng& r)
{
    Signal s = Blip(300.f, 900.f, 0.06f, Wave::SINE, 0.7f);
    for (int i = 0; i < 6; ++i)
        Bell(s, 0.04f + 0.035f * i, r.Range(2500.f, 4500.f), 0.2f, 0.15f);
    return s;
}
Signal Popin(int v, Rng& r)
{
    return Blip(350.f, 1100.f, 0.09f, Wave::SINE, 0.8f);
}
Signal StarLands(int v, Rng& r)
{
    // A star settling into the bar: a short bright chime over a soft tick.
    Signal s = Blip(900.f, 1400.f, 0.03f, Wave::SINE, 0.4f);
    Bell(s, 0.01f, r.Range(2400.f, 2700.f), 0.5f, 0.22f);
    return s;
}
Signal StarChestFull(int v, Rng& r)
{
    // The twentieth star: a rising run of bells and a sparkle, the chest is full.
    Signal s;
    static constexpr float NOTES[] = {1046.5f, 1318.5f, 1568.f, 2093.f, 2637.f};
    for (int i = 0; i < 5; ++i)
        Bell(s, 0.07f * i, NOTES[i], 0.7f, 0.3f);
    // The shimmer enters at 0.3 seconds, right after the last bell starts at 0.28, so it crowns
    // the run instead of covering it.
    AddNoise(s, SR, r, 0.3f, 0.5f, K::HIGH_PASS, 6000.f, 9000.f, 0.7f, 0.15f, 0.05f, 0.2f);
    return s;
}
Signal ButtonSpringPress(int v, Rng& r)
{
    // A springy press: a quick downward boing with a click on top.
    Signal s = Blip(520.f, 260.f, 0.12f, Wave::SINE, 0.6f);
    AddNoise(s, SR, r, 0.f, 0.02f, K::BAND_PASS, 3000.f, 2500.f, 2.f, 0.4f, 0.0005f, 0.006f);
    return s;
}
Signal FlagArrived(int v, Rng& r)
{
    Signal s;
    for (int i = 0; i < 5; ++i) // cloth flaps
        AddNoise(s, SR, r, 0.05f * i, 0.06f, K::BAND_PASS, 900.f, 600.f, 1.5f, 0.4f, 0.005f, 0.015f);
    static constexpr float NOTES[] = {523.25f, 659.25f, 783.99f};
    static constexpr float STARTS[] = {0.2f, 0.32f, 0.44f};
    // The fanfare is rendered apart because it low-passes its whole signal; built in s, it would
    // dull the cloth flaps too. Its first note waits until 0.2 seconds, as the last flap begins.
    Signal f = Fanfare(NOTES, STARTS, 3, 1.f);
    Reserve(s, f.size());
    for (std::size_t i = 0; i < f.size(); ++i)
        s[i] += f[i];
    return s;
}

// Hashes a name and a variant into a seed with FNV-1a, so a clip's noise depends on nothing else.
// The multiplication is meant to wrap, which is well defined for unsigned numbers.
std::uint32_t Fnv(const char* text, int variant)
{
    std::uint32_t h = 2166136261u;
    for (const char* p = text; *p; ++p)
        h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
    return (h ^ static_cast<std::uint32_t>(variant + 1)) * 16777619u;
}
} // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. A name is both the seed of the noise and the stem of the clip name: renaming an effect
// changes how it sounds, and two entries with one name would yield the same clip names. The two
// optional numbers at the end are the peak and the RMS limit.
const std::vector<EffectRecipe>& EffectRecipes()
{
    static const std::vector<EffectRecipe> recipes = {
        // battle
        {"Spawn", 2, false, Spawn},
        {"Death", 3, false, Death},
        {"Pain", 4, false, Pain},
        {"ImpactFlesh", 3, false, ImpactFlesh},
        {"ImpactStone", 3, false, ImpactStone},
        {"ImpactGeneric", 3, false, ImpactGeneric},
        {"ImpactShield", 3, false, ImpactShield},
        {"StrikeGeneric", 3, false, StrikeGeneric},
        {"StrikeShield", 3, false, StrikeShield},
        {"BlockGeneric", 3, false, BlockGeneric},
        {"DrawBow", 2, false, DrawBow, 0.5f, 0.06f},
        {"ShootBow", 3, false, ShootBow, 0.7f},
        {"ArrowImpact", 3, false, ArrowImpact},
        {"PickAxe", 3, false, PickAxe, 0.55f},
        {"CashGold", 2, false, CashGold, 0.65f},
        {"GiantThump", 2, false, GiantThump, 0.88f, 0.32f},
        {"FootstepGrass", 4, false, FootstepGrass, 0.35f, 0.06f},
        {"FootstepGiant", 3, false, FootstepGiant, 0.8f, 0.26f},
        {"FootstepBossGiant", 3, false, FootstepBossGiant, 0.86f, 0.3f},
        {"StatueDestroy", 2, false, StatueDestroy},
        {"BarricadeDestroy", 2, false, BarricadeDestroy},
        {"SummonMinion", 2, false, SummonMinion},
        {"SpawnMinion", 2, false, SpawnMinion},
        {"Stun", 2, false, Stun},
        {"Rage", 2, false, Rage},
        {"ZovuvaziMadness", 1, false, ZovuvaziMadness},
        {"MinerGoldRush", 1, false, MinerGoldRush},
        {"ArrowVolley", 1, false, ArrowVolley},
        {"StatueTurret", 1, false, StatueTurret},
        {"LazerBeam", 1, false, LazerBeam},
        {"LazerBeamEnd", 1, false, LazerBeamEnd},
        {"GoldenZovuvazi", 1, false, GoldenZovuvazi},
        {"SummonElite", 1, false, SummonElite},
        {"DeadsRiseDirt", 2, false, DeadsRiseDirt},
        {"ZombieDeath", 3, false, ZombieDeath},
        {"ZombiePain", 3, false, ZombiePain},
        {"DeadsWalking", 3, false, DeadsWalking, 0.6f, 0.12f},
        {"DeadsPounce", 2, false, DeadsPounce},
        {"DeadsConvert", 1, false, DeadsConvert, 0.7f},
        {"DeadsSummon", 1, false, DeadsSummon},
        {"Thunder", 2, false, Thunder},
        {"EndExplosion", 1, false, EndExplosion},
        {"GiantStatueBreak", 1, false, GiantStatueBreak},
        {"GiantStatueBreak2", 1, false, GiantStatueBreak2},
        {"GiantBossLaugh", 1, false, GiantBossLaugh},
        {"GiantBossDeath", 1, false, GiantBossDeath},
        {"EndSequence1", 1, false, EndSequence1},
        {"EndSequence2", 1, false, EndSequence2},
        {"EndSequence3", 1, false, EndSequence3},
        {"EndSequence4", 1, false, EndSequence4},
        // interface
        {"UnitSelected", 1, true, UnitSelected},
        {"ScrollOpen", 1, true, ScrollOpen},
        {"Error", 1, true, Error},
        {"Click", 1, true, Click},
        {"UnitCreate", 1, true, UnitCreate},
        {"UnitBuild-Cancel", 1, true, UnitBuildCancel},
        {"Attack", 1, true, Attack},
        {"Defend", 1, true, Defend},
        {"ManTheFort", 1, true, ManTheFort},
        {"SpellActivate", 1, true, SpellActivate},
        {"ArmoryUpgrade", 1, true, ArmoryUpgrade},
        {"ArmoryUpgradeMax", 1, true, ArmoryUpgradeMax},
        {"Eliminate", 1, true, Eliminate},
        {"DeadsTrumpet", 1, true, DeadsTrumpet, 0.7f, 0.16f},
        {"Get_a_Star", 1, true, GetAStar},
        {"Open_Chest_key_turn", 1, true, OpenChestKeyTurn},
        {"Open_Chest_After_Open", 1, true, OpenChestAfterOpen},
        {"pop_sparkle", 2, true, PopSparkle},
        {"Popin", 1, true, Popin},
        {"Star_Lands", 2, true, StarLands},
        {"Star_Chest_Full", 1, true, StarChestFull},
        {"BUTTON_Spring_Press_mono", 1, true, ButtonSpringPress},
        {"FlagArrived", 1, true, FlagArrived},
    };
    return recipes;
}

// Renders one variant from a generator of its own, so the result does not depend on which clips
// were made before it. Within a recipe the layers share that generator: adding, removing or moving
// a random draw changes the noise of the layers after it, but not that of other effects.
Signal MakeEffect(const EffectRecipe& recipe, int variant)
{
    Rng rng(Fnv(recipe.name, variant));
    Signal s = recipe.make(variant, rng);
    // Interface sounds sit a little under the battle; long sounds are held back by their RMS. Sounds
    // heard all the time (footsteps, the pick, the bow's creak) are mixed under the blows; the giant's
    // weight comes through louder than anything else on the field.
    const float peak = recipe.peak > 0.f ? recipe.peak : recipe.isInterface ? 0.6f : 0.85f;
    const float rms = recipe.rmsLimit > 0.f ? recipe.rmsLimit : recipe.isInterface ? 0.12f : 0.17f;
    Finish(s, SAMPLE_RATE, peak, rms);
    return s;
}

// Variants count from 0 in the code but from 1 in clip names, so variant 0 of DrawBow is
// "DrawBow_1". The number is there even when an effect has a single variant.
std::string EffectClipName(const EffectRecipe& recipe, int variant)
{
    return fmt::format("{}_{}", recipe.name, variant + 1);
}

} // namespace synth
