#pragma once

#include "Dsp.h"

#include <string>
#include <vector>

namespace synth
{

/// How to make one of the game's sounds: its name, how many variants the game picks from at
/// random, whether it is an interface sound (mixed a little quieter), the recipe, and how loud it is
/// mixed against the rest of the battle.
struct EffectRecipe
{
    const char* name;
    int variants;
    bool isInterface;
    Signal (*make)(int variant, Rng& rng);
    float peak = 0.f;     // the clip's peak; 0: the default for its kind (0.85 battle, 0.6 interface)
    float rmsLimit = 0.f; // the most RMS the whole clip may have; 0: the default (0.17 battle, 0.12 interface)
};

/// Every sound effect the game plays, in a fixed order.
const std::vector<EffectRecipe>& EffectRecipes();

/// Variant `variant` (0-based) of a recipe, finished and normalised, at SAMPLE_RATE. The noise is
/// seeded from the sound's name and the variant, so the result is the same on every run.
Signal MakeEffect(const EffectRecipe& recipe, int variant);

/// The clip name of a variant (its file name without the ending): "<name>_<variant + 1>". Every clip
/// carries a variant suffix, so names that contain "_" themselves ("Get_a_Star") keep their whole
/// name as the sound name.
std::string EffectClipName(const EffectRecipe& recipe, int variant);

} // namespace synth
