/*
 * Tests the music and effects switches of SoundSettingsData against a preference store held in
 * memory. Tests seed the store's values, simulate a new process by resetting the class state, and
 * then read the switches, the mixer snapshot name or what was written back. The reset matters
 * because the switches are read from the store once and kept, so a value seeded later goes unseen
 * until the state is cleared.
 */
#include "shell/sound/SoundSettingsData.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
/// The preference store in memory: values, and a flush count to see writes made durable.
class MemoryStore final : public SettingsStore
{
public:
    int GetInt(std::string_view key, int defaultValue) override
    {
        // Uses find, not operator[], which would insert the missing key and spoil the check that
        // reading writes nothing.
        auto it = values.find(std::string(key));
        return it == values.end() ? defaultValue : it->second;
    }
    void SetInt(std::string_view key, int value) override { values[std::string(key)] = value; }
    void Flush() override { ++flushes; }

    std::map<std::string, int> values;
    int flushes = 0;
};

class SoundSettingsDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundSettingsData::ResetClassState();
        SoundSettingsData::SetStore(&store);
    }
    void TearDown() override
    {
        // The class holds a pointer to this fixture's member, so it is cleared before the store is
        // destroyed with the fixture.
        SoundSettingsData::SetStore(nullptr);
        SoundSettingsData::ResetClassState();
    }
    /// A new process reading the same store.
    static void Restart() { SoundSettingsData::ResetClassState(); }

    MemoryStore store;
};
} // namespace

TEST_F(SoundSettingsDataTest, MissingKeysReadAsOn)
{
    EXPECT_TRUE(SoundSettingsData::IsMusicEnabled());
    EXPECT_TRUE(SoundSettingsData::IsSoundEnabled());
    EXPECT_EQ(SoundSettingsData::GetAudioMixerSnapshotName(), "MusicWithEffects");
    EXPECT_TRUE(store.values.empty()) << "reading writes nothing";
}

TEST_F(SoundSettingsDataTest, StoredSwitchesNameTheirSnapshot)
{
    struct Case
    {
        int music;
        int effects;
        const char* snapshot;
    };
    const Case cases[] = {
        {1, 1, "MusicWithEffects"}, {1, 0, "MusicWithNoEffects"}, {0, 1, "EffectsWithNoMusic"},
        {0, 0, "NoMusicNoEffects"}, {2, 1, "EffectsWithNoMusic"}, // only 1 means on
    };
    for (const Case& c : cases)
    {
        // Replaces the whole map, so nothing carries over from the previous case. The restart then
        // makes the next getter read it.
        store.values = {{"isMusicEnabled", c.music}, {"isEffectsEnabled", c.effects}};
        Restart();
        EXPECT_EQ(SoundSettingsData::GetAudioMixerSnapshotName(), c.snapshot) << c.music << c.effects;
    }
}

TEST_F(SoundSettingsDataTest, AStoredSwitchOtherThanZeroOrOneReadsAsOffAndNamesItsKey)
{
    // Must exist before the getters below, since the first of them reads the store and logs the
    // bad values.
    LogCapture log;
    store.values = {{"isMusicEnabled", 5}, {"isEffectsEnabled", -1}};
    Restart();
    EXPECT_FALSE(SoundSettingsData::IsMusicEnabled());
    EXPECT_FALSE(SoundSettingsData::IsSoundEnabled());
    EXPECT_TRUE(log.Has("isMusicEnabled: was 5, not 0 or 1; read as 0"));
    EXPECT_TRUE(log.Has("isEffectsEnabled: was -1, not 0 or 1; read as 0"));
    // Saving one switch writes both keys, so the stored -1 becomes the 0 it was read as.
    SoundSettingsData::SetMusicEnabled(true);
    EXPECT_EQ(store.values.at("isEffectsEnabled"), 0) << "the next save mends both";
}

TEST_F(SoundSettingsDataTest, TurningMusicOffSurvivesARestart)
{
    SoundSettingsData::SetMusicEnabled(false);
    EXPECT_EQ(store.values.at("isMusicEnabled"), 0);
    // This key was not in the store before; it is written with its default of on. Both keys share
    // one flush.
    EXPECT_EQ(store.values.at("isEffectsEnabled"), 1);
    EXPECT_EQ(store.flushes, 1) << "every change is flushed at once";

    Restart();
    EXPECT_FALSE(SoundSettingsData::IsMusicEnabled());
    EXPECT_TRUE(SoundSettingsData::IsSoundEnabled());

    SoundSettingsData::SetEffectsEnabled(false);
    SoundSettingsData::SetMusicEnabled(true);
    Restart();
    EXPECT_EQ(SoundSettingsData::GetAudioMixerSnapshotName(), "MusicWithNoEffects");
}

TEST_F(SoundSettingsDataTest, ChangingOneSwitchFirstThingKeepsTheOtherStoredValue)
{
    store.values = {{"isEffectsEnabled", 0}};
    Restart();
    // The setter has to load the store before it saves. Otherwise the effects switch would go out
    // with its default and overwrite the stored 0.
    SoundSettingsData::SetMusicEnabled(false); // no getter ran before
    EXPECT_EQ(store.values.at("isEffectsEnabled"), 0);
    EXPECT_FALSE(SoundSettingsData::IsSoundEnabled());
}

TEST_F(SoundSettingsDataTest, TheStoreIsReadOncePerProcess)
{
    EXPECT_TRUE(SoundSettingsData::IsMusicEnabled());
    // Changes the map directly after the first read. The getter still answers from the kept value,
    // so the class does not notice.
    store.values["isMusicEnabled"] = 0; // someone else writes behind our back
    EXPECT_TRUE(SoundSettingsData::IsMusicEnabled());
}

TEST_F(SoundSettingsDataTest, WithoutAStoreTheSwitchesStillWorkForTheRun)
{
    // Undoes the SetStore from SetUp. The switches then live in the class alone, and music stays
    // at its default of on, which gives the snapshot name below.
    SoundSettingsData::SetStore(nullptr);
    SoundSettingsData::SetEffectsEnabled(false);
    EXPECT_FALSE(SoundSettingsData::IsSoundEnabled());
    EXPECT_EQ(SoundSettingsData::GetAudioMixerSnapshotName(), "MusicWithNoEffects");
}
