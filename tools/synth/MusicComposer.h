#pragma once

#include "Dsp.h"

#include <vector>

namespace synth
{

/// A stereo piece of music at MUSIC_SAMPLE_RATE that loops seamlessly: its last frame leads
/// straight into its first (note tails and echoes past the end are folded back onto the start).
struct StereoSignal
{
    Signal left;
    Signal right;
};

/// The character of a theme: drives the drum patterns, the instruments and the melody's rhythm.
enum class ThemeStyle
{
    CALM,   // menus: frame drum, shaker, soft pad, plucked melody
    BATTLE, // war drums, driving bass, strings and a brass-like lead
    BOSS,   // faster and heavier, darker harmony
};

/// One theme: tempo, length, key and chord progression (four chords, two bars each).
struct ThemeRecipe
{
    const char* fileName; // "<name>.wav"
    ThemeStyle style;
    float beatsPerMinute;
    int bars;          // a multiple of 8
    int rootMidi;      // the key's root note
    int chordRoots[4]; // semitones above the root
    bool isChordMinor[4];
    unsigned seed; // for the melody
};

/// The game's music: a menu theme, two battle themes and the giant boss theme.
const std::vector<ThemeRecipe>& ThemeRecipes();

/// Renders a theme, normalised, looping seamlessly.
StereoSignal MakeTheme(const ThemeRecipe& theme);

} // namespace synth
