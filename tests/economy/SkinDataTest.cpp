/*
 * Runs the skin catalogue, the record of owned and worn skins, and the sash against the game's own
 * assets and an in-memory store. SkinData and ShopData hold their state in statics, so the fixture
 * installs the store, data folder and clock, resets both classes, and undoes this after the test.
 * The owning tests give gems, buy, wear and then call Restart, which forgets the statics and loads
 * from the same store, so what is left had really been written. Tests of odd records put the JSON
 * text under SAVE_KEY before the first load.
 */
#include "economy/SkinData.h"

#include "economy/ShopData.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/SkeletonData.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/PreferenceStore.h"
#include "platform/services/Analytics.h"
#include "LogCapture.h"
#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using engine::PreferenceStore;
using test_support::ReadWholeFile;
using test_support::ScopedEnv;
using test_support::ScratchFolder;
using Skin = Torvane::Skin;
using SkinableUnit = Skin::SkinableUnit;

namespace
{

// The catalogue and sash tests walk this list. A sixth kind would also need the count of 5 in the
// family check and the name ladder in the sash test changed.
constexpr UnitType SHOP_KINDS[] = {UnitType::MINER, UnitType::RURIDUZUZE, UnitType::ARCHER, UnitType::ZOVUVAZI,
                                   UnitType::ZAVAZEZO};

/// A fresh process with the game's data folder and an empty in-memory store.
class SkinDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        store.Open(":memory:");
        PreferenceStore::instance = &store;
        SkinData::ResetToProgramStart();
        ShopData::ResetToProgramStart();
        // Fixing the clock makes the time stamp in the key of a damaged record predictable.
        engine::Time::SetUtcNowOverride(1709294400); // 2024-03-01 12:00:00 UTC
    }
    void TearDown() override
    {
        engine::Time::SetUtcNowOverride(-1);
        SkinData::ResetToProgramStart();
        ShopData::ResetToProgramStart();
        // The store is a member and dies with the fixture, so the global pointer must not outlast
        // it.
        PreferenceStore::instance = nullptr;
        engine::Assets::SetDataFolder("");
    }
    /// A new run of the game on the same store.
    static void Restart()
    {
        // Both classes are emptied before the load, so whatever is found afterwards came out of
        // the store. References to skins taken earlier are dead after this call.
        SkinData::ResetToProgramStart();
        ShopData::ResetToProgramStart();
        SkinData::Load();
    }
    static void GiveGems(int gems)
    {
        // Loading first lets Save write back the rest of the shop's record as it was. The gems are
        // set to exactly this number, not added to.
        ShopData::Load();
        ShopData::gems = gems;
        ShopData::Save();
    }
    std::string AnalyticsLog() const { return ReadWholeFile(dataHome / engine::Analytics::FILE_NAME); }

    // Must stay above dataHomeEnv: members are built in the order they are declared, and the
    // variable needs this folder's path.
    ScratchFolder dataHome;
    ScopedEnv dataHomeEnv{"TORVANE_DATA_HOME", dataHome.Path().c_str()};
    LogCapture log;
    PreferenceStore store;
};

} // namespace

// ---- the catalogue as authored

TEST_F(SkinDataTest, EveryShopKindHasItsFreeDefaultLookAndTheFivePricedFamiliesAsASet)
{
    // The message asks for the last log line only when there is one, since back() on an empty list
    // is undefined.
    ASSERT_TRUE(SkinData::Load()) << (log.Lines().empty() ? "" : log.Lines().back());
    // Counts priced skins per family across the kinds. A family with one skin for each kind
    // reaches 5; one that lacks a single kind stops at 4 and fails the last loop.
    std::map<std::string, int> kindsPerFamily;
    for (const UnitType kind : SHOP_KINDS)
    {
        SCOPED_TRACE(UnitTypeName(kind));
        const SkinData::SkinList* skins = SkinData::GetSkins(kind);
        ASSERT_NE(skins, nullptr);
        int free = 0;
        for (const Skin* skin : *skins)
        {
            free += skin->cost == 0 ? 1 : 0;
            EXPECT_FALSE(skin->title.empty()) << skin->name;
            EXPECT_FALSE(skin->description.empty()) << skin->name;
            if (skin->cost > 0)
                ++kindsPerFamily[skin->GetType()];
            // Checks the way back: the skin's own unit must map to the kind in whose list it was
            // found.
            EXPECT_EQ(Skin::GetTypeFromSkinnableUnit(skin->unit), kind) << skin->name;
        }
        EXPECT_EQ(free, 1) << "one default look";
        // Nothing is stored in this test, so this is the look a unit gets when no choice was ever
        // made.
        EXPECT_EQ(SkinData::GetCurrentSkin(kind).GetType(), "default");
    }
    EXPECT_GE(kindsPerFamily.size(), 3u);
    for (const auto& [family, kinds] : kindsPerFamily)
        EXPECT_EQ(kinds, 5) << family << " is a set only when all five kinds have it";
}

TEST_F(SkinDataTest, EveryPictureASkinNamesIsOnTheFigureInItsSlotForEveryUpgradeLevel)
{
    SkinData::Load();
    const engine::SkeletonData* figure = engine::SkeletonAnimation::LoadData(SkinData::skeletonData);
    ASSERT_NE(figure, nullptr);
    // The campaign's upgrade maxima: the sword has five levels (0 to 4), the rest four.
    const std::map<std::pair<UnitType, std::string>, int> LEVELS = {
        {{UnitType::RURIDUZUZE, "weapon"}, 5}, {{UnitType::RURIDUZUZE, "helm"}, 4},
        {{UnitType::MINER, "weapon"}, 4},      {{UnitType::MINER, "bag"}, 4},
        {{UnitType::ARCHER, "Quiver1"}, 4},    {{UnitType::ZOVUVAZI, "weapon"}, 4},
        {{UnitType::ZOVUVAZI, "helm"}, 4},     {{UnitType::ZOVUVAZI, "Arrow1"}, 4},
        {{UnitType::ZAVAZEZO, "helm"}, 4},     {{UnitType::ZAVAZEZO, "weapon"}, 4}};
    for (const UnitType kind : SHOP_KINDS)
        for (const Skin* skin : *SkinData::GetSkins(kind))
            for (const Skin::SlotMapping& mapping : skin->GetAllSlotMappings())
            {
                // A skin can carry a mapping for a slot that the table does not give its kind,
                // such as a bag for an archer. That is accepted only while the list of pictures is
                // empty.
                const auto levels = LEVELS.find({kind, std::string(mapping.slotName)});
                if (levels == LEVELS.end())
                {
                    EXPECT_TRUE(mapping.Attachments->empty()) << skin->name << " dresses " << mapping.slotName
                                                              << ", which its kind never shows";
                    continue;
                }
                // The count must match exactly. Five sword pictures serve levels 0 to 4; with
                // four, level 4 would repeat the picture of level 3, and a sixth would never be
                // shown.
                EXPECT_EQ(static_cast<int>(mapping.Attachments->size()), levels->second)
                    << skin->name << " " << mapping.slotName << ": one picture per upgrade level";
                const int slot = figure->FindSlotIndex(mapping.slotName);
                // Looked up by slot and name together, so a picture that exists only in some other
                // slot does not count.
                for (const std::string& picture : *mapping.Attachments)
                    EXPECT_GE(figure->FindAttachmentNameIndex(slot, picture), 0)
                        << skin->name << ": no picture " << picture << " in slot " << mapping.slotName;
            }
}

TEST_F(SkinDataTest, TheFamilyIsTheNameFromItsFirstCapital)
{
    // The name is cut at its first capital, and that letter is made small: ruriduzuzeFrost gives
    // frost. Later capitals stay, so minerDarkGold gives darkGold. Zovuvazi has its capital at the
    // very start and loses nothing, and a name without capitals is returned whole.
    EXPECT_EQ(Skin::FamilyOf("ruriduzuzeFrost"), "frost");
    EXPECT_EQ(Skin::FamilyOf("Zovuvazi"), "zovuvazi");
    EXPECT_EQ(Skin::FamilyOf("plain"), "plain");
    EXPECT_EQ(Skin::FamilyOf("minerDarkGold"), "darkGold");
    EXPECT_EQ(SkinData::None().GetType(), "default");
}

// ---- pictures by level

TEST_F(SkinDataTest, APictureIsTheLevelsEntryTheLastPastTheEndAndEmptyForASlotLeftAlone)
{
    // A skin built by hand with only its bag filled, so the checks on it do not depend on what the
    // assets hold.
    Skin skin;
    skin.name = "minerTest";
    skin.bagAttachments = {"bag1", "bag2", "bag3"};
    EXPECT_EQ(SkinData::GetAttachment(skin, "bag", 0), "bag1");
    EXPECT_EQ(SkinData::GetAttachment(skin, "bag", 1), "bag2");
    // The level is clamped at both ends. With three pictures, level 7 takes index 2 and level -1
    // takes index 0.
    EXPECT_EQ(SkinData::GetAttachment(skin, "bag", 7), "bag3") << "the top picture past the last level";
    EXPECT_EQ(SkinData::GetAttachment(skin, "bag", -1), "bag1");
    // There are two kinds of nothing. An empty string means a known slot that this skin does not
    // dress; nullopt means a slot or a unit that skins do not cover at all. Callers can tell them
    // apart.
    EXPECT_EQ(SkinData::GetAttachment(skin, "weapon", 2), "") << "a slot the skin leaves alone";
    EXPECT_EQ(SkinData::GetAttachment(skin, "torso", 2), std::nullopt) << "no skin slot of that name";

    // Nothing in this test has called Load, so the lookup by name has to bring the catalogue in
    // itself. Levels count from 0, which makes level 2 the third sword.
    EXPECT_EQ(SkinData::GetAttachment(SkinableUnit::RURIDUZUZE, "ruriduzuzeFrost", "weapon", 2), "frostSword3");
    EXPECT_EQ(SkinData::GetAttachment(SkinableUnit::RURIDUZUZE, "noSuchSkin", "weapon", 2), "")
        << "an unknown name reads as the default look";
    EXPECT_EQ(SkinData::GetAttachment(SkinableUnit::GIANT, "giantFrost", "weapon", 2), std::nullopt)
        << "a unit without skins";
}

// ---- owning and wearing

TEST_F(SkinDataTest, BuyingTakesThePriceOnceAndWearingNeedsOwning)
{
    GiveGems(1000);
    const Skin& frost = SkinData::GetSkinFromName(SkinData::GetSkins(UnitType::RURIDUZUZE), "ruriduzuzeFrost");
    // Copied out because `frost` refers into the catalogue and the price is needed again after
    // Restart.
    const int price = frost.cost;
    ASSERT_GT(price, 0);
    EXPECT_FALSE(SkinData::SetSkin(UnitType::RURIDUZUZE, "ruriduzuzeFrost", true)) << "not owned yet";
    EXPECT_TRUE(SkinData::IsPurchased(UnitType::RURIDUZUZE, "ruriduzuzeDefault")) << "free skins are owned";

    // The second argument marks a gift; with false the price is taken.
    EXPECT_TRUE(SkinData::Purchase(frost, false));
    EXPECT_EQ(ShopData::GetGems(), 1000 - frost.cost);
    EXPECT_EQ(ShopData::gemsToDisplay, static_cast<float>(ShopData::gems)) << "the counters follow at once";
    EXPECT_TRUE(SkinData::Purchase(frost, false)) << "buying an owned skin succeeds";
    EXPECT_EQ(ShopData::GetGems(), 1000 - frost.cost) << "and costs nothing";
    EXPECT_EQ(SkinData::GetCurrentSkin(UnitType::RURIDUZUZE).name, "ruriduzuzeDefault") << "bought, not worn";
    EXPECT_TRUE(SkinData::SetSkin(UnitType::RURIDUZUZE, "ruriduzuzeFrost", true));
    // Compares addresses: the worn skin is the catalogue's own object, not a copy of it.
    EXPECT_EQ(&SkinData::GetCurrentSkin(UnitType::RURIDUZUZE), &frost);
    // The searched text stops before the number, so a new price in the assets does not break this
    // check.
    EXPECT_NE(AnalyticsLog().find("\"Purchase Skin\" {\"skin\":\"ruriduzuzeFrost\",\"cost\":"), std::string::npos);
    EXPECT_NE(AnalyticsLog().find("\"Equip Skin\" {\"skin\":\"ruriduzuzeFrost\"}"), std::string::npos);

    Restart(); // the catalogue is read again: `frost` is gone
    // The test never calls Save, so Purchase and SetSkin must have written the record themselves.
    EXPECT_EQ(SkinData::GetCurrentSkin(UnitType::RURIDUZUZE).name, "ruriduzuzeFrost") << "saved at once";
    EXPECT_EQ(ShopData::GetGems(), 1000 - price);
}

TEST_F(SkinDataTest, WithoutTheGemsNothingIsBoughtButAGiftCostsNothing)
{
    GiveGems(10);
    const Skin& royal = SkinData::GetSkinFromName(SkinData::GetSkins(UnitType::MINER), "minerRoyal");
    EXPECT_FALSE(SkinData::Purchase(royal, false));
    EXPECT_FALSE(SkinData::IsPurchased(&royal));
    EXPECT_EQ(ShopData::GetGems(), 10);
    // Being a gift waives the price but not the lookup: a name that matches no skin is refused.
    EXPECT_FALSE(SkinData::Purchase(UnitType::MINER, "noSuchSkin", true)) << "nothing to give";

    EXPECT_TRUE(SkinData::Purchase(royal, true)) << "a chest's skin";
    EXPECT_EQ(ShopData::GetGems(), 10);
    Restart();
    EXPECT_TRUE(SkinData::IsPurchased(UnitType::MINER, "minerRoyal")) << "owned and saved, never worn";
    // The gift is owned after the restart, yet the miner still wears the default, so giving a skin
    // does not put it on.
    EXPECT_EQ(SkinData::GetCurrentSkin(UnitType::MINER).name, "minerDefault");
}

TEST_F(SkinDataTest, TheRecordSavesLoadsAndSavesAgainByteForByte)
{
    GiveGems(5000);
    SkinData::Purchase(UnitType::ARCHER, "archerFrost", false);
    SkinData::Purchase(UnitType::ARCHER, "archerFlame", false);
    SkinData::Purchase(UnitType::ZAVAZEZO, "zavazezoShadow", false);
    SkinData::SetSkin(UnitType::ARCHER, "archerFlame", true);
    // The text as written by the purchases and the choice above, kept to compare with the text
    // after a full trip through Load and Save.
    const std::string first = store.GetString(SkinData::SAVE_KEY);
    Restart();
    // Nothing changed since the load, so this must write the same bytes; entries that were
    // reordered or dropped while reading would show here.
    SkinData::Save();
    EXPECT_EQ(store.GetString(SkinData::SAVE_KEY), first);
    // Purchases are listed in the order they were made. Sorted by name, archerFlame would come
    // before archerFrost.
    EXPECT_NE(first.find("\"purchasedSkins\":{\"ARCHER\":[\"archerFrost\",\"archerFlame\"]"), std::string::npos)
        << first;
}

TEST_F(SkinDataTest, StrangeStoredNamesAreDroppedOrReadAsTheDefaultLook)
{
    // Each entry is wrong in its own way: a worn name that no skin has, a unit kind that does not
    // exist, a number in place of a name, and a number inside a list. Only the bad entry itself is
    // lost, so archerFrost stays owned although a 7 follows it.
    store.SetString(SkinData::SAVE_KEY,
                    R"({"currentSkins": {"RURIDUZUZE": "ruriduzuzeRetired", "DRAGON": "dragonGold", "MINER": 4},
                        "purchasedSkins": {"ARCHER": ["archerFrost", 7], "DRAGON": ["dragonGold"]}})");
    SkinData::Load();
    EXPECT_EQ(&SkinData::GetCurrentSkin(UnitType::RURIDUZUZE), &SkinData::None())
        << "a worn name the catalogue has no more";
    EXPECT_TRUE(SkinData::IsPurchased(UnitType::ARCHER, "archerFrost"));
    // Unlike the unknown name above, which is worn as None, a value that is not text counts as no
    // choice at all, and the miner gets the default skin of its kind.
    EXPECT_EQ(SkinData::GetCurrentSkin(UnitType::MINER).name, "minerDefault") << "a name that is no text";
    EXPECT_TRUE(log.Has("currentSkins.DRAGON")) << "a unit kind that does not exist is named";
    // The log gives the place down to the index: archerFrost is entry 0 and the 7 is entry 1.
    EXPECT_TRUE(log.Has("purchasedSkins.ARCHER[1]"));
    SkinData::Save();
    // Entries under an unknown kind are not carried into the next save. A purchased name under a
    // known kind is treated differently and kept, as the broken skin file test shows.
    EXPECT_EQ(store.GetString(SkinData::SAVE_KEY).find("DRAGON"), std::string::npos);
}

TEST_F(SkinDataTest, ADamagedRecordIsKeptAsideRatherThanOverwritten)
{
    // The text breaks off after the first name, so it does not parse. Nothing is taken from the
    // readable part either: archerFrost is not owned below.
    store.SetString(SkinData::SAVE_KEY, "{\"purchasedSkins\": {\"ARCHER\": [\"archerFrost\"");
    EXPECT_FALSE(SkinData::Load());
    EXPECT_TRUE(log.Has("skinData")) << "the message names the record";
    EXPECT_FALSE(SkinData::IsPurchased(UnitType::ARCHER, "archerFrost"));
    // This is the first write after the failed load and would destroy the only copy of the old
    // text. By then that text has to stand under a second key that ends in the UTC time set in
    // SetUp, 12:00:00 written as T120000Z.
    SkinData::SetSkin(UnitType::MINER, "minerDefault", false);
    EXPECT_EQ(store.GetString("skinData.damaged-20240301T120000Z"), "{\"purchasedSkins\": {\"ARCHER\": [\"archerFrost\"");
    EXPECT_NE(store.GetString(SkinData::SAVE_KEY).find("minerDefault"), std::string::npos);
}

// ---- the sash

TEST_F(SkinDataTest, TheSashShowsOnlyWhenAllFiveKindsWearOneFamilyOtherThanTheDefault)
{
    // Enough for the ten purchases below, two for each kind.
    GiveGems(100000);
    EXPECT_EQ(SkinData::GetSashFamily(), "") << "all five in the default look";
    for (const UnitType kind : SHOP_KINDS)
    {
        // The last branch takes whatever is left, which is right only while the list holds these
        // five kinds.
        const std::string name = std::string(kind == UnitType::MINER        ? "miner"
                                             : kind == UnitType::RURIDUZUZE ? "ruriduzuze"
                                             : kind == UnitType::ARCHER     ? "archer"
                                             : kind == UnitType::ZOVUVAZI   ? "zovuvazi"
                                                                            : "zavazezo");
        ASSERT_TRUE(SkinData::Purchase(kind, name + "Frost", false)) << name;
        // Owned in advance because SetSkin refuses a skin that was not bought; the check of a
        // mixed set needs one of these.
        ASSERT_TRUE(SkinData::Purchase(kind, name + "Shadow", false)) << name;
        SkinData::SetSkin(kind, name + "Frost", false);
    }
    EXPECT_EQ(SkinData::GetSashFamily(), "frost");
    SkinData::SetSkin(UnitType::ZAVAZEZO, "zavazezoShadow", true);
    EXPECT_EQ(SkinData::GetSashFamily(), "") << "four of one family and a fifth of another";
    // Puts the set back together first, so the miner's default look is the only thing that breaks
    // it in the last check.
    SkinData::SetSkin(UnitType::ZAVAZEZO, "zavazezoFrost", true);
    SkinData::SetSkin(UnitType::MINER, "minerDefault", true);
    EXPECT_EQ(SkinData::GetSashFamily(), "");
}

TEST_F(SkinDataTest, TheSkinShopSortsAUnitsSkinsByPriceInTheCatalogueItself)
{
    // Sorts the list inside the catalogue, so GetSkins returns the new order afterwards.
    SkinData::SortByCost(SkinableUnit::ZOVUVAZI);
    const SkinData::SkinList& sorted = *SkinData::GetSkins(UnitType::ZOVUVAZI);
    for (std::size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LE(sorted[i - 1]->cost, sorted[i]->cost);
    EXPECT_EQ(sorted.front()->cost, 0);
    // Pointers handed out before the sort still name the same skins.
    const Skin& worn = SkinData::GetCurrentSkin(UnitType::ZOVUVAZI);
    // The list holds pointers, so sorting moves those and leaves the skins where they are. If it
    // held skins by value, `worn` would name whichever skin landed in that place.
    SkinData::SortByCost(SkinableUnit::ZOVUVAZI);
    EXPECT_EQ(worn.name, "zovuvaziDefault");
}

TEST_F(SkinDataTest, ABrokenSkinFileIsLeftOutByNameAndWhatIsOwnedOfItIsKept)
{
    ScratchFolder data("skin-data");
    std::filesystem::create_directories(data.Path() / "Skins");
    // The temporary stream is closed at the end of the statement, so each file is complete on disk
    // before Load reads it.
    auto write = [&](const std::string& path, std::string_view text) { std::ofstream(data.Path() / path) << text; };
    // The `skins` list is empty and the files below carry no name field, yet two skins are found:
    // they come from the Skins folder, and each takes its name from its file.
    write("SkinData.json", R"({"skeletonData": "Humanoid", "skins": []})");
    write("Skins/minerDefault.json", R"({"unit": "MINER", "cost": 0, "title": "Miner"})");
    write("Skins/minerFrost.json", R"({"unit": "MINER", "cost": 150, "title": "Frost Miner",
                                       "weaponAttachments": ["frostPickaxe1"]})");
    // Two different faults: this file parses but has a price below zero, while minerGold breaks
    // off before the title's value.
    write("Skins/minerShadow.json", R"({"unit": "MINER", "cost": -5, "title": "Shadow Miner"})");
    write("Skins/minerGold.json", R"({"unit": "MINER", "cost": 200, "title": )");
    // Replaces the folder from SetUp. It works because nothing has been loaded yet.
    engine::Assets::SetDataFolder(data.Path().string());
    store.SetString(SkinData::SAVE_KEY, R"({"currentSkins": {"MINER": "minerShadow"},
                                            "purchasedSkins": {"MINER": ["minerShadow", "minerFrost"]}})");

    // False only reports that something was broken; the two good files are in the catalogue all
    // the same.
    EXPECT_FALSE(SkinData::Load()) << "a catalogue with a broken file is not clean";
    std::set<std::string> names;
    for (const Skin* skin : *SkinData::GetSkins(UnitType::MINER))
        names.insert(skin->name);
    EXPECT_EQ(names, (std::set<std::string>{"minerDefault", "minerFrost"}));
    EXPECT_TRUE(log.Has("minerShadow.json")) << "the broken file is named";
    EXPECT_TRUE(log.Has("cost"));
    EXPECT_TRUE(log.Has("minerGold.json"));
    EXPECT_EQ(&SkinData::GetCurrentSkin(UnitType::MINER), &SkinData::None()) << "worn as the bare look";

    // The purchase of the broken skin survives a save, so mending the file gives it back.
    SkinData::Purchase(UnitType::MINER, "minerFrost", true);
    // The stored record already lists minerFrost, so the gift may change nothing. The explicit
    // Save makes sure the record is rewritten before it is searched.
    SkinData::Save();
    EXPECT_NE(store.GetString(SkinData::SAVE_KEY).find("minerShadow"), std::string::npos);
}
