#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class AudioClip;
class AudioMixerGroup;
class AudioSource;
} // namespace engine

/// The sound player: every sound effect of the game is played by name through it. It keeps the
/// clips of the "Sounds" folder grouped by sound name (the clip name up to its last "_"), owns a
/// fixed set of voices, picks a random variant, skips off-screen sounds when asked, and takes a
/// voice from a less important sound when all are busy.
///
/// The player is a scene object named "SoundManager", kept across scenes, with NUM_AUDIO_SOURCES
/// children named "AudioSource". Init() creates it; a second player object destroys itself.
class SoundManager final : public engine::BehaviourOf<SoundManager>
{
public:
    /// The mixer channel a sound goes to.
    enum class MIXER_GROUP
    {
        UI = 0,
        DEFAULT = 1,
        DUCK1 = 2,
        DUCK2 = 3,
        DUCK3 = 4,
    };

    // class-level state
    /// The one player object, or null.
    static inline SoundManager* instance = nullptr;
    /// Init has created (or found) the player.
    static inline bool hasInit = false;
    /// No sound at all this run (a headless battle that nobody hears): no player is made, no clip or
    /// music is loaded, and every request is dropped at once.
    static inline bool isMuted = false;
    /// The clip table is filled.
    static inline bool hasLoaded = false;
    /// Number of voices.
    static constexpr int NUM_AUDIO_SOURCES = 20;

    // playing
    /// Makes sure the player exists: creates the "SoundManager" object unless a player or an object
    /// of that name is already there.
    static void Init();
    /// Plays one variant of `sound` at `position`. The first call of a process without Init only
    /// creates the player and plays nothing. Unknown names, off-screen positions (with
    /// `onlyIfOnScreen`; only x counts) and sounds less important than every busy voice play
    /// nothing. `priority`: 0 most important .. 255 least. `volumeModifier` is the voice's volume,
    /// clamped to [0, 1]. Allocates nothing.
    static void PlayRandomSound(std::string_view sound, engine::Vec3 position, float volumeModifier,
                                bool onlyIfOnScreen, int priority, MIXER_GROUP mixerGroup);
    /// The channel for a group value; null for a value outside the enumeration or without a player.
    static engine::AudioMixerGroup* GetMixerGroup(MIXER_GROUP group);

    // configuration (before the player is created)
    /// The folder of the clip table (default: "<folder of the executable>/data/Sounds").
    static void SetSoundsFolder(std::filesystem::path folder);
    /// The folder the clip table is (or will be) loaded from.
    static const std::filesystem::path& SoundsFolder();
    /// The visible span of the field: the camera's x and the screen width, in world units.
    struct ScreenSpan
    {
        float cameraX = 0.f;
        float widthWorld = 0.f;
    };
    /// Asked by onlyIfOnScreen sounds. `context` is passed back, not owned. Null (the default):
    /// every position counts as on screen.
    using ScreenQuery = ScreenSpan (*)(void* context);
    static void SetScreenQuery(ScreenQuery query, void* context);

    // inspection
    /// Number of variants of `sound` in the clip table (0 when unknown or not loaded).
    static int VariantCount(std::string_view sound);
    /// The voices, in index order (empty without a player).
    const std::vector<engine::AudioSource*>& AudioSources() const { return audioSources; }

    /// Back to the state of a fresh process (no player, not initialised). Does not destroy objects:
    /// tests reset the world as well. The sounds folder and screen query stay.
    static void ResetClassState();

    // notifications: Awake makes the voices and loads the clip table (or destroys a second
    // player); OnDestroy clears `instance`
    void Awake() override;
    void OnDestroy() override;

    // the five mixer channels (set when the player is created)
    engine::AudioMixerGroup* UIMixerGroup = nullptr;
    engine::AudioMixerGroup* defaultMixerGroup = nullptr;
    engine::AudioMixerGroup* duck1MixerGroup = nullptr;
    engine::AudioMixerGroup* duck2MixerGroup = nullptr;
    engine::AudioMixerGroup* duck3MixerGroup = nullptr;

private:
    void LoadClipTable();

    /// Sound name to its clips, in file-name order. Transparent compare: lookups by string_view.
    std::map<std::string, std::vector<const engine::AudioClip*>, std::less<>> sounds;
    std::vector<engine::AudioSource*> audioSources; // the voices, children of the player
    std::vector<std::shared_ptr<const engine::AudioClip>> clips; // owns the clips; shared so copies stay valid
};

