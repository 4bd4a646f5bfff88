#include "shell/sound/SoundSettingsData.h"

#include "platform/data/RecordClamp.h"

namespace
{
constexpr std::string_view MUSIC_KEY = "isMusicEnabled";
constexpr std::string_view EFFECTS_KEY = "isEffectsEnabled";

/// A switch is 1 (on) or 0 (off); any other stored number reads as off, with a line naming the key, and
/// is mended by the next save.
bool ReadSwitch(SettingsStore& store, std::string_view key)
{
    int value = store.GetInt(key, 1);
    engine::RecordClamp(key).Switch("", value);
    return value == 1;
}
} // namespace

void SoundSettingsData::SetStore(SettingsStore* newStore)
{
    store = newStore;
    isLoaded = false;
}

bool SoundSettingsData::IsMusicEnabled()
{
    Load();
    return isMusicEnabled;
}

bool SoundSettingsData::IsSoundEnabled()
{
    Load();
    return isEffectsEnabled;
}

void SoundSettingsData::SetMusicEnabled(bool value)
{
    Load(); // so a later getter cannot overwrite the new value with the stored one
    isMusicEnabled = value;
    Save();
}

void SoundSettingsData::SetEffectsEnabled(bool value)
{
    Load();
    isEffectsEnabled = value;
    Save();
}

void SoundSettingsData::Load()
{
    if (isLoaded)
        return;
    isLoaded = true;
    isMusicEnabled = store == nullptr || ReadSwitch(*store, MUSIC_KEY);
    isEffectsEnabled = store == nullptr || ReadSwitch(*store, EFFECTS_KEY);
}

void SoundSettingsData::Save()
{
    if (store == nullptr)
        return;
    store->SetInt(EFFECTS_KEY, isEffectsEnabled ? 1 : 0);
    store->SetInt(MUSIC_KEY, isMusicEnabled ? 1 : 0);
    store->Flush();
}

std::string_view SoundSettingsData::GetAudioMixerSnapshotName()
{
    Load();
    if (isMusicEnabled)
        return isEffectsEnabled ? "MusicWithEffects" : "MusicWithNoEffects";
    return isEffectsEnabled ? "EffectsWithNoMusic" : "NoMusicNoEffects";
}

void SoundSettingsData::ResetClassState()
{
    isMusicEnabled = true;
    isEffectsEnabled = true;
    isLoaded = false;
}

