/*
 * Plays a randomly chosen variant of a named sound on a fixed pool of voices owned by one object
 * that lasts across scenes. `Init` creates that object, whose `Awake` fetches the mixer groups,
 * fills the pool and reads the sounds folder into a table from sound name to clips.
 * `PlayRandomSound` then looks up the name, may drop the request by position, picks a clip and
 * finds a voice for it. The folder must be set before the player wakes, since the table is read
 * there. The folder and screen query live outside the object and survive `ResetClassState`.
 */
#include "shell/sound/SoundManager.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundFile.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioMixerGroup;
using engine::AudioSource;
using engine::GameObject;
using engine::Log;
using engine::LogWarning;
using engine::Random;
using engine::SoundFile;
using engine::Vec3;

namespace
{
// Not part of the player object: they configure the player before it exists.
std::filesystem::path soundsFolder;
bool hasSoundsFolder = false;
SoundManager::ScreenQuery screenQuery = nullptr;
void* screenContext = nullptr;

// The folder sits beside the executable, wherever the program was started from: /opt/game/run
// gives /opt/game/data/Sounds. If the link cannot be read, the current directory takes the
// executable's place.
std::filesystem::path DefaultSoundsFolder()
{
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path base = error ? std::filesystem::current_path(error) : exe.parent_path();
    return base / "data" / "Sounds";
}

/// The sound a clip belongs to: its name up to the last "_", or the whole name without one.
std::string_view SoundNameOf(std::string_view clipName)
{
    // Only the last "_" counts: "Door_Open_2" belongs to "Door_Open" and "Click" to itself, but
    // "Big_Boom" belongs to "Big". The result is a view into `clipName` and lives no longer than
    // that text.
    const std::size_t cut = clipName.rfind('_');
    return cut == std::string_view::npos ? clipName : clipName.substr(0, cut);
}
} // namespace

void SoundManager::Init()
{
    if (hasInit)
        return;
    if (instance == nullptr && GameObject::Find("SoundManager") == nullptr)
    {
        GameObject* player = GameObject::Create("SoundManager");
        player->AddComponent<SoundManager>();
    }
    // Also set when a player already existed (made by a scene): otherwise every later
    // PlayRandomSound would stop at its first step and the game would never make a sound.
    hasInit = true;
}

void SoundManager::PlayRandomSound(std::string_view sound, Vec3 position, float volumeModifier,
                                   bool onlyIfOnScreen, int priority, MIXER_GROUP mixerGroup)
{
    if (isMuted)
        return;
    // The request that sets up the player is itself dropped; sounds are heard from the next call
    // on.
    if (!hasInit)
    {
        Init();
        return;
    }
    if (!hasLoaded || instance == nullptr)
        return;
    const auto entry = instance->sounds.find(sound);
    if (entry == instance->sounds.end() || entry->second.empty())
        return;
    if (onlyIfOnScreen && screenQuery != nullptr)
    {
        const ScreenSpan span = screenQuery(screenContext);
        // Only x is compared, and both edges count as on screen: a camera at 3 with a width of 20
        // lets through -7 to 13. The negated form also drops a position that is not a number.
        const float half = span.widthWorld / 2.f;
        if (!(span.cameraX - half <= position.x && position.x <= span.cameraX + half))
            return;
    }
    // Sounds are looks: drawing from the game's source would make a replay depend on the camera.
    const std::vector<const AudioClip*>& variants = entry->second;
    const AudioClip* clip = variants[Random::Looks().Range(0, static_cast<int>(variants.size()))];

    AudioSource* voice = nullptr;
    // An idle voice is taken first, in pool order, whatever priority its last sound had.
    for (AudioSource* v : instance->audioSources)
        if (!v->IsPlaying())
        {
            voice = v;
            break;
        }
    // With no voice idle, one playing a less important sound is cut off; a larger number means
    // less important. A request of priority 1 against voices at 0, 1, 5 and 9 takes the 5, because
    // the first match wins and not the least important one. Equal priorities never displace each
    // other, so otherwise the new sound is dropped.
    if (voice == nullptr)
        for (AudioSource* v : instance->audioSources)
            if (v->Priority() > priority)
            {
                voice = v;
                break;
            }
    if (voice == nullptr)
        return;

    // The voice still carries the settings of its last sound, so position, group, priority, volume
    // and clip are all replaced before it plays.
    voice->ObjectTransform().SetPosition(position);
    voice->SetOutputGroup(GetMixerGroup(mixerGroup));
    voice->SetPriority(priority);
    voice->SetVolume(volumeModifier);
    voice->SetClip(clip);
    voice->Play();
}

AudioMixerGroup* SoundManager::GetMixerGroup(MIXER_GROUP group)
{
    if (instance == nullptr)
        return nullptr;
    switch (group)
    {
    case MIXER_GROUP::UI:
        return instance->UIMixerGroup;
    case MIXER_GROUP::DEFAULT:
        return instance->defaultMixerGroup;
    case MIXER_GROUP::DUCK1:
        return instance->duck1MixerGroup;
    case MIXER_GROUP::DUCK2:
        return instance->duck2MixerGroup;
    case MIXER_GROUP::DUCK3:
        return instance->duck3MixerGroup;
    }
    return nullptr;
}

void SoundManager::SetSoundsFolder(std::filesystem::path folder)
{
    soundsFolder = std::move(folder);
    hasSoundsFolder = true;
}

const std::filesystem::path& SoundManager::SoundsFolder()
{
    // The default is worked out once and stored through `SetSoundsFolder`, so a later change of
    // current directory does not move it.
    if (!hasSoundsFolder)
        SetSoundsFolder(DefaultSoundsFolder());
    return soundsFolder;
}

void SoundManager::SetScreenQuery(ScreenQuery query, void* context)
{
    // A null query turns the on-screen test off, and sounds asked for with `onlyIfOnScreen` play
    // wherever they are. `context` is kept as a bare pointer and must stay valid while the query
    // is set.
    screenQuery = query;
    screenContext = context;
}

int SoundManager::VariantCount(std::string_view sound)
{
    // Zero stands both for an unknown sound and for a table that has not been read yet.
    if (!hasLoaded || instance == nullptr)
        return 0;
    const auto entry = instance->sounds.find(sound);
    return entry == instance->sounds.end() ? 0 : static_cast<int>(entry->second.size());
}

void SoundManager::ResetClassState()
{
    // Only the flags and the pointer are reset: the player object is not destroyed here, and
    // `isMuted` keeps its value.
    instance = nullptr;
    hasInit = false;
    hasLoaded = false;
}

void SoundManager::Awake()
{
    // A second player leaves before it touches the mixer, the pool or the clip table, so the first
    // one plays on undisturbed.
    if (instance != nullptr && instance != this)
    {
        GameObject::Destroy(&Object());
        return;
    }
    instance = this;

    AudioMixer& mixer = AudioMixer::Main();
    UIMixerGroup = &mixer.Group(AudioMixer::Channel::UI);
    defaultMixerGroup = &mixer.Group(AudioMixer::Channel::DEFAULT);
    duck1MixerGroup = &mixer.Group(AudioMixer::Channel::DUCK1);
    duck2MixerGroup = &mixer.Group(AudioMixer::Channel::DUCK2);
    duck3MixerGroup = &mixer.Group(AudioMixer::Channel::DUCK3);

    // A copy of a player brings copies of its voices along: reuse them, then fill up to the count.
    audioSources.clear();
    audioSources.reserve(NUM_AUDIO_SOURCES);
    for (GameObject* child : Object().Children())
        if (child->Name() == "AudioSource" && audioSources.size() < NUM_AUDIO_SOURCES)
            if (AudioSource* s = child->GetComponent<AudioSource>())
                audioSources.push_back(s);
    while (audioSources.size() < NUM_AUDIO_SOURCES)
    {
        GameObject* child = GameObject::Create("AudioSource", &Object());
        AudioSource* source = child->AddComponent<AudioSource>();
        source->SetPlayOnAwake(false);
        audioSources.push_back(source);
    }

    // Taken out from under its parent first, so that the player does not go when a scene object
    // above it is destroyed.
    if (Object().Parent() != nullptr)
        Object().SetParent(nullptr);
    GameObject::KeepAcrossScenes(&Object());
    LoadClipTable();
}

void SoundManager::OnDestroy()
{
    // A surplus player that removed itself must not clear the state of the one in charge.
    // `hasInit` stays true, so `Init` makes no replacement, and requests are dropped until another
    // player wakes.
    if (instance == this)
    {
        instance = nullptr;
        hasLoaded = false;
    }
}

void SoundManager::LoadClipTable()
{
    // The table points into `clips`, so the two are always emptied together, pointers before
    // owners.
    sounds.clear();
    clips.clear();
    const std::filesystem::path& folder = SoundsFolder();
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error code replaces exceptions: a missing folder gives no files, and a failure part way
    // ends the loop but keeps the files found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::filesystem::path& p = it->path();
        if (SoundFile::IsSoundFileName(p) && it->is_regular_file())
            files.push_back(p);
    }
    if (error)
        LogWarning(fmt::format("Sound player: cannot read the sounds folder {}: {}", folder.string(),
                               error.message()));
    // File-name order, so a variant index means the same clip on every machine.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    for (const std::filesystem::path& file : files)
    {
        std::string message;
        std::optional<AudioClip> clip = SoundFile::Read(file, message);
        if (!clip)
        {
            LogWarning(fmt::format("Sound player: skipping a clip: {}", message));
            continue;
        }
        auto [entry, isNew] = sounds.try_emplace(std::string(SoundNameOf(clip->Name())));
        // One clip a name: "Click_1.ogg" beside "Click_1.wav" would make one variant twice as likely.
        const bool isTaken = std::any_of(entry->second.begin(), entry->second.end(),
                                         [&](const AudioClip* c) { return c->Name() == clip->Name(); });
        if (isTaken)
        {
            LogWarning(
                fmt::format("Sound player: skipping {}: the clip '{}' was read from another file already",
                            file.string(), clip->Name()));
            continue;
        }
        auto owned = std::make_shared<const AudioClip>(std::move(*clip));
        // The table keeps the clip's address, which stays the same when `clips` grows, since only
        // the shared pointers move. The owner goes into `clips` right after, so the clip lives as
        // long as the table needs it.
        entry->second.push_back(owned.get());
        clips.push_back(std::move(owned));
    }
    // Set even when no clip was read: requests then simply find no entry, and the folder is not
    // read again for each sound.
    hasLoaded = true;
}
