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

/// The drum part of a theme: its patterns and how busy the melody's rhythm is.
enum class ThemeStyle
{
    CALM,   // menus: frame drum, shaker
    MARCH,  // snare on the backbeat, rolls into each phrase, a steady kick
    WAR,    // slow, heavy war drums and big toms; few hats
    GALLOP, // a running three-against-two figure on toms and frame drums
    RUSH,   // fast kick and snare, running shaker
    BOSS,   // four on the floor, heavy and dark
};

/// The scale the melody walks.
enum class ThemeMode
{
    AEOLIAN,
    DORIAN,
    MIXOLYDIAN,
    HARMONIC_MINOR,
};

/// The instrument that plays the melody.
enum class LeadVoice
{
    BRASS, // two detuned saws through a low-pass
    PLUCK, // a plucked string
    FLUTE, // a breathy sine with vibrato
    BELL,  // struck, glassy partials
};

/// How the bass moves.
enum class BassLine
{
    HELD,    // soft triangle on the root and fifth, two notes a bar
    DRIVING, // saw eighths with an octave jump
    PULSE,   // square sixteenths, short, under a low-pass
};

/// One theme: tempo, length, key and chord progression (four chords, two bars each), and its voices.
struct ThemeRecipe
{
    const char* fileName; // "<name>.ogg"
    ThemeStyle style;
    float beatsPerMinute;
    int bars;          // a multiple of 8
    int rootMidi;      // the key's root note
    int chordRoots[4]; // semitones above the root
    bool isChordMinor[4];
    unsigned seed; // for the melody
    ThemeMode mode;
    LeadVoice lead;
    BassLine bass;
    Wave padWave;
};

/// The game's music: a menu theme, a battle theme per scenery theme ("GrasslandBattle",
/// "DuskBattle", "ForestBattle", "SnowBattle") and the giant boss theme.
const std::vector<ThemeRecipe>& ThemeRecipes();

/// Renders a theme, normalised, looping seamlessly.
StereoSignal MakeTheme(const ThemeRecipe& theme);

} // namespace synth
