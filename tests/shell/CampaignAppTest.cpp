// The campaign's lessons and its finale as a new player plays them, through the whole program: a
// fresh player's first battle (the tutorial) finished by taps on what the arrow shows, ending on the
// win screen, and the lesson counted as seen in the player's store.

#include "LogCapture.h"
#include "ScratchFolder.h"
#include "platform/data/PreferenceStore.h"
#include "shell/App.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace engine;

namespace
{
class CampaignAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        options.dataFolder = TORVANE_ASSETS_DIR;
        options.userDataFolder = folder / "user";
        options.isHeadless = true;
    }
    std::string WriteScript(const std::string& text)
    {
        const std::string path = folder / "input.txt";
        std::ofstream(path) << text;
        return path;
    }
    int StoredInt(std::string_view key) const
    {
        PreferenceStore store;
        EXPECT_TRUE(store.Open((folder.Path() / "user" / PreferenceStore::FILE_NAME).string()));
        return store.GetInt(key, 0);
    }

    test_support::ScratchFolder folder{"campaign"};
    AppOptions options;
    LogCapture log;
};
} // namespace

TEST_F(CampaignAppTest, ANewPlayerFinishesTheTutorialByTappingWhatTheArrowShowsAndWinsTheBattle)
{
    // At 1280 x 720: the briefing's button; the lone Miner button in the middle of the top bar; the
    // Miner as it stands in front of the statue; the joystick pushed right, then the pick pressed
    // until the bag is full; Done on the unit's panel; the Ruriduzuze button (alone in the bar) as the
    // gold comes in; Attack; a drag to look at the enemy statue. Then, as the statue is shown and
    // every button comes back, a few Miners and a Ruriduzuze now and then (the Miner and Ruriduzuze
    // buttons side by side), the army left in the attack.
    std::string script = "0.3 tap 640 550\n"
                         "1.0 tap 640 120\n"
                         "10.2 tap 445 600\n"
                         "11.0 down 183 543\n11.1 move 260 550\n12.0 up 260 550\n";
    for (float t : {12.5f, 14.f, 15.5f, 17.f})
        script += fmt::format("{} down 1140 555\n{} up 1140 555\n", t, t + 0.3f);
    script += "19.0 tap 785 286\n";
    for (float t : {20.f, 24.f, 27.f, 30.f})
        script += fmt::format("{} tap 640 120\n", t);
    script += "37.0 tap 73 206\n41.0 drag 1000 450 200 450 0.3\n52.0 tap 584 120\n";
    for (int t = 56; t <= 200; t += 4)
    {
        script += fmt::format("{} tap 696 120\n", t);
        if (t == 68 || t == 108 || t == 160)
            script += fmt::format("{}.5 tap 584 120\n", t);
    }
    options.levelName = "Level1";
    options.inputPath = WriteScript(script);
    options.frames = 60 * 200;
    ASSERT_EQ(RunApp(options), 0);

    for (const char* step :
         {"tutorial_build_miner", "tutorial_select_miner", "tutorial_mine_gold", "tutorial_deselect_miner",
          "tutorial_build_ruriduzuze", "tutorial_attack", "tutorial_swipe", "tutorial_kill_statue"})
        EXPECT_TRUE(log.Has(fmt::format("Event: {}", step))) << step;
    EXPECT_FALSE(log.Has("Event: tutorial_skip"));
    EXPECT_TRUE(log.Has("Took control of the MINER"));
    EXPECT_FALSE(log.Has("Lose"));
    EXPECT_TRUE(log.Has("Win screen shown"));
    EXPECT_EQ(StoredInt("hasSeenTheTutorial"), 1);
}
