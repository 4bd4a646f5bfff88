#pragma once

#include <string_view>

/// Where the sound settings are kept between runs: the preference store, or an in-memory stand-in
/// in tests. Keys are fixed strings; values are ints.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    /// The int stored under `key`, or `defaultValue` when there is none.
    virtual int GetInt(std::string_view key, int defaultValue) = 0;
    /// Stores `value` under `key` (written out by the next Flush at the latest).
    virtual void SetInt(std::string_view key, int value) = 0;
    /// Makes every stored value durable.
    virtual void Flush() = 0;
};

/// The player's two sound switches, music and effects, kept in the store under "isMusicEnabled"
/// and "isEffectsEnabled" (1 on, 0 off, a missing key reads as on), and the mixer snapshot that
/// matches them. Class-level state that lives for the process.
class SoundSettingsData
{
public:
    /// The store to read and write; not owned, must outlive its use. Null: settings are not kept.
    /// Setting a store makes the next getter read from it again.
    static void SetStore(SettingsStore* store);

    // switches
    /// Whether music is on (reads the store first when not yet loaded).
    static bool IsMusicEnabled();
    /// Whether sound effects are on.
    static bool IsSoundEnabled();
    /// Stores the music switch, then Save().
    static void SetMusicEnabled(bool value);
    /// Stores the effects switch, then Save().
    static void SetEffectsEnabled(bool value);

    // save/load
    /// Reads both switches once per process (later calls do nothing).
    static void Load();
    /// Writes both switches (1 on, 0 off) and flushes the store.
    static void Save();

    /// "MusicWithEffects", "MusicWithNoEffects", "EffectsWithNoMusic" or "NoMusicNoEffects" for the
    /// current switches.
    static std::string_view GetAudioMixerSnapshotName();

    /// Back to the state of a fresh process (defaults, not loaded). The store stays. For tests.
    static void ResetClassState();

private:
    // class-level state
    static inline bool isMusicEnabled = true;
    static inline bool isEffectsEnabled = true;
    static inline bool isLoaded = false; // false until the first read
    static inline SettingsStore* store = nullptr;
};

