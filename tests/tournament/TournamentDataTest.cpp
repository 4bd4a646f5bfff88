// The tournament's record: the ladder it draws, the rounds, losses and continues, crowns and avatars,
// the three-hour wait on the real-time clock (set forward and back), the round's set-up, and the
// stored record with its damaged forms. Runs on the game's own data and an in-memory store.

#include "tournament/TournamentData.h"

#include "ServicesTestSupport.h"
#include "battle/GameUI.h"
#include "campaign/CampaignData.h"
#include "economy/AchievementsData.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/PreferenceStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using test_support::LogCapture;
using test_support::ScopedEnv;
using test_support::ScratchFolder;
using Type = Personality::Type;
using Tier = Personality::Tier;
using STATE = TournamentData::STATE;

namespace
{
constexpr std::int64_t NOW = 1'700'000'000; // a UTC time to pin the clock at
// Seconds in one hour, used as a factor: 3 * HOURS is the full wait of 10800 s. The 64-bit type
// keeps products such as a year in hours within range.
constexpr std::int64_t HOURS = 3600;

// Gives each test the game's real data with an empty store, a clock that stands still and a fixed
// random seed, so results do not depend on the machine or on earlier tests.
class TournamentDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        store.Open(":memory:");
        // The store is reached through a static pointer, so it has to be set before a test first
        // loads or saves the record.
        engine::PreferenceStore::instance = &store;
        // The tournament, achievement and campaign states are static and would otherwise carry
        // over from the test before.
        TournamentData::ResetToProgramStart();
        AchievementsData::ResetToProgramStart();
        CampaignData::ResetToProgramStart();
        // The pinned time does not advance by itself, so finish times and waits can be compared to
        // the exact second.
        engine::Time::SetUtcNowOverride(NOW);
        // Fixes the ladder that Load draws from an empty store, so a failure can be repeated.
        engine::Random::Game().Seed(7);
    }
    void TearDown() override
    {
        engine::Time::Reset();
        GameUI::personalityToLoad.reset();
        // StartRound changes the level to load, so the value is put back for tests that run later
        // in the same process.
        GameUI::levelToLoad = "Level1";
        TournamentData::ResetToProgramStart();
        AchievementsData::ResetToProgramStart();
        CampaignData::ResetToProgramStart();
        // Cleared while the store still exists, since the member is destroyed only after TearDown
        // and the static pointer must not outlast it.
        engine::PreferenceStore::instance = nullptr;
        engine::Assets::SetDataFolder("");
    }

    // Dereferences the lookup without a check, so it may only be asked about types that have a
    // record.
    static Tier TierOf(Type type) { return TournamentData::GetPersonality(type)->tier; }
    // The saved text as it stands in the store, for comparing what was written and not what is
    // held in memory.
    std::string Stored() const { return store.GetString(TournamentData::RECORD_KEY); }
    /// Stores `record` (a JSON object text) and loads it as a fresh process would.
    bool LoadRecord(const std::string& record)
    {
        store.SetString(TournamentData::RECORD_KEY, record);
        // Without this reset, a value left in memory could pass for one read from the record, and
        // a field that Load skipped would go unnoticed.
        TournamentData::ResetToProgramStart();
        return TournamentData::Load();
    }

    ScratchFolder dataHome;
    // Uses the scratch folder's path, so that member must stay declared before this one: members
    // are initialised in the order of declaration.
    ScopedEnv dataHomeEnv{"TORVANE_DATA_HOME", dataHome.Path().c_str()};
    LogCapture log;
    engine::PreferenceStore store;
};
} // namespace

// ---- the ladder

TEST_F(TournamentDataTest, AFreshInstallDrawsAndSavesALadderAndIsReadyToStart)
{
    // Having no record is not damage: Load reports success and draws a ladder by itself.
    EXPECT_TRUE(TournamentData::Load());
    EXPECT_FALSE(Stored().empty()) << "the new ladder is saved at once";
    // List 0 holds the winner and list 4 the sixteen entrants. The tier is the index of the list
    // now being played, so it starts at 4 and falls as rounds are won.
    ASSERT_EQ(TournamentData::tournamentTree.size(), 5u);
    EXPECT_EQ(TournamentData::tier, 4);
    EXPECT_FALSE(TournamentData::hasStarted);
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::READY_TO_START);
    EXPECT_EQ(TournamentData::roundLevels.size(), 5u);
}

TEST_F(TournamentDataTest, EveryLadderMeetsTheTiersInOrderAndPlacesEveryoneOnce)
{
    TournamentData::Load();
    for (std::uint64_t seed = 1; seed <= 30; ++seed)
    {
        SCOPED_TRACE(seed);
        // Seeded before each draw, so a seed named in a failure gives the same ladder again on its
        // own.
        engine::Random::Game().Seed(seed);
        TournamentData::GenerateTournament();
        const auto& tree = TournamentData::tournamentTree;
        ASSERT_EQ(tree.size(), 5u);
        EXPECT_EQ(tree[0], std::vector<Type>{Type::PLAYER});
        for (std::size_t j = 1; j < tree.size(); ++j)
        {
            // List j has two to the power j places: 2, 4, 8 and 16 for lists 1 to 4.
            ASSERT_EQ(tree[j].size(), std::size_t{1} << j);
            // the winner of pair k of list j is entry k of list j - 1
            for (std::size_t k = 0; k < tree[j - 1].size(); ++k)
                EXPECT_TRUE(tree[j][2 * k] == tree[j - 1][k] || tree[j][2 * k + 1] == tree[j - 1][k]);
        }
        const std::set<Type> entrants(tree[4].begin(), tree[4].end());
        // The set drops duplicates, so sixteen members from sixteen places means that nobody is
        // entered twice.
        EXPECT_EQ(entrants.size(), 16u) << "sixteen different entrants";
        EXPECT_EQ(std::count_if(tree[4].begin(), tree[4].end(), Personality::IsFiller), 7);

        // The table starts at tier 1, hence the index t - 1 below. Play runs through it backwards:
        // the first round, tier 4, meets a BOTTOM opponent and the final, tier 1, a TOP one.
        const Tier expected[] = {Tier::TOP, Tier::MID, Tier::MID, Tier::BOTTOM}; // tiers 1 to 4
        for (int t = 1; t <= 4; ++t)
        {
            // Setting the tier is enough to move to another round, as the opponent is looked up
            // from the tier and the ladder on each call.
            TournamentData::tier = t;
            const auto opponent = TournamentData::GetOpponent(0);
            ASSERT_NE(opponent, nullptr);
            EXPECT_EQ(opponent->tier, expected[t - 1]) << "tier " << t;
        }
        // The draw may put the player on either side of the final, so the other finalist is
        // whichever of the two is not the player.
        const Type otherFinalist = tree[1][0] == Type::PLAYER ? tree[1][1] : tree[1][0];
        EXPECT_EQ(TierOf(otherFinalist), Tier::TOP);
        const std::set<std::string> maps(TournamentData::roundLevels.begin(),
                                         TournamentData::roundLevels.end());
        EXPECT_EQ(maps.size(), 5u) << "five different maps";
    }
}

TEST_F(TournamentDataTest, WinningFourRoundsEarnsACrownOfTheDifficultyAndTheAvatarsItUnlocks)
{
    TournamentData::Load();
    TournamentData::crownsNormal = 1; // one crown already: Ruriduzuze (1) is open, Dudidari needs 2
    // The argument is the difficulty, and it decides which crown is won: 1 gives a hard crown, as
    // the checks below show.
    TournamentData::StartTournament(1);
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::IN_PROGRESS);
    EXPECT_EQ(TournamentData::tier, 4);
    // Four wins take the tier from 4 to 0, and tier 0 means that the tournament is won.
    for (int round = 0; round < 4; ++round)
    {
        EXPECT_NE(TournamentData::GetOpponent(0), nullptr);
        TournamentData::ProgressToNextRound();
    }
    EXPECT_TRUE(TournamentData::HasWonTournament());
    EXPECT_EQ(TournamentData::GetOpponent(0), nullptr) << "no round after the finals";
    // The argument counts rounds back from the current one: 0 asks for the opponent to come, 1 for
    // the one before.
    EXPECT_NE(TournamentData::GetOpponent(1), nullptr) << "the finalist just beaten";
    // An empty scene name says that there is no round to start.
    EXPECT_TRUE(TournamentData::StartRound().empty());

    TournamentData::FinishTournament();
    EXPECT_EQ(TournamentData::crownsHard, 1);
    // The normal crown set above and the new hard one make two, which is enough for Dudidari but
    // not for Zovuvazi.
    EXPECT_EQ(TournamentData::TotalCrowns(), 2);
    EXPECT_TRUE(AchievementsData::IsUnlocked(AchievementsData::AchievementType::WIN_HARD_CROWN));
    EXPECT_TRUE(AchievementsData::IsUnlocked(AchievementsData::AchievementType::UNLOCK_DUDIDARI_AVATAR));
    EXPECT_FALSE(AchievementsData::IsUnlocked(AchievementsData::AchievementType::UNLOCK_ZOVUVAZI_AVATAR));
    EXPECT_FALSE(AchievementsData::IsUnlocked(AchievementsData::AchievementType::UNLOCK_ALL_AVATARS));
    // The end screen has precedence over the wait: the wait has begun, but the state shows it only
    // once the flag is cleared.
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::WIN_LOSS);
    EXPECT_EQ(TournamentData::lastTournamentFinishTime, NOW);

    TournamentData::shouldShowWinLoss = false; // the win screen dismissed
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::WAITING);
    // The tier stands at 0 after the four wins; the first call takes it to -1 and the second must
    // leave it there.
    TournamentData::ProgressToNextRound();
    TournamentData::ProgressToNextRound();
    EXPECT_EQ(TournamentData::tier, -1) << "never below -1";
}

TEST_F(TournamentDataTest, ALostSemiFinalIsReplayedAgainstTheSameOpponentOnTheSameMap)
{
    TournamentData::Load();
    TournamentData::StartTournament(0);
    TournamentData::ProgressToNextRound();
    TournamentData::ProgressToNextRound();
    // Two wins bring the tier from 4 to 2, where four entrants are left.
    ASSERT_EQ(TournamentData::tier, 2);
    // Opponent and map are noted before the loss, so the continued round can be held against them.
    const auto opponent = TournamentData::GetOpponent(0);
    const std::string map = TournamentData::GetRoundLevel()->levelName;

    // Finishing with the tier above 0 counts as a loss: the end screen shows, but no crown is
    // given.
    TournamentData::FinishTournament(); // the loss
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::WIN_LOSS);
    EXPECT_EQ(TournamentData::TotalCrowns(), 0);
    TournamentData::ContinueTournament();
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::IN_PROGRESS);
    EXPECT_EQ(TournamentData::tier, 2);
    // Compares pointers, so it must be the same record and not merely an equal one.
    EXPECT_EQ(TournamentData::GetOpponent(0), opponent);
    EXPECT_EQ(TournamentData::GetRoundLevel()->levelName, map);

    // Giving up instead: the end screen goes and the wait begins.
    TournamentData::FinishTournament();
    TournamentData::shouldShowWinLoss = false;
    TournamentData::Save();
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::WAITING);
}

TEST_F(TournamentDataTest, FinishingWhenNoTournamentRunsOnlyClearsTheFlag)
{
    TournamentData::Load();
    // Tier 0 would count as a win if a tournament were running. As none was started, there must be
    // no crown and no wait.
    TournamentData::tier = 0;
    TournamentData::FinishTournament();
    EXPECT_EQ(TournamentData::TotalCrowns(), 0);
    // Zero stands for no finish, so the state goes straight to ready instead of waiting.
    EXPECT_EQ(TournamentData::lastTournamentFinishTime, 0);
    EXPECT_FALSE(TournamentData::shouldShowWinLoss);
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::READY_TO_START);
}

TEST_F(TournamentDataTest, ARoundSetsUpTheTournamentSlotTheMapAndTheOpponent)
{
    TournamentData::Load();
    TournamentData::StartTournament(2);
    for (int round = 0; round < 4; ++round)
    {
        // Read before the round starts, to have something to hold the scene and the level name
        // against.
        const TournamentData::LevelData* map = TournamentData::GetRoundLevel();
        ASSERT_NE(map, nullptr);
        const std::string scene = TournamentData::StartRound();
        // A map with points to spend leads to the Armory first; one without goes straight into the
        // battle.
        EXPECT_EQ(scene, map->upgradePoints > 0 ? "Armory" : "Game") << "points are spent first";
        EXPECT_EQ(GameUI::levelToLoad, "Tournament/" + map->levelName);
        EXPECT_EQ(GameUI::personalityToLoad, TournamentData::GetOpponent(0));
        EXPECT_TRUE(CampaignData::IsInTournamentMode());
        // The points come from the round's map, not from what the player earned in the campaign.
        EXPECT_EQ(CampaignData::upgradePoints, map->upgradePoints);
        EXPECT_EQ(CampaignData::level, 12) << "every kind unlocked";
        EXPECT_EQ(CampaignData::difficulty, 2);
        EXPECT_EQ(CampaignData::GetDifficultyModifier(), CampaignData::GetData().insaneTournamentModifiers);
        // Starting the round also writes the campaign state to the store, under a key of its own.
        EXPECT_TRUE(store.HasKey("campaign10"));
        // Each pass takes the next tier, so all four rounds are set up with their own map and
        // opponent.
        TournamentData::ProgressToNextRound();
    }
}

// ---- the wait

TEST_F(TournamentDataTest, TheWaitRunsThreeHoursAndCostsAGemPerWholeMinuteToSkip)
{
    TournamentData::Load();
    struct Case
    {
        std::int64_t secondsAgo;
        STATE state;
        std::int64_t toWait;
        int gems;
    };
    // The price is the rest in whole minutes, rounded down: 10800 s cost 180 gems and 119 s cost
    // 1. With 1 s left the skip is free, though the state is still waiting; at exactly 10800 s the
    // wait is over.
    for (const Case& c : {Case{0, STATE::WAITING, 10800, 180}, Case{10800 - 119, STATE::WAITING, 119, 1},
                          Case{10799, STATE::WAITING, 1, 0}, Case{10800, STATE::READY_TO_START, 0, 0},
                          Case{5 * HOURS, STATE::READY_TO_START, 0, 0}})
    {
        SCOPED_TRACE(c.secondsAgo);
        TournamentData::lastTournamentFinishTime = NOW - c.secondsAgo;
        EXPECT_EQ(TournamentData::GetTournamentState(), c.state);
        EXPECT_EQ(TournamentData::SecondsToWait(), c.toWait);
        EXPECT_EQ(TournamentData::GemCostToSkip(), c.gems);
    }
    // A minute after the finish most of the wait is still to come, so being ready afterwards is
    // the work of the skip.
    TournamentData::lastTournamentFinishTime = NOW - 60;
    TournamentData::SkipWaiting();
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::READY_TO_START);
}

TEST_F(TournamentDataTest, SettingTheDateForwardDoesNotShortenTheWaitWhileTheDeviceRuns)
{
    TournamentData::Load();
    // The device clock counts seconds from the start of the device, and the text names that start.
    // Two readings can be compared only if the names are equal.
    engine::Time::SetDeviceClockOverride(50'000, "boot-a");
    // Set by hand in place of a full start, because finishing records a finish time only for a
    // tournament that is running.
    TournamentData::hasStarted = true;
    TournamentData::FinishTournament();
    TournamentData::shouldShowWinLoss = false;

    // Ten minutes later the player moves the date on by a day.
    engine::Time::SetDeviceClockOverride(50'600, "boot-a");
    engine::Time::SetUtcNowOverride(NOW + 24 * HOURS);
    // By the date a whole day has gone by and the wait would be over. The running clock shows 600
    // s, and within one start of the device it is the one that counts.
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::WAITING);
    EXPECT_EQ(TournamentData::SecondsToWait(), 10800 - 600);

    // Setting it back before the finish does not lengthen it either.
    engine::Time::SetUtcNowOverride(NOW - 30 * 24 * HOURS);
    engine::Time::SetDeviceClockOverride(51'200, "boot-a");
    // The running clock is at 51200, which is 1200 s after the finish at 50000, so 9600 s remain.
    EXPECT_EQ(TournamentData::SecondsToWait(), 10800 - 1200);

    // Three hours on the running clock: ready, whatever the date says.
    engine::Time::SetDeviceClockOverride(50'000 + 10'800, "boot-a");
    // The running clock has moved exactly 10800 s since the finish, while the date still lies 30
    // days before it.
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::READY_TO_START);
}

TEST_F(TournamentDataTest, AClockSetBackBeforeTheFinishRestartsTheWaitButNeverLocksTheMode)
{
    TournamentData::Load();
    TournamentData::hasStarted = true;
    TournamentData::FinishTournament(); // at NOW, on the UTC clock alone (no running clock known)
    TournamentData::shouldShowWinLoss = false;

    // A year back: the wait starts again from the new date and is at most three hours.
    const std::int64_t back = NOW - 365 * 24 * HOURS;
    engine::Time::SetUtcNowOverride(back);
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::WAITING);
    // Taken literally, the finish now lies a year ahead. Asking for the state or the wait at this
    // date moves the finish to the new date, so the full three hours are left and no more.
    EXPECT_EQ(TournamentData::SecondsToWait(), 10800);
    engine::Time::SetUtcNowOverride(back + HOURS);
    // Holds only because the wait was already asked for at the earlier date: that query set the
    // new start, from which one hour has now passed.
    EXPECT_EQ(TournamentData::SecondsToWait(), 10800 - HOURS);
    engine::Time::SetUtcNowOverride(back + 3 * HOURS);
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::READY_TO_START);

    // The restarted wait was saved: a new process agrees.
    const std::string record = Stored();
    engine::Time::SetUtcNowOverride(back + HOURS);
    // The record was saved when the wait restarted, so loading it one hour after that date gives
    // the same two hours left.
    LoadRecord(record);
    EXPECT_EQ(TournamentData::SecondsToWait(), 10800 - HOURS);
}

TEST_F(TournamentDataTest, AfterARestartOfTheDeviceTheDateCountsAndTheRunningClockTakesOver)
{
    TournamentData::Load();
    // The finish is stored with this reading and this start of the device, which no longer fit
    // after the restart below.
    engine::Time::SetDeviceClockOverride(90'000, "boot-a");
    TournamentData::hasStarted = true;
    TournamentData::FinishTournament();
    TournamentData::shouldShowWinLoss = false;

    // The device restarted an hour later (its running clock is young): the date is all there is.
    engine::Time::SetUtcNowOverride(NOW + HOURS);
    engine::Time::SetDeviceClockOverride(120, "boot-b");
    // The readings 90000 and 120 belong to different starts, so their difference means nothing and
    // the date decides: one hour gone, 7200 s left. This call also ties the rest to the new
    // running clock.
    EXPECT_EQ(TournamentData::SecondsToWait(), 10800 - HOURS);
    // From then on the running clock measures: a date moved on does not skip the rest.
    engine::Time::SetUtcNowOverride(NOW + 10 * HOURS);
    engine::Time::SetDeviceClockOverride(120 + 60, "boot-b");
    // The date alone says that ten hours have gone by, but the new running clock moved only from
    // 120 to 180, so 7200 - 60 = 7140 s remain.
    EXPECT_EQ(TournamentData::SecondsToWait(), 10800 - HOURS - 60);
}

// ---- crowns and avatars

TEST_F(TournamentDataTest, AvatarsUnlockByTotalCrownsAndAnUnknownOneIsRefused)
{
    TournamentData::Load();
    ASSERT_EQ(TournamentData::data.avatars.size(), 6u);
    EXPECT_TRUE(TournamentData::IsAvatarUnlocked("Miner")) << "the first avatar is free";
    EXPECT_FALSE(TournamentData::IsAvatarUnlocked("Giant"));
    EXPECT_FALSE(TournamentData::IsAvatarUnlocked("Knight"));
    // Taken from the game's data, so the test keeps working when the number of crowns is changed
    // there.
    const int giantCrowns = TournamentData::GetAvatarData("Giant")->crownsRequired;
    // Together with the hard crown below this makes one crown too few; the insane crown then fills
    // the gap exactly.
    TournamentData::crownsNormal = giantCrowns - 2;
    TournamentData::crownsHard = 1;
    EXPECT_FALSE(TournamentData::IsAvatarUnlocked("Giant"));
    TournamentData::crownsInsane = 1; // crowns of every difficulty add up
    EXPECT_TRUE(TournamentData::IsAvatarUnlocked("Giant"));

    struct Case
    {
        const char* name;
        TournamentData::AvatarType type;
    };
    for (const Case& c : {Case{"Miner", TournamentData::AvatarType::MINER},
                          Case{"Ruriduzuze", TournamentData::AvatarType::RURIDUZUZE},
                          Case{"Dudidari", TournamentData::AvatarType::DUDIDARI},
                          Case{"Zovuvazi", TournamentData::AvatarType::ZOVUVAZI},
                          Case{"Zavazezo", TournamentData::AvatarType::ZAVAZEZO},
                          Case{"Giant", TournamentData::AvatarType::GIANT}})
    {
        TournamentData::SetAvatar(c.name);
        EXPECT_EQ(TournamentData::GetAvatarType(), c.type) << c.name;
    }
    // An unknown name changes nothing, so the avatar stays the one set last in the loop above.
    // Moving the Giant from the end of that list would break the next check.
    TournamentData::SetAvatar("Knight");
    EXPECT_EQ(TournamentData::avatar, "Giant");
    EXPECT_TRUE(log.Mentions("Avatar set failed"));
    // Written straight to the field, since SetAvatar would turn the name down.
    TournamentData::avatar = "giant"; // names match exactly
    EXPECT_EQ(TournamentData::GetAvatarType(), TournamentData::AvatarType::NONE);
}

// ---- the stored record

TEST_F(TournamentDataTest, TheRecordRoundTripsByteForByteInItsFieldOrder)
{
    TournamentData::Load();
    TournamentData::StartTournament(1);
    TournamentData::ProgressToNextRound();
    // Changed directly and not saved by itself; the SetAvatar call that follows writes the whole
    // record, this crown included.
    TournamentData::crownsInsane = 2;
    TournamentData::SetAvatar("Zovuvazi");
    const std::string first = Stored();

    TournamentData::ResetToProgramStart();
    EXPECT_TRUE(TournamentData::Load());
    // Writes the loaded state out again. Equal text then shows that no field was lost, reordered
    // or formatted differently on the way.
    TournamentData::Save();
    EXPECT_EQ(Stored(), first);
    EXPECT_EQ(TournamentData::tier, 3);
    EXPECT_EQ(TournamentData::difficulty, 1);
    EXPECT_EQ(TournamentData::avatar, "Zovuvazi");

    const engine::JsonResult parsed = engine::ParseJson(first, "record");
    ASSERT_TRUE(parsed.IsOk());
    std::vector<std::string> keys;
    // The parser keeps the members in the order of the text, which is what makes this a check of
    // the field order.
    for (const engine::JsonMember& member : parsed.value.Members())
        keys.push_back(member.key);
    const std::vector<std::string> expected = {"tier",
                                               "crownsNormal",
                                               "crownsHard",
                                               "crownsInsane",
                                               "avatar",
                                               "difficulty",
                                               "shouldShowWinLoss",
                                               "hasStarted",
                                               "lastTournamentFinishTime",
                                               "tournamentLadder",
                                               "roundLevels"};
    ASSERT_GE(keys.size(), expected.size());
    // Compares only the first eleven keys, so further fields may follow them, but these must keep
    // their names and places.
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + expected.size()), expected);
    EXPECT_TRUE(parsed.value.Find("lastTournamentFinishTime")->IsString()) << "stored as decimal digits";
    // Entrants are stored by name and not by number, and the ladder begins with its one-place
    // list, the player.
    EXPECT_EQ(parsed.value.Find("tournamentLadder")->Items()[0].Items()[0].AsString(), "PLAYER");
}

TEST_F(TournamentDataTest, ADamagedRecordKeepsWhatCanBeReadAndDrawsANewLadder)
{
    TournamentData::Load();
    TournamentData::StartTournament(0);
    // Kept for the second half, because the cases below overwrite the stored record.
    const std::string good = Stored();
    struct Case
    {
        const char* label;
        std::string record;
        // Says whether the text is a readable object. If so, the fields beside the ladder survive
        // even when the ladder itself is thrown away.
        bool keepsCrowns;
    };
    const std::string crowns = R"("crownsNormal": 3, "avatar": "Dudidari", "hasStarted": true, "tier": 2)";
    for (const Case& c : {
             Case{"not JSON", "{ this is not", false},
             Case{"not an object", "[1, 2, 3]", false},
             Case{"no round levels", "{" + crowns + R"(, "tournamentLadder": [["PLAYER"]]})", true},
             Case{"no ladder", "{" + crowns + R"(, "roundLevels": ["Meadow"]})", true},
             Case{"a ladder of the wrong shape",
                  "{" + crowns +
                      R"(, "roundLevels": ["Meadow"], "tournamentLadder": [["PLAYER"], ["PLAYER", "GOTH"]]})",
                  true},
         })
    {
        SCOPED_TRACE(c.label);
        // False reports the damage, yet the state left behind is complete and playable, as the
        // checks below show.
        EXPECT_FALSE(LoadRecord(c.record));
        ASSERT_EQ(TournamentData::tournamentTree.size(), 5u) << "a whole new ladder";
        // The tier of 2 in the record belonged to the lost ladder, so play goes back to the first
        // round of the new one.
        EXPECT_EQ(TournamentData::tier, 4);
        EXPECT_EQ(TournamentData::roundLevels.size(), 5u);
        EXPECT_NE(TournamentData::GetOpponent(0), nullptr) << "the tournament can go on";
        EXPECT_EQ(TournamentData::crownsNormal, c.keepsCrowns ? 3 : 0);
        EXPECT_EQ(TournamentData::avatar, c.keepsCrowns ? "Dudidari" : "Miner");
        EXPECT_EQ(TournamentData::hasStarted, c.keepsCrowns);
        EXPECT_EQ(Stored().find("this is not"), std::string::npos) << "the new ladder is saved";
    }

    // Out-of-range numbers are clamped and reported, an unreadable time is left as it was, and an
    // unknown entrant (not one the player meets) reads as a filler in a ladder that is kept.
    const auto& entrants = TournamentData::tournamentTree[4];
    // The undamaged record loads cleanly, so the failure reported further down comes from the
    // edits alone.
    ASSERT_TRUE(LoadRecord(good));
    const auto filler = std::find_if(entrants.begin(), entrants.end(), Personality::IsFiller);
    ASSERT_NE(filler, entrants.end());
    // The place is kept as an index because the next load replaces the entrants and this one's
    // name will have changed.
    const std::size_t fillerIndex = static_cast<std::size_t>(filler - entrants.begin());
    std::string text = good;
    // The quotation marks belong to the search text, so a name that is merely part of a longer one
    // is not hit.
    const std::string name = "\"" + std::string(Personality::TypeName(*filler)) + "\"";
    text.replace(text.find(name), name.size(), "\"NOBODY\"");
    engine::JsonResult record = engine::ParseJson(text, "edited");
    ASSERT_TRUE(record.IsOk());
    // Below the smallest count, so it is read as 0; the tier of 99 is likewise cut to its upper
    // limit of 5.
    record.value.Set("crownsHard", -4);
    record.value.Set("tier", 99);
    // The time is stored as text, so the type is right here and only the content cannot be read as
    // a number.
    record.value.Set("lastTournamentFinishTime", "soon");
    // Repaired values also make Load return false, even though this time the ladder is kept.
    EXPECT_FALSE(LoadRecord(engine::ToText(record.value, false)));
    EXPECT_EQ(TournamentData::crownsHard, 0);
    EXPECT_EQ(TournamentData::tier, 5);
    EXPECT_EQ(TournamentData::lastTournamentFinishTime, 0);
    EXPECT_EQ(TournamentData::tournamentTree[4][fillerIndex], Type::FILLER);
    EXPECT_TRUE(TournamentData::hasStarted) << "the ladder itself was kept";
}
