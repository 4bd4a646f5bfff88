// The tournament's maps: the level kinds a file names, a map's own opponent, the death match's gold
// gifts on the spawn-group clock, and every shipped map and personality against each other.

#include "tournament/TournamentLevel.h"

#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/LevelBattleFixture.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "platform/data/Assets.h"
#include "platform/data/Templates.h"
#include "platform/ui/UiLayout.h"
#include "tournament/TournamentData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Stands in for the battle's screens and records what the level asks of them. Hiding a message
// clears only isShowing and leaves its key in tips, so a test can still count and order the
// messages after they have gone.
class TipScreens final : public BattleScreens
{
public:
    void ShowTutorialMessage(std::string_view key) override
    {
        tips.emplace_back(key);
        isShowing = true;
    }
    void HideTutorialMessage() override { isShowing = false; }

    std::vector<std::string> tips;
    bool isShowing = false;
};

class TournamentLevelTest : public LevelBattleTest
{
protected:
    void SetUp() override
    {
        screensToInstall = &screens;
        LevelBattleTest::SetUp();
        engine::Assets::SetOverlayFolder(std::string(TORVANE_FIXTURES_DIR) + "/tournament/maps");
        TournamentData::ResetToProgramStart();
    }
    void TearDown() override
    {
        // The pending opponent is static and outlives the test. Left set, it would take the place
        // of a map's own opponent in the next battle built, as
        // APendingOpponentComesBeforeTheMapsOwn shows.
        GameUI::personalityToLoad.reset();
        TournamentData::ResetToProgramStart();
        engine::Assets::SetOverlayFolder("");
        LevelBattleTest::TearDown();
    }

    TipScreens screens;
};
} // namespace

TEST_F(TournamentLevelTest, ALevelFileNamesItsKindAndAWrongKindIsRefusedNamingTheField)
{
    struct Case
    {
        const char* file;
        const char* error; // empty: loads
    };
    // BadGift stands here twice because a single load has to report two separate problems: the
    // unknown personality and the time of the first gift. Each pass looks for one of them.
    for (const Case& c :
         {Case{"Tournament/Meadow", ""}, Case{"Tournament/Deathmatch", ""},
          Case{"Tournament/BadKind", "field 'levelKind': 'TournamentLevle' is not a level kind"},
          Case{"Tournament/BadGift", "field 'personality': 'NOBODY' is not a personality type"},
          Case{"Tournament/BadGift", "goldGifts[0].time"}, Case{"Level1", ""}})
    {
        SCOPED_TRACE(c.file);
        std::vector<std::string> errors;
        Level* level = Level::Load(c.file, &errors);
        if (*c.error == '\0')
        {
            ASSERT_NE(level, nullptr);
            EXPECT_TRUE(errors.empty());
            engine::GameObject::Destroy(&level->Object());
            continue;
        }
        EXPECT_EQ(level, nullptr);
        // The expected text may be part of any of the reported errors, not just the first, so the
        // whole list is searched. The first error is printed only to help when nothing matches.
        bool isNamed = false;
        for (const std::string& e : errors)
            isNamed = isNamed || e.find(c.error) != std::string::npos;
        EXPECT_TRUE(isNamed) << (errors.empty() ? "no error" : errors.front());
    }
    Level* meadow = Level::Load("Tournament/Meadow");
    Level* deathmatch = Level::Load("Tournament/Deathmatch");
    Level* campaign = Level::Load("Level1");
    EXPECT_NE(dynamic_cast<TournamentLevel*>(meadow), nullptr);
    EXPECT_NE(dynamic_cast<SuperDeathMatchLevel*>(deathmatch), nullptr);
    EXPECT_EQ(dynamic_cast<TournamentLevel*>(campaign), nullptr);
    EXPECT_EQ(campaign->GetGameType(), Level::GAME_TYPE::CAMPAIGN);
    EXPECT_EQ(deathmatch->GetGameType(), Level::GAME_TYPE::TOURNAMENT);
    ASSERT_NE(meadow->Clone(), nullptr);
    // The clone is a temporary that lives only to the end of this expression, so its kind is
    // tested inside it and no pointer to it is kept. A copy sliced down to the base level would
    // fail the cast.
    EXPECT_NE(dynamic_cast<SuperDeathMatchLevel*>(deathmatch->Clone().get()), nullptr)
        << "a copy keeps its kind";
}

TEST_F(TournamentLevelTest, AMapFightsItsOwnOpponentOnlyWhenNoneIsPending)
{
    Build("Tournament/OwnOpponent");
    ASSERT_NE(CurrentLevel().personality, nullptr);
    EXPECT_EQ(CurrentLevel().personality->type, Personality::Type::NERD);
    const auto nerd = TournamentData::GetPersonality(Personality::Type::NERD);
    // The expected gold is worked out from the loaded personality, not written as a number, so
    // retuning that opponent's starting gold does not break the test.
    EXPECT_EQ(Enemy().gold, GameUI::STARTING_GOLD + nerd->startingGold);
}

TEST_F(TournamentLevelTest, APendingOpponentComesBeforeTheMapsOwn)
{
    // Set before Build, which is where the choice between the pending opponent and the map's own
    // is made. The map is the same one that yields NERD when nothing is pending.
    GameUI::personalityToLoad = TournamentData::GetPersonality(Personality::Type::GRANDMA);
    Build("Tournament/OwnOpponent");
    ASSERT_NE(CurrentLevel().personality, nullptr);
    EXPECT_EQ(CurrentLevel().personality->type, Personality::Type::GRANDMA);
}

TEST_F(TournamentLevelTest, GoldGiftsComeOnTheSpawnClockOnceEachWithTheLastMessageUpFiveSeconds)
{
    Build("Tournament/Gifts");
    // Only unpaused play moves the gift clock, so the second before StartPlay and the paused
    // second count for nothing. After that the clock reads about 0.05, 3.05, 7.55, 8.55 and 13.55
    // at the successive checks. The last message goes up at 3 and is due to go at 8, between the
    // third and fourth of these.
    auto& level = dynamic_cast<SuperDeathMatchLevel&>(CurrentLevel());
    RunSeconds(1.f);
    EXPECT_EQ(Friendly().gold, 100) << "the clock waits for the battle to start";
    StartPlay();
    level.pauseSpawnGroups = true;
    RunSeconds(1.f);
    EXPECT_EQ(Friendly().gold, 100) << "paused spawn groups hold the gifts";
    level.pauseSpawnGroups = false;
    RunSeconds(0.05f);
    EXPECT_EQ(Friendly().gold, 150) << "a gift at 0 s comes in the first frame after 0";
    EXPECT_EQ(Enemy().gold, 170);
    EXPECT_EQ(screens.tips, std::vector<std::string>{"gift_first"});

    // Gold is compared with a snapshot from here on, so the 500 and 400 are the sum of the two
    // gifts due at 3 seconds, without the earlier gift at 0.
    const int friendlyBefore = Friendly().gold;
    const int enemyBefore = Enemy().gold;
    RunSeconds(3.f);
    EXPECT_EQ(Friendly().gold - friendlyBefore, 500) << "both gifts due at 3 s, given together";
    EXPECT_EQ(Enemy().gold - enemyBefore, 400);
    EXPECT_EQ(screens.tips.back(), "gift_third") << "the last one's message stays";
    EXPECT_TRUE(screens.isShowing);
    RunSeconds(4.5f);
    EXPECT_TRUE(screens.isShowing) << "five seconds from the last gift";
    RunSeconds(1.f);
    EXPECT_FALSE(screens.isShowing);
    RunSeconds(5.f);
    EXPECT_EQ(screens.tips.size(), 3u) << "each gift once";
}

TEST_F(TournamentLevelTest, EveryMapSetsUpAgainstEveryOpponentWithItsStatue)
{
    TournamentData::LoadTemplates();
    ASSERT_GE(TournamentData::data.levels.size(), 5u);
    // Taken out first: every battle below starts from a fresh process state.
    std::vector<std::string> maps;
    for (const TournamentData::LevelData& map : TournamentData::data.levels)
        maps.push_back(map.levelName);
    // Holding shared pointers keeps each personality alive when TearDown resets the tournament
    // data inside the loop below. References into TournamentData::data would not outlast the first
    // pass.
    std::vector<std::shared_ptr<const Personality>> opponents;
    for (const auto& [type, personality] : TournamentData::data.personalities)
        if (!Personality::IsFiller(type) && type != Personality::Type::PLAYER)
            opponents.push_back(personality);
    EXPECT_GE(opponents.size(), 8u);
    for (const std::string& map : maps)
        for (const auto& opponent : opponents)
        {
            SCOPED_TRACE(map + " " + std::string(Personality::TypeName(opponent->type)));
            GameUI::personalityToLoad = opponent;
            GameUI::levelToLoad = "Tournament/" + map;
            ASSERT_TRUE(gameUI->SetUp());
            ASSERT_NE(gameUI->enemyStatue, nullptr);
            // rfind with position 0 is a starts-with test. Together with the next check it demands
            // a name that begins with "Statue" and goes on, so the plain default statue does not
            // pass.
            EXPECT_EQ(gameUI->enemyStatue->Object().Name().rfind("Statue", 0), 0u);
            EXPECT_NE(gameUI->enemyStatue->Object().Name(), "Statue") << "the opponent's own statue";
            StartPlay();
            RunSeconds(0.1f);
            EXPECT_GT(Enemy().population, 0);
            // The fixture is taken down and set up again by hand between battles. Ending on SetUp
            // matters: the framework calls TearDown once more after the test, also when an ASSERT
            // leaves the loop early, and needs a fixture that is set up.
            TearDown();
            SetUp();
        }
}

TEST_F(TournamentLevelTest, EveryPictureTheLadderAndTheSpeechBoxNeedLoads)
{
    engine::RegisterUiBehaviours();
    TournamentData::LoadTemplates();
    std::vector<std::string> paths;
    // Fillers need only the small profile picture, while real opponents also need the full figure.
    // PLAYER is left out here, and the profiles of all avatars are added by the loop that follows.
    for (const auto& [type, personality] : TournamentData::data.personalities)
        if (type != Personality::Type::PLAYER)
        {
            paths.push_back("Tournament/Profiles/" + Personality::PictureName(type));
            if (!Personality::IsFiller(type))
                paths.push_back("Tournament/Characters/" + Personality::PictureName(type) + "Full");
        }
    for (const TournamentData::AvatarData& avatar : TournamentData::data.avatars)
        paths.push_back("Tournament/Profiles/" + avatar.name);
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        engine::GameObject* picture = engine::Templates::Load(path);
        ASSERT_NE(picture, nullptr);
        engine::GameObject::Destroy(picture);
    }
}
