/*
 * Keeps one knockout tournament of five rounds. It loads the authored maps, avatars and
 * personalities once, draws a ladder, and keeps the player's progress as one JSON record in the
 * preference store. The shared static state turns on `tier`, which indexes the ladder, the round
 * titles and the round maps alike and counts down towards 0 as rounds are won. Methods that change
 * progress end in Save, and Load repairs or redraws what it can't read. After a finish the next
 * start waits on the device's running clock, with the UTC date as fallback.
 */
#include "tournament/TournamentData.h"

#include "battle/GameUI.h"
#include "campaign/CampaignData.h"
#include "economy/AchievementsData.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/JsonReader.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/services/Analytics.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <optional>

// The ladder is drawn once per tournament: five maps, then the opponents. The player's four
// opponents come from the named pool by tier (BOTTOM, MID, MID, TOP from the first round to the
// finals). The other places of the later rounds are filled from a queue that starts with one BOTTOM,
// two MID and one TOP named personality and goes on with the shuffled fillers, so the other finalist
// is a TOP personality too and the first round's remaining places go to fillers.

TournamentData::Asset TournamentData::data;

namespace
{
using Type = Personality::Type;
using Tier = Personality::Tier;
using Template = std::shared_ptr<const Personality>;

constexpr int FINAL_TIER = 1;
// Indexed by `tier`, so the first round is 4 and the finals are 1. The texts are also the keys
// given to Localise: changing one changes the lookup.
constexpr std::array<std::string_view, 5> ROUND_TITLES = {"Finished", "Finals", "Semi Finals",
                                                          "Quater Finals", "First Round"};
// Parallel to AVATAR_NAMES: GetAvatarType finds a name's position there and returns the entry at
// the same position here, so both lists must keep the same order.
constexpr std::array<TournamentData::AvatarType, 6> AVATAR_TYPES = {
    TournamentData::AvatarType::MINER,    TournamentData::AvatarType::RURIDUZUZE,
    TournamentData::AvatarType::DUDIDARI, TournamentData::AvatarType::ZOVUVAZI,
    TournamentData::AvatarType::ZAVAZEZO, TournamentData::AvatarType::GIANT};

// Asked before each use of the preferences. Without a store the tournament runs on its in-memory
// state: Save does nothing and Load leaves the progress as it is.
bool HasStore()
{
    return engine::PreferenceStore::instance != nullptr;
}

// Without a localization instance the key itself is the text, so callers still get something
// readable.
std::string Localise(std::string_view key)
{
    return engine::Localization::instance ? engine::Localization::instance->Get(key) : std::string(key);
}

// Inserts each element at a uniform random place of the growing list: every order equally likely.
template <class T> std::vector<T> Shuffled(const std::vector<T>& items)
{
    std::vector<T> result;
    result.reserve(items.size());
    for (const T& item : items)
    {
        // The upper bound is exclusive, so the + 1 allows a place after the last element: with two
        // items in `result` the draw is 0, 1 or 2.
        const int at = engine::Random::Game().Range(0, static_cast<int>(result.size()) + 1);
        result.insert(result.begin() + at, item);
    }
    return result;
}

// The first template of `tier` in list order, taken out of `list`; null when none is there.
Template TakeOfTier(std::vector<Template>& list, Tier tier)
{
    // The first match is a random pick as long as the caller has shuffled `list`, as
    // GenerateTournament does with the named pool.
    const auto it =
        std::find_if(list.begin(), list.end(), [tier](const Template& p) { return p->tier == tier; });
    if (it == list.end())
        return nullptr;
    // Copied before the erase, which invalidates `it` and drops the list's own reference.
    Template found = *it;
    list.erase(it);
    return found;
}

// Reads a time kept as decimal text, and accepts a JSON number too, dropping its fraction. Text
// must be a number from the first character to the last: "120" gives 120, while "120s" or a value
// beyond 64 bits gives nothing.
std::optional<std::int64_t> ParseInt64(const engine::Json& value)
{
    if (value.IsNumber())
        return static_cast<std::int64_t>(value.AsDouble());
    if (!value.IsString())
        return std::nullopt;
    const std::string& text = value.AsString();
    std::int64_t result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return result;
}

// The player's opponent in one ladder list: the other entry of the pair that holds the player.
std::optional<Type> OpponentIn(const std::vector<Type>& list)
{
    // Matches are the neighbours (0,1), (2,3) and so on. In {A, B, PLAYER, C} the pair at i = 2
    // holds the player and C is returned. A list of one entrant has no pair and gives nothing.
    for (std::size_t i = 0; i + 1 < list.size(); i += 2)
    {
        if (list[i] == Type::PLAYER)
            return list[i + 1];
        if (list[i + 1] == Type::PLAYER)
            return list[i];
    }
    return std::nullopt;
}

// The ladder's expected shape: lists of 1, 2, 4, 8 and 16 entrants with the player in every one, and
// an opponent with a record in each of the player's four matches (else a round could never be played).
bool IsWellFormedLadder(const std::vector<std::vector<Type>>& tree,
                        const std::map<Type, std::shared_ptr<const Personality>>& personalities)
{
    // The number of lists is checked first, because `tier` is later used as an index into them.
    if (tree.size() != static_cast<std::size_t>(TournamentData::NUM_ROUNDS))
        return false;
    for (std::size_t i = 0; i < tree.size(); ++i)
        if (tree[i].size() != (std::size_t{1} << i) ||
            std::find(tree[i].begin(), tree[i].end(), Type::PLAYER) == tree[i].end())
            return false;
    // Starts at 1 because list 0 holds the winner alone and has no match to check.
    for (std::size_t i = 1; i < tree.size(); ++i)
    {
        const std::optional<Type> opponent = OpponentIn(tree[i]);
        if (!opponent || !personalities.contains(*opponent))
            return false;
    }
    return true;
}
} // namespace

// ---- the authored asset

bool TournamentData::ReadAsset(const engine::Json& document, std::string_view fileName, Asset& result,
                               std::vector<std::string>& errors)
{
    // Faults are gathered over the whole document before anything is decided, so one run reports
    // them all. The values go to a local asset, and `result` changes only when there was no fault.
    engine::JsonReader reader(document, fileName);
    Asset asset;
    for (engine::JsonReader& entry : reader.RequireArray("avatars"))
    {
        AvatarData avatarData;
        avatarData.crownsRequired = entry.RequireInt("crownsRequired");
        avatarData.name = entry.RequireString("name");
        avatarData.description = entry.String("description", "");
        if (avatarData.crownsRequired < 0)
            entry.AddError("crownsRequired", "expected a number of crowns >= 0");
        // The name is what links an avatar to its type in GetAvatarType and to its achievement in
        // FinishTournament, so a name outside the list would match neither.
        if (std::find(AVATAR_NAMES.begin(), AVATAR_NAMES.end(), avatarData.name) == AVATAR_NAMES.end())
            entry.AddError("name", fmt::format("'{}' is not an avatar (expected Miner, Ruriduzuze, Dudidari, "
                                               "Zovuvazi, Zavazezo or Giant)",
                                               avatarData.name));
        asset.avatars.push_back(std::move(avatarData));
    }
    for (engine::JsonReader& entry : reader.RequireArray("levels"))
    {
        LevelData level;
        level.levelTitle = entry.String("levelTitle", "");
        level.levelName = entry.RequireString("levelName");
        level.upgradePoints = entry.Int("upgradePoints", 0);
        level.levelDescription = entry.String("levelDescription", "");
        // The same folder and name that StartRound hands to the battle. The path's form is checked
        // before the file is looked for, so a malformed name gets the message about its form.
        const std::string path = fmt::format("Levels/Tournament/{}", level.levelName);
        std::string reason;
        if (!level.levelName.empty() && !engine::Assets::IsValidPath(path, &reason))
            entry.AddError("levelName", fmt::format("'{}' is not a map name: {}", level.levelName, reason));
        else if (!level.levelName.empty() && !engine::Assets::Exists(path + ".json"))
            entry.AddError("levelName", fmt::format("there is no map file {}.json", path));
        if (level.upgradePoints < 0 || level.upgradePoints > CampaignData::MAX_UPGRADE_POINTS)
            entry.AddError("upgradePoints",
                           fmt::format("expected 0 to {} points", CampaignData::MAX_UPGRADE_POINTS));
        asset.levels.push_back(std::move(level));
    }
    // GenerateTournament gives each round a different map, which takes at least this many.
    if (asset.levels.size() < static_cast<std::size_t>(NUM_ROUNDS))
        reader.AddError("levels", fmt::format("expected at least {} maps, one for each round and the final "
                                              "crown, got {}",
                                              NUM_ROUNDS, asset.levels.size()));
    // Unknown members are logged but do not fail the asset, and they are reported even when errors
    // follow.
    reader.WarnUnknownKeys();
    for (const std::string& warning : reader.GetWarnings())
        engine::LogWarning(warning);
    if (reader.HasErrors())
    {
        errors.insert(errors.end(), reader.GetErrors().begin(), reader.GetErrors().end());
        return false;
    }
    // Moves the two lists one by one and leaves `result.personalities` alone, since those come
    // from their own folder.
    result.avatars = std::move(asset.avatars);
    result.levels = std::move(asset.levels);
    return true;
}

// Reads the authored data on the first call; later calls return at once, so methods that need the
// data can call this freely. A fault in one file costs that part only: a bad personality is left
// out and the others are still kept.
bool TournamentData::LoadTemplates()
{
    if (isLoaded)
        return true;
    bool isClean = true;
    std::vector<std::string> errors;
    engine::JsonResult asset = engine::Assets::LoadJson("TournamentData");
    if (!asset.IsOk())
        errors.push_back(asset.error);
    else
        ReadAsset(asset.value, "TournamentData.json", data, errors);

    const engine::AssetFolder folder = engine::Assets::LoadFolder("Personalities");
    errors.insert(errors.end(), folder.errors.begin(), folder.errors.end());
    for (const engine::AssetDocument& document : folder.documents)
    {
        // Keyed by the type inside the record, not by the file name. If two files carry the same
        // type, the one read later replaces the earlier.
        Personality personality;
        if (Personality::ReadFromJson(document.value, document.path, personality, errors))
            data.personalities[personality.type] =
                std::make_shared<const Personality>(std::move(personality));
    }
    for (const std::string& error : errors)
        engine::LogError(error);
    if (!errors.empty())
    {
        isClean = false;
        engine::LogError("The tournament's data is incomplete (see above): the broken parts are left out");
    }
    // Set after errors too, so broken files are read and logged once and not at each call. From
    // then on the method returns true.
    isLoaded = true;
    return isClean;
}

// ---- the record

std::string TournamentData::RecordText()
{
    engine::Json record = engine::Json::Object();
    record.Set("tier", tier);
    record.Set("crownsNormal", crownsNormal);
    record.Set("crownsHard", crownsHard);
    record.Set("crownsInsane", crownsInsane);
    record.Set("avatar", avatar);
    record.Set("difficulty", difficulty);
    record.Set("shouldShowWinLoss", shouldShowWinLoss);
    record.Set("hasStarted", hasStarted);
    // Times are written as decimal text, which ParseInt64 reads back digit for digit. As JSON
    // numbers they would be read through a double.
    record.Set("lastTournamentFinishTime", std::to_string(lastTournamentFinishTime));
    engine::Json ladder = engine::Json::Array();
    for (const std::vector<Type>& list : tournamentTree)
    {
        engine::Json names = engine::Json::Array();
        // Entrants are stored by name, so a saved ladder does not depend on the enum's numeric
        // values.
        for (Type type : list)
            names.Push(Personality::TypeName(type));
        ladder.Push(std::move(names));
    }
    record.Set("tournamentLadder", std::move(ladder));
    engine::Json levels = engine::Json::Array();
    for (const std::string& level : roundLevels)
        levels.Push(level);
    record.Set("roundLevels", std::move(levels));
    record.Set("lastTournamentFinishUptime", std::to_string(lastTournamentFinishUptime));
    record.Set("lastTournamentFinishBootId", lastTournamentFinishBootId);
    return engine::ToText(record, false);
}

// Writes the whole record each time, so a change to several fields needs one call after the last
// of them.
void TournamentData::Save()
{
    if (!HasStore())
        return;
    engine::Prefs().SetString(RECORD_KEY, RecordText());
    engine::Prefs().Flush();
}

// Restores the saved progress field by field. A missing key leaves its field as it is, and a bad
// value is logged without spoiling the others. Returns false when anything had to be reported; an
// empty record is simply a first start and returns true with a fresh ladder.
bool TournamentData::Load()
{
    LoadTemplates();
    if (!HasStore())
        return true;
    const std::string text = engine::Prefs().GetString(RECORD_KEY, "");
    if (text.empty())
    {
        GenerateTournament();
        return true;
    }
    std::vector<std::string> problems;
    engine::JsonResult parsed = engine::ParseJson(text, RECORD_KEY);
    if (!parsed.IsOk() || !parsed.value.IsObject())
    {
        engine::LogWarning(fmt::format("The tournament record is damaged ({}); a new ladder is drawn",
                                     parsed.IsOk() ? "not an object" : parsed.error));
        GenerateTournament();
        return false;
    }
    const engine::Json& record = parsed.value;
    // Reads a whole number and forces it into low..high. With the limits -1 to 5, a stored 7.9 is
    // cut to 7, reported, and kept as 5.
    auto readInt = [&](std::string_view key, int& field, int low, int high)
    {
        const engine::Json* value = record.Find(key);
        if (!value)
            return;
        // A NaN would pass both range comparisons below and reach the cast to int, where the
        // result is undefined, so it is turned away here.
        if (!value->IsNumber() || !std::isfinite(value->AsDouble()))
        {
            problems.push_back(fmt::format("'{}' is not a number", key));
            return;
        }
        const double number = std::trunc(value->AsDouble());
        if (number < low || number > high)
            problems.push_back(fmt::format("'{}' is {} (expected {} to {})", key, number, low, high));
        field = static_cast<int>(std::clamp(number, static_cast<double>(low), static_cast<double>(high)));
    };
    auto readBool = [&](std::string_view key, bool& field)
    {
        if (const engine::Json* value = record.Find(key))
        {
            if (value->IsBool())
                field = value->AsBool();
            else
                problems.push_back(fmt::format("'{}' is not a boolean", key));
        }
    };
    // The range is wider than the ladder's indexes: -1 is the floor of ProgressToNextRound and
    // NUM_ROUNDS is the value that ResetToProgramStart sets.
    readInt("tier", tier, -1, NUM_ROUNDS);
    readInt("crownsNormal", crownsNormal, 0, 1'000'000);
    readInt("crownsHard", crownsHard, 0, 1'000'000);
    readInt("crownsInsane", crownsInsane, 0, 1'000'000);
    readInt("difficulty", difficulty, 0, 2);
    if (const engine::Json* value = record.Find("avatar"); value && value->IsString())
        avatar = value->AsString();
    readBool("hasStarted", hasStarted);
    readBool("shouldShowWinLoss", shouldShowWinLoss);
    if (const engine::Json* value = record.Find("lastTournamentFinishTime"))
    {
        if (const std::optional<std::int64_t> time = ParseInt64(*value))
            lastTournamentFinishTime = *time;
        else
            problems.push_back("'lastTournamentFinishTime' is not a decimal time");
    }
    // A missing or unreadable uptime is not counted as a problem, since SecondsSinceFinish can
    // fall back on the UTC time.
    if (const engine::Json* value = record.Find("lastTournamentFinishUptime"))
        if (const std::optional<std::int64_t> uptime = ParseInt64(*value))
            lastTournamentFinishUptime = *uptime;
    if (const engine::Json* value = record.Find("lastTournamentFinishBootId"); value && value->IsString())
        lastTournamentFinishBootId = value->AsString();

    // The ladder is accepted together with its maps: if `roundLevels` is missing or is not an
    // array, both are drawn again.
    bool areRoundLevelsLoaded = false;
    if (const engine::Json* levels = record.Find("roundLevels"); levels && levels->IsArray())
    {
        roundLevels.clear();
        // The number of names is not checked, because GetRoundLevel draws a map for a round that
        // has none.
        for (const engine::Json& level : levels->Items())
            if (level.IsString())
                roundLevels.push_back(level.AsString());
        areRoundLevelsLoaded = true;
    }
    const engine::Json* ladder = record.Find("tournamentLadder");
    bool isLadderUsable = false;
    if (ladder && ladder->IsArray())
    {
        tournamentTree.clear();
        for (const engine::Json& list : ladder->Items())
        {
            if (!list.IsArray())
            {
                // One entry that is not a list spoils the whole ladder. Clearing this flag makes
                // the test below fail and leaves the report to the general message.
                areRoundLevelsLoaded = false;
                continue;
            }
            std::vector<Type>& entrants = tournamentTree.emplace_back();
            // An unknown or non-text entrant becomes FILLER and is not skipped, which keeps its
            // neighbours in their pairs.
            for (const engine::Json& entrant : list.Items())
                entrants.push_back(entrant.IsString() ? Personality::TypeFromName(entrant.AsString())
                                                      : Type::FILLER);
        }
        // Needs the personalities loaded at the top of Load, since each of the player's opponents
        // must have a record.
        isLadderUsable = areRoundLevelsLoaded && IsWellFormedLadder(tournamentTree, data.personalities);
        if (areRoundLevelsLoaded && !isLadderUsable)
            problems.push_back("the ladder is not five rounds of 1, 2, 4, 8 and 16 entrants with the player "
                               "meeting a known opponent in each");
    }
    if (!isLadderUsable)
        problems.push_back("the ladder or its maps could not be read: a new ladder is drawn");
    for (const std::string& problem : problems)
        engine::LogWarning(fmt::format("The tournament record: {}", problem));
    // Runs after the other fields are read, because it saves: crowns, avatar and finish times read
    // above go into the new record. `tier` returns to the first round.
    if (!isLadderUsable)
        GenerateTournament();
    return problems.empty();
}

// ---- the ladder

void TournamentData::GenerateTournament()
{
    // Draws maps and opponents, sets `tier` to the first round and saves. It leaves `hasStarted`,
    // the difficulty and the crowns alone, so Load can also use it to replace a broken ladder.
    LoadTemplates();
    tournamentTree.clear();
    tier = FIRST_ROUND_TIER;
    roundLevels.clear();

    std::vector<std::string> names;
    for (const LevelData& level : data.levels)
        names.push_back(level.levelName);
    names = Shuffled(names);
    // With fewer maps than rounds the list is just shorter, and GetRoundLevel fills the gaps when
    // such a round comes up.
    names.resize(std::min<std::size_t>(names.size(), NUM_ROUNDS));
    roundLevels = std::move(names);

    std::vector<Template> named;
    std::vector<Template> fillers;
    // A PLAYER record stays out of both pools, because the player is placed by hand as the root of
    // the ladder.
    for (const auto& [type, personality] : data.personalities)
        if (Personality::IsFiller(type))
            fillers.push_back(personality);
        else if (type != Type::PLAYER)
            named.push_back(personality);
    // TakeOfTier takes the first match, so this shuffle is what makes the choice within a tier
    // random.
    named = Shuffled(named);
    std::deque<Template> queue;
    for (const Template& filler : Shuffled(fillers))
        queue.push_back(filler);
    // Each one is pushed to the front, so the order is reversed: pushing TOP, MID, MID, BOTTOM
    // leaves BOTTOM, MID, MID, TOP ahead of the fillers.
    for (Tier front : {Tier::TOP, Tier::MID, Tier::MID, Tier::BOTTOM})
        if (Template found = TakeOfTier(named, front))
            queue.push_front(std::move(found));

    // Short data (fewer named personalities of a tier, fewer fillers) takes whoever is left, so a
    // ladder is always whole; the log says what was missing.
    bool isShort = false;
    // Takes the front of the queue, then any named personality left, and at last FILLER, which may
    // repeat. Any call marks the ladder as short.
    auto takeAny = [&]() -> Type
    {
        isShort = true;
        if (!queue.empty())
        {
            const Type type = queue.front()->type;
            queue.pop_front();
            return type;
        }
        if (!named.empty())
        {
            const Type type = named.front()->type;
            named.erase(named.begin());
            return type;
        }
        return Type::FILLER;
    };
    // Built from the winner outwards: each entrant of list j - 1 is paired with a newcomer it will
    // have beaten, so the lists double from 1 to 16.
    tournamentTree.push_back({Type::PLAYER});
    for (int j = 1; j < NUM_ROUNDS; ++j)
    {
        // With full data the queue serves the places beside the player's matches: one at j = 2
        // (BOTTOM), three at j = 3 (MID, MID, TOP) and seven at j = 4, all fillers. That is where
        // the counts in the warning below come from.
        const Tier opponentTier = j == 1 ? Tier::TOP : j == 4 ? Tier::BOTTOM : Tier::MID;
        std::vector<Type> list;
        for (Type entrant : tournamentTree[static_cast<std::size_t>(j - 1)])
        {
            Type newcomer = Type::FILLER;
            if (entrant == Type::PLAYER)
            {
                const Template opponent = TakeOfTier(named, opponentTier);
                newcomer = opponent ? opponent->type : takeAny();
            }
            else if (!queue.empty())
            {
                newcomer = queue.front()->type;
                queue.pop_front();
            }
            else
                newcomer = takeAny();
            // A coin toss decides the side within the pair, so the player's place varies. The pair
            // itself stays at 2k and 2k + 1 for entrant k, which OpponentIn relies on.
            if (engine::Random::Game().Value() < 0.5f)
                list.insert(list.end(), {entrant, newcomer});
            else
                list.insert(list.end(), {newcomer, entrant});
        }
        tournamentTree.push_back(std::move(list));
    }
    if (isShort)
        engine::LogWarning("The tournament has too few personalities for a full ladder (2 TOP, 4 MID and "
                           "2 BOTTOM named ones and 7 fillers): some places went to whoever was left");
    Save();
}

void TournamentData::StartTournament(int d)
{
    // The flag and the difficulty are set before the draw because GenerateTournament does the
    // saving.
    hasStarted = true;
    difficulty = std::clamp(d, 0, 2);
    GenerateTournament();
}

// Moves one list nearer to the root: 4 (first round) becomes 3, and a won final goes from 1 to 0.
// It stops at -1, which has no title and no opponent.
void TournamentData::ProgressToNextRound()
{
    tier = std::max(-1, tier - 1);
    Save();
}

// Closes a running tournament: a win earns a crown and its unlocks, and win or loss both start the
// wait and ask for the result display. Clearing `hasStarted` keeps a second call from rewarding
// the same tournament again.
void TournamentData::FinishTournament()
{
    engine::Log("Finish Tournament");
    if (hasStarted)
    {
        if (HasWonTournament())
        {
            engine::Analytics::ReportEvent("Win Tournament");
            using Achievement = AchievementsData::AchievementType;
            struct Crown
            {
                int* crowns;
                Achievement achievement;
                std::string_view event;
            };
            // Ordered by difficulty 0, 1, 2, which is the index used below. The pointers lead to
            // the static counters, so adding through one changes the saved value.
            const std::array<Crown, 3> crownsByDifficulty = {
                Crown{&crownsNormal, Achievement::WIN_NORMAL_CROWN, "Win Normal Crown"},
                Crown{&crownsHard, Achievement::WIN_HARD_CROWN, "Win Hard Crown"},
                Crown{&crownsInsane, Achievement::WIN_INSANE_CROWN, "Win Insane Crown"}};
            const Crown& crown = crownsByDifficulty[static_cast<std::size_t>(std::clamp(difficulty, 0, 2))];
            *crown.crowns += 1;
            AchievementsData::Unlock(crown.achievement);
            engine::Analytics::ReportEvent(crown.event);
            struct AvatarUnlock
            {
                std::string_view name;
                Achievement achievement;
                std::string_view event;
            };
            // Has no entry for Miner and Ruriduzuze: they count towards the full set but bring no
            // achievement of their own.
            constexpr std::array<AvatarUnlock, 4> avatarUnlocks = {
                AvatarUnlock{"Dudidari", Achievement::UNLOCK_DUDIDARI_AVATAR, "Unlock Dudidari Avatar"},
                AvatarUnlock{"Zovuvazi", Achievement::UNLOCK_ZOVUVAZI_AVATAR, "Unlock Zovuvazi Avatar"},
                AvatarUnlock{"Zavazezo", Achievement::UNLOCK_ZAVAZEZO_AVATAR, "Unlock Zavazezo Avatar"},
                AvatarUnlock{"Giant", Achievement::UNLOCK_GIANT_AVATAR, "Unlock Giant Avatar"}};
            bool isEveryAvatarUnlocked = true;
            // Runs after the new crown is added, so that crown can unlock an avatar. It tests the
            // total and not the change, so avatars reached by earlier wins get their calls again.
            for (const AvatarData& avatarData : data.avatars)
            {
                const bool isUnlocked = TotalCrowns() >= avatarData.crownsRequired;
                isEveryAvatarUnlocked = isEveryAvatarUnlocked && isUnlocked;
                for (const AvatarUnlock& unlock : avatarUnlocks)
                    if (isUnlocked && avatarData.name == unlock.name)
                    {
                        AchievementsData::Unlock(unlock.achievement);
                        engine::Analytics::ReportEvent(unlock.event);
                    }
            }
            if (isEveryAvatarUnlocked)
            {
                AchievementsData::Unlock(Achievement::UNLOCK_ALL_AVATARS);
                engine::Analytics::ReportEvent("Unlock All Avatars");
            }
        }
        MarkFinishedNow();
        shouldShowWinLoss = true;
    }
    hasStarted = false;
    Save();
}

// Puts the tournament back in progress on the same ladder and tier; nothing is drawn again.
void TournamentData::ContinueTournament()
{
    hasStarted = true;
    shouldShowWinLoss = false;
    Save();
}

// The order of the tests matters: a result still to be shown comes before a running tournament,
// and the wait counts only when neither applies. Asking can also write the record, because
// SecondsSinceFinish may restart the wait or rebase its clock.
TournamentData::STATE TournamentData::GetTournamentState()
{
    if (shouldShowWinLoss)
        return STATE::WIN_LOSS;
    if (hasStarted)
        return STATE::IN_PROGRESS;
    // In whole seconds this means at least SECONDS_TO_WAIT, the same moment at which SecondsToWait
    // reaches 0.
    if (SecondsSinceFinish() > SECONDS_TO_WAIT - 1)
        return STATE::READY_TO_START;
    return STATE::WAITING;
}

// The opponent `offset` lists away from the current tier: 0 is this round and -1 the next one.
// Null at list 0, beyond the ladder, or when the opponent has no record.
std::shared_ptr<const Personality> TournamentData::GetOpponent(int offset)
{
    const int t = tier + offset;
    if (t < 1 || t >= static_cast<int>(tournamentTree.size()))
        return nullptr;
    const std::optional<Type> opponent = OpponentIn(tournamentTree[static_cast<std::size_t>(t)]);
    return opponent ? GetPersonality(*opponent) : nullptr;
}

std::string TournamentData::GetTournamentRound()
{
    if (tier < 0 || tier >= static_cast<int>(ROUND_TITLES.size()))
        return {};
    return Localise(ROUND_TITLES[static_cast<std::size_t>(tier)]);
}

// Null when the type has no valid record. The shared pointer keeps the personality alive even
// after ResetToProgramStart drops the table.
std::shared_ptr<const Personality> TournamentData::GetPersonality(Personality::Type type)
{
    LoadTemplates();
    const auto it = data.personalities.find(type);
    return it == data.personalities.end() ? nullptr : it->second;
}

// ---- the round

const TournamentData::LevelData* TournamentData::GetRoundLevel()
{
    if (data.levels.empty())
        return nullptr;
    // Maps are matched by name because the record stores names, so reordering the authored list
    // does not change a saved tournament. The returned pointer leads into `data.levels` and lasts
    // until that list is replaced.
    if (tier >= 0 && tier < static_cast<int>(roundLevels.size()))
        for (const LevelData& level : data.levels)
            if (level.levelName == roundLevels[static_cast<std::size_t>(tier)])
                return &level;
    // The stored map is gone (or there was none for this tier): draw one and keep it, so the ladder's
    // panel and the battle agree and a replayed round is fought on the same field.
    const int index = engine::Random::Game().Range(0, static_cast<int>(data.levels.size()));
    const LevelData& drawn = data.levels[static_cast<std::size_t>(index)];
    // Outside the five tiers there is no place to keep the draw, so another call there may return
    // a different map.
    if (tier >= 0 && tier < NUM_ROUNDS)
    {
        // Grows just far enough: with two names stored and tier 4 the list becomes five long, and
        // places 2 and 3 stay empty until their rounds are drawn.
        if (roundLevels.size() <= static_cast<std::size_t>(tier))
            roundLevels.resize(static_cast<std::size_t>(tier) + 1);
        roundLevels[static_cast<std::size_t>(tier)] = drawn.levelName;
        Save();
    }
    return &drawn;
}

// Prepares the current round's battle and returns where to go next, or an empty string when there
// is no opponent or no map. The battle receives its map, personality and campaign state through
// the statics of GameUI and CampaignData.
std::string TournamentData::StartRound()
{
    const std::shared_ptr<const Personality> opponent = GetOpponent(0);
    if (!opponent)
        return {};
    Load();
    const LevelData* map = GetRoundLevel();
    if (!map)
    {
        engine::LogError("The tournament has no maps: the round cannot be played");
        return {};
    }
    GameUI::levelToLoad = fmt::format("Tournament/{}", map->levelName);
    if (HasStore())
    {
        // The slot is chosen first, so that the reset state and the values below are saved under
        // the tournament's slot and not over the player's campaign.
        CampaignData::SetSaveSlot(CampaignData::TOURNAMENT_SAVE_SLOT);
        CampaignData::Reset();
        CampaignData::upgradePoints = map->upgradePoints;
        // One past the last campaign index: with 12 levels this is 12, which belongs to no
        // campaign map.
        CampaignData::level = static_cast<int>(CampaignData::levels.size());
        CampaignData::difficulty = difficulty;
        CampaignData::Save();
    }
    GameUI::personalityToLoad = opponent;
    engine::Log(fmt::format("Tournament round on {} against {}", map->levelName,
                            Personality::TypeName(opponent->type)));
    // A map with upgrade points goes through the armory first so that they can be spent; the
    // others go straight to the battle.
    return map->upgradePoints > 0 ? "Armory" : "Game";
}

// ---- the wait

std::int64_t TournamentData::UnixTimeNow()
{
    return engine::Time::UtcNowSeconds();
}

// Measures the wait with two clocks. Within one boot the uptime counts, which a changed date can't
// affect; after a restart the UTC time is used. It may update and save the finish marks on the
// way.
std::int64_t TournamentData::SecondsSinceFinish()
{
    const std::string_view bootId = engine::Time::DeviceBootId();
    const std::int64_t uptime = engine::Time::DeviceUptimeSeconds();
    // The same boot as the finish: the running clock counts, whatever the date has been set to.
    if (!bootId.empty() && bootId == lastTournamentFinishBootId && uptime >= lastTournamentFinishUptime)
        return uptime - lastTournamentFinishUptime;
    const std::int64_t elapsed = UnixTimeNow() - lastTournamentFinishTime;
    if (elapsed < 0)
    {
        // The date is before the finish: it was set back. The wait starts again from now, so it is
        // never longer than three hours however far back the clock went.
        engine::LogWarning("The device clock is before the last tournament's end: the wait starts again");
        MarkFinishedNow();
        Save();
        return 0;
    }
    // A restart since (or a record from before the running clock was kept): only the UTC clock knows
    // what passed. From now on the running clock takes over.
    if (!bootId.empty() && lastTournamentFinishTime != 0 && elapsed < SECONDS_TO_WAIT)
    {
        // Sets the finish on this boot's clock so that the uptime branch continues the count. With
        // 3600 s passed and an uptime of 500 the mark is -3100, and at uptime 600 the method
        // returns 3700. A negative mark is normal here.
        lastTournamentFinishUptime = uptime - elapsed;
        lastTournamentFinishBootId = bootId;
        Save();
    }
    return elapsed;
}

std::int64_t TournamentData::SecondsToWait()
{
    // Clamped at 0 because the time since the finish goes on growing after the wait is over.
    return std::clamp<std::int64_t>(SECONDS_TO_WAIT - SecondsSinceFinish(), 0, SECONDS_TO_WAIT);
}

void TournamentData::SkipWaiting()
{
    // Both clocks are moved back by the full wait, so either branch of SecondsSinceFinish finds it
    // over. With a wait of 10800 and an uptime of 500 the mark is -10300, which gives 10800 at
    // once.
    MarkFinishedNow();
    lastTournamentFinishTime -= SECONDS_TO_WAIT;
    lastTournamentFinishUptime -= SECONDS_TO_WAIT;
    Save();
}

// Sets the three marks together, since an uptime means something only beside the boot id it was
// read under. It does not save; the callers do that after their own changes.
void TournamentData::MarkFinishedNow()
{
    lastTournamentFinishTime = UnixTimeNow();
    lastTournamentFinishUptime = engine::Time::DeviceUptimeSeconds();
    lastTournamentFinishBootId = engine::Time::DeviceBootId();
}

// ---- crowns and avatars

const TournamentData::AvatarData* TournamentData::GetAvatarData(std::string_view a)
{
    LoadTemplates();
    for (const AvatarData& avatarData : data.avatars)
        if (avatarData.name == a)
            return &avatarData;
    return nullptr;
}

// Reaching the required number is enough: with crownsRequired 3, the third crown unlocks it.
// Unknown names count as locked.
bool TournamentData::IsAvatarUnlocked(std::string_view a)
{
    const AvatarData* avatarData = GetAvatarData(a);
    return avatarData && avatarData->crownsRequired <= TotalCrowns();
}

void TournamentData::SetAvatar(std::string_view a)
{
    // An unknown name leaves the current avatar and the record untouched.
    if (!GetAvatarData(a))
    {
        engine::LogWarning(fmt::format("Avatar set failed: there is no avatar '{}'", a));
        return;
    }
    avatar = a;
    engine::Analytics::ReportEvent(fmt::format("Avatar {} Select", a));
    Save();
}

TournamentData::AvatarType TournamentData::GetAvatarType()
{
    for (std::size_t i = 0; i < AVATAR_NAMES.size(); ++i)
        if (avatar == AVATAR_NAMES[i])
            return AVATAR_TYPES[i];
    return AvatarType::NONE;
}

// Returns the in-memory state to its starting values without saving, so the stored record stays
// and the next Load reads it again.
void TournamentData::ResetToProgramStart()
{
    crownsNormal = crownsHard = crownsInsane = 0;
    avatar = "Miner";
    // One past the last ladder index, so there is no round title and no opponent until a ladder is
    // drawn or loaded.
    tier = NUM_ROUNDS;
    hasStarted = false;
    lastTournamentFinishTime = 0;
    lastTournamentFinishUptime = 0;
    lastTournamentFinishBootId.clear();
    shouldShowWinLoss = false;
    difficulty = 0;
    tournamentTree.clear();
    roundLevels.clear();
    // Cleared together with `data`, so the next LoadTemplates reads the files again. With the flag
    // left set, the tables would stay empty.
    isLoaded = false;
    data = Asset{};
}
