// The screens of the meta game as the app draws them, at a phone's 16:9 and 20:9, saved into
// <build>/screenshots/ for a person to look at: the shop's skins section, a chest being opened and the
// achievements screen. A few facts of each picture are checked (the pieces in their places and colours).
#include "KeptScreenshot.h"
#include "LogCapture.h"
#include "ScratchFolder.h"
#include "ScreenPicture.h"
#include "ServicesTestSupport.h"
#include "economy/AchievementsData.h"
#include "economy/LootBoxData.h"
#include "economy/ShopData.h"
#include "economy/ShopUI.h"
#include "economy/SkinData.h"
#include "platform/data/Assets.h"
#include "platform/data/PreferenceStore.h"
#include "platform/sdl/Image.h"
#include "shell/App.h"
#include "shell/MenuScreens.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

using namespace engine;

namespace
{
// Runs the app on one meta screen per parameter and checks the saved picture by counting pixels
// near known colours inside rectangles given in design points. The test body picks a branch by the
// parameter's name, writes the records that screen needs with Prepare, then lets Take run the app,
// with a scripted tap where one is needed, and read the picture back. Prepare has to come before
// Take, because records reach the app only through the store file; the ShopUI flags are the
// exception and are set between the two. Log lines confirm what pixels alone can't tell.
struct Shot
{
    const char* what;
    int widthPx;
    int heightPx;
};

// The result, such as ShopSkins_1280x720, names the test, its scratch folder and its picture. It
// has to differ for each parameter and hold only letters, digits and underscores, as googletest
// demands of parameter names.
std::string ShotName(const Shot& shot)
{
    return fmt::format("{}_{}x{}", shot.what, shot.widthPx, shot.heightPx);
}

// The test's name in the test list is the shot's, the same in every build.
void PrintTo(const Shot& shot, std::ostream* out)
{
    *out << ShotName(shot);
}

bool IsNear(Color c, Color expected, float tolerance)
{
    return std::abs(c.r - expected.r) < tolerance && std::abs(c.g - expected.g) < tolerance &&
           std::abs(c.b - expected.b) < tolerance;
}

const Color GOLD = Color::FromRgba8(0xf2, 0xc2, 0x30);
const Color CARD_FACE = Color::FromRgba8(0xf3, 0xea, 0xd2);
const Color CHECK_GREEN = Color::FromRgba8(0x2e, 0x9a, 0x4a);
const Color FROST = Color::FromRgba8(0xc7, 0xed, 0xff); // the frost family's metal
const Color FRIEND_BLUE = Color::FromRgba8(0x2f, 0x6f, 0xd6);

using Picture = test_support::ScreenPicture;

class MetaScreenshots : public ::testing::TestWithParam<Shot>
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folder / "user");
        options.dataFolder = TORVANE_ASSETS_DIR;
        options.userDataFolder = folder / "user";
        MainMenuOncePerProcess::hasPlayedSplash = true;
    }
    // The records are static, so gems, skins or an open-section flag from one shot would otherwise
    // still be set for the next test in the same process.
    void TearDown() override { ResetRecords(); }
    static void ResetRecords()
    {
        ShopData::ResetToProgramStart();
        SkinData::ResetToProgramStart();
        LootBoxData::ResetToProgramStart();
        AchievementsData::ResetToProgramStart();
        ShopUI::shouldOpenSkinShop = ShopUI::shouldOpenChestsShop = false;
    }
    /// Writes records into the user folder's store before the app opens it.
    void Prepare(const std::function<void()>& write)
    {
        // OpenDefault takes no path, so the user folder is handed to it through the environment;
        // this object has to live until the store is open.
        const test_support::ScopedEnv dataHome("TORVANE_DATA_HOME", options.userDataFolder.c_str());
        PreferenceStore store;
        ASSERT_TRUE(store.OpenDefault());
        // The record classes are given no store by the callers here, so this has to be set before
        // write runs.
        PreferenceStore::instance = &store;
        Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        ResetRecords();
        // A first visit to the shop greets the player with a gift, which would stand in the way of
        // the scripted tap.
        store.SetInt("hasSeenShopWelcome", 1);
        write();
        store.Flush();
        // The store is a local of this method, so the pointer has to be cleared before it goes out
        // of scope.
        PreferenceStore::instance = nullptr;
        // Clears what write left in memory, so that the app shows what it reads from the store
        // file and not leftovers.
        ResetRecords();
    }
    Picture Take(const char* scene, int frames, const std::string& script = "")
    {
        const Shot shot = GetParam();
        options.sceneName = scene;
        options.widthPx = shot.widthPx;
        options.heightPx = shot.heightPx;
        options.frames = frames;
        if (!script.empty())
        {
            options.inputPath = folder / "input.txt";
            std::ofstream(options.inputPath) << script;
        }
        options.screenshotPath = folder / (ShotName(shot) + ".png");
        Picture picture;
        // EXPECT and not ASSERT here: googletest's ASSERT macros return without a value, which a
        // method returning a Picture can't do.
        EXPECT_EQ(RunApp(options), 0);
        std::string error;
        EXPECT_TRUE(ReadPng(options.screenshotPath, picture.image, error)) << error;
        // Comes before the caller's colour checks, so a picture that fails them is still kept to
        // look at.
        test_support::KeepScreenshot(options.screenshotPath, ShotName(shot) + ".png");
        picture.w = picture.image.widthPx;
        picture.h = picture.image.heightPx;
        return picture;
    }
    /// A scripted tap at design points from the middle of the top edge, half a second per step.
    std::string Tap(float seconds, float pointsFromCentre, float pointsFromTop) const
    {
        const Shot shot = GetParam();
        // Design points scale with the height alone, and x is counted from the centre, so one pair
        // of numbers fits both shapes of screen. For -233 and 220 points, 1280x720 gives 407 220;
        // 2400x1080 has 1.5 pixels a point and gives 850 330, the half pixel cut off.
        const float px = static_cast<float>(shot.heightPx) / 720.f;
        return fmt::format("{:.2f} tap {} {}\n", seconds, static_cast<int>(shot.widthPx / 2 + pointsFromCentre * px),
                           static_cast<int>(pointsFromTop * px));
    }

    test_support::ScratchFolder folder{"meta-" + ShotName(GetParam())};
    AppOptions options;
    LogCapture log;
};
} // namespace

TEST_P(MetaScreenshots, ShowTheScreenWithItsPiecesWhereTheyBelong)
{
    const std::string what = GetParam().what;
    if (what == "ShopSkins")
    {
        Prepare(
            []
            {
                ShopData::Load();
                ShopData::gems = 1200;
                ShopData::Save();
                // Frost is put on before gold is bought, and the picture must still show frost as
                // the worn skin.
                SkinData::Purchase(UnitType::RURIDUZUZE, "ruriduzuzeFrost", true);
                SkinData::SetSkin(UnitType::RURIDUZUZE, "ruriduzuzeFrost", false);
                SkinData::Purchase(UnitType::RURIDUZUZE, "ruriduzuzeGold", true);
            });
        // Set after Prepare, whose ResetRecords calls would clear it again.
        ShopUI::shouldOpenSkinShop = true;
        // The Ruriduzuze's display (the second along the top), then its royal skin's card.
        const Picture p = Take("Shop", 70, Tap(0.5f, -480.f + 16.f + 156.f + 75.f, 220.f));
        EXPECT_TRUE(log.Has("Shop: skins of RURIDUZUZE"));
        EXPECT_GT(p.Count(p.X(-464), p.X(-464 + 486), p.Y(332), p.Y(704), GOLD, 0.06f), 100)
            << "the prices and the chosen card's glow";
        // From -308 to -158 points, the display whose middle, -233, was tapped above.
        EXPECT_GT(p.Count(p.X(-480 + 172), p.X(-480 + 322), p.Y(144), p.Y(320), FROST, 0.1f), 30)
            << "the Ruriduzuze in its frost sword and helmet";
        EXPECT_GT(p.Count(p.X(-480 + 172), p.X(-480 + 322), p.Y(144), p.Y(320), FRIEND_BLUE, 0.1f), 50)
            << "the figure in the player's colours";
        EXPECT_GT(p.Count(p.X(50), p.X(464), p.Y(600), p.Y(704), CHECK_GREEN, 0.06f), 20)
            << "the worn skin's check in the panel";
    }
    else if (what == "ChestOpening")
    {
        Prepare(
            []
            {
                ShopData::Load();
                ShopData::GiveItem(ShopData::Item::BASIC_LOOT_BOX, 3);
                LootBoxData::Load();
                // Assigned after Load, so that loading can't replace it, and before Save, which
                // writes it for the app to find.
                LootBoxData::lootBoxSaveData = {13, 0};
                LootBoxData::Save();
            });
        ShopUI::shouldOpenChestsShop = true;
        // The chests section's open button, then four cards turned after the shaking chest.
        const Picture p = Take("Shop", 280, Tap(0.5f, -480.f + 16.f + 229.f, 426.f));
        // The windows are 180 points wide with centres 220 apart, so they don't touch and each
        // card has to show its own face. The 280 frames, at 60 a second, leave about 4 seconds
        // after the tap for the opening.
        for (float x : {-330.f, -110.f, 110.f, 330.f})
            EXPECT_GT(p.Count(p.X(x - 90), p.X(x + 90), p.Y(310), p.Y(560), CARD_FACE, 0.05f), 500)
                << "the card turned at " << x;
        EXPECT_TRUE(log.Has("Chest opened"));
    }
    else if (what == "Achievements")
    {
        Prepare(
            []
            {
                // Nothing here calls a save, so only what Unlock itself puts in the store reaches
                // the app.
                AchievementsData::Unlock(AchievementsData::AchievementType::FINISH_NORMAL);
                AchievementsData::Unlock(AchievementsData::AchievementType::FIRST_KILL_AS_ARCHER);
                AchievementsData::Unlock(AchievementsData::AchievementType::DAMAGE_FROM_BEHIND);
            });
        const Picture p = Take("Achievements", 30);
        EXPECT_GT(p.Count(p.X(-380), p.X(380), p.Y(10), p.Y(74), GOLD, 0.06f), 100) << "the title";
        // Three checks among the cards on screen (each a green disc in its card's corner).
        const int green = p.Count(0, p.w, p.Y(110), p.Y(600), CHECK_GREEN, 0.05f);
        // This is one total over the whole band; the log line below is what pins the number to
        // exactly three.
        EXPECT_GT(green, 3 * 40) << "three achievements ticked";
        EXPECT_TRUE(log.Has("Achievements: 3 of 41 unlocked"));
    }
    else
        FAIL() << "no checks for " << what;
}

// A new screen needs its sizes here and a branch in the test above, which fails on a name it
// doesn't know.
INSTANTIATE_TEST_SUITE_P(MetaScreens, MetaScreenshots,
                         ::testing::Values(Shot{"ShopSkins", 1280, 720}, Shot{"ShopSkins", 2400, 1080},
                                           Shot{"ChestOpening", 1280, 720}, Shot{"ChestOpening", 2400, 1080},
                                           Shot{"Achievements", 1280, 720}, Shot{"Achievements", 2400, 1080}),
                         [](const ::testing::TestParamInfo<Shot>& info) { return ShotName(info.param); });
