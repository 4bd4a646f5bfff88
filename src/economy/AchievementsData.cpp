/*
 * Keeps the built-in achievement table, the set of unlocked achievements and the queue of unlocks
 * still to be announced, all as class-level state. A type's value name ties these together: it is
 * the key of both maps, the member name in the saved JSON and the file name of the picture. Unlock
 * loads the saved set if needed, marks the achievement, saves, queues it and then calls the
 * installed shower, which takes from the queue. Queries load on demand too, and as long as nothing
 * is stored they look in the store again each time.
 */
#include "economy/AchievementsData.h"

#include "platform/core/Log.h"
#include "platform/data/Json.h"
#include "platform/data/PreferenceStore.h"

#include <fmt/format.h>

#include <algorithm>

// TypeName indexes this array by enum value, so each row must stand at the position of its value:
// PHALANX is 14 and sits at index 14. The strings are also saved keys, so renaming one would make
// an achievement already earned under the old name read as locked.
const std::array<engine::EnumName<AchievementsData::AchievementType>,
                 AchievementsData::ACHIEVEMENT_TYPE_COUNT>
    AchievementsData::ACHIEVEMENT_TYPE_NAMES = {{
        {AchievementType::FINISH_NORMAL, "FINISH_NORMAL"},
        {AchievementType::FINISH_HARD, "FINISH_HARD"},
        {AchievementType::FINISH_INSANE, "FINISH_INSANE"},
        {AchievementType::FIRST_KILL_AS_RURIDUZUZE, "FIRST_KILL_AS_RURIDUZUZE"},
        {AchievementType::FIRST_KILL_AS_ARCHER, "FIRST_KILL_AS_ARCHER"},
        {AchievementType::FIRST_KILL_AS_ZOVUVAZI, "FIRST_KILL_AS_ZOVUVAZI"},
        {AchievementType::FIRST_KILL_AS_ZAVAZEZO, "FIRST_KILL_AS_ZAVAZEZO"},
        {AchievementType::FIRST_KILL_AS_GIANT, "FIRST_KILL_AS_GIANT"},
        {AchievementType::DAMAGE_FROM_BEHIND, "DAMAGE_FROM_BEHIND"},
        {AchievementType::THROW_A_SPEAR, "THROW_A_SPEAR"},
        {AchievementType::SWORD_JUMP, "SWORD_JUMP"},
        {AchievementType::DROP_OFF_GOLD, "DROP_OFF_GOLD"},
        {AchievementType::MAX_POPULATION, "MAX_POPULATION"},
        {AchievementType::EIGHT_MINERS, "EIGHT_MINERS"},
        {AchievementType::PHALANX, "PHALANX"},
        {AchievementType::ARCHER_CLAN, "ARCHER_CLAN"},
        {AchievementType::FULL_MINER, "FULL_MINER"},
        {AchievementType::FULL_DUDIDARI, "FULL_DUDIDARI"},
        {AchievementType::FULL_RURIDUZUZE, "FULL_RURIDUZUZE"},
        {AchievementType::FULL_ZOVUVAZI, "FULL_ZOVUVAZI"},
        {AchievementType::FULL_ZAVAZEZO, "FULL_ZAVAZEZO"},
        {AchievementType::FULL_STATUE, "FULL_STATUE"},
        {AchievementType::FULL_GIANT, "FULL_GIANT"},
        {AchievementType::DONT_NEED_NO_UPGRADES, "DONT_NEED_NO_UPGRADES"},
        {AchievementType::WIN_NORMAL_CROWN, "WIN_NORMAL_CROWN"},
        {AchievementType::WIN_HARD_CROWN, "WIN_HARD_CROWN"},
        {AchievementType::WIN_INSANE_CROWN, "WIN_INSANE_CROWN"},
        {AchievementType::UNLOCK_ALL_AVATARS, "UNLOCK_ALL_AVATARS"},
        {AchievementType::UNLOCK_DUDIDARI_AVATAR, "UNLOCK_DUDIDARI_AVATAR"},
        {AchievementType::UNLOCK_ZOVUVAZI_AVATAR, "UNLOCK_ZOVUVAZI_AVATAR"},
        {AchievementType::UNLOCK_ZAVAZEZO_AVATAR, "UNLOCK_ZAVAZEZO_AVATAR"},
        {AchievementType::UNLOCK_GIANT_AVATAR, "UNLOCK_GIANT_AVATAR"},
        {AchievementType::ENDLESS_DEAD_1_DAY, "ENDLESS_DEAD_1_DAY"},
        {AchievementType::ENDLESS_DEAD_5_DAY, "ENDLESS_DEAD_5_DAY"},
        {AchievementType::ENDLESS_DEAD_10_DAY, "ENDLESS_DEAD_10_DAY"},
        {AchievementType::ENDLESS_DEAD_20_DAY, "ENDLESS_DEAD_20_DAY"},
        {AchievementType::ENDLESS_DEAD_KILL_100, "ENDLESS_DEAD_KILL_100"},
        {AchievementType::ENDLESS_DEAD_KILL_1000, "ENDLESS_DEAD_KILL_1000"},
        {AchievementType::ENDLESS_DEAD_KILL_ZAD_WITH_USER, "ENDLESS_DEAD_KILL_ZAD_WITH_USER"},
        {AchievementType::ENDLESS_DEAD_BARRICADE, "ENDLESS_DEAD_BARRICADE"},
        {AchievementType::ENDLESS_DEAD_DOVIREZ_LIVES, "ENDLESS_DEAD_DOVIREZ_LIVES"},
    }};

namespace
{

using AchievementType = AchievementsData::AchievementType;

// Configuration: the game-services id of each achievement, by type value. These are the ids the
// achievements are registered under with the game services; change them here if they are
// registered again.
constexpr std::string_view GOOGLE_PLAY_IDS[AchievementsData::ACHIEVEMENT_TYPE_COUNT] = {
    "CgkIh8TvoeUXEAIQAB", // FINISH_NORMAL
    "CgkIh8TvoeUXEAIQAC", // FINISH_HARD
    "CgkIh8TvoeUXEAIQAD", // FINISH_INSANE
    "CgkIh8TvoeUXEAIQAE", // FIRST_KILL_AS_RURIDUZUZE
    "CgkIh8TvoeUXEAIQAF", // FIRST_KILL_AS_ARCHER
    "CgkIh8TvoeUXEAIQAG", // FIRST_KILL_AS_ZOVUVAZI
    "CgkIh8TvoeUXEAIQAH", // FIRST_KILL_AS_ZAVAZEZO
    "CgkIh8TvoeUXEAIQAI", // FIRST_KILL_AS_GIANT
    "CgkIh8TvoeUXEAIQAJ", // DAMAGE_FROM_BEHIND
    "CgkIh8TvoeUXEAIQAK", // THROW_A_SPEAR
    "CgkIh8TvoeUXEAIQAL", // SWORD_JUMP
    "CgkIh8TvoeUXEAIQAM", // DROP_OFF_GOLD
    "CgkIh8TvoeUXEAIQAN", // MAX_POPULATION
    "CgkIh8TvoeUXEAIQAO", // EIGHT_MINERS
    "CgkIh8TvoeUXEAIQAP", // PHALANX
    "CgkIh8TvoeUXEAIQAQ", // ARCHER_CLAN
    "CgkIh8TvoeUXEAIQAR", // FULL_MINER
    "CgkIh8TvoeUXEAIQAS", // FULL_DUDIDARI
    "CgkIh8TvoeUXEAIQAT", // FULL_RURIDUZUZE
    "CgkIh8TvoeUXEAIQAU", // FULL_ZOVUVAZI
    "CgkIh8TvoeUXEAIQAV", // FULL_ZAVAZEZO
    "CgkIh8TvoeUXEAIQAW", // FULL_STATUE
    "CgkIh8TvoeUXEAIQAX", // FULL_GIANT
    "CgkIh8TvoeUXEAIQAY", // DONT_NEED_NO_UPGRADES
    "CgkIh8TvoeUXEAIQAZ", // WIN_NORMAL_CROWN
    "CgkIh8TvoeUXEAIQAa", // WIN_HARD_CROWN
    "CgkIh8TvoeUXEAIQAb", // WIN_INSANE_CROWN
    "CgkIh8TvoeUXEAIQAc", // UNLOCK_ALL_AVATARS
    "CgkIh8TvoeUXEAIQAd", // UNLOCK_DUDIDARI_AVATAR
    "CgkIh8TvoeUXEAIQAe", // UNLOCK_ZOVUVAZI_AVATAR
    "CgkIh8TvoeUXEAIQAf", // UNLOCK_ZAVAZEZO_AVATAR
    "CgkIh8TvoeUXEAIQAg", // UNLOCK_GIANT_AVATAR
    "CgkIh8TvoeUXEAIQAh", // ENDLESS_DEAD_1_DAY
    "CgkIh8TvoeUXEAIQAi", // ENDLESS_DEAD_5_DAY
    "CgkIh8TvoeUXEAIQAj", // ENDLESS_DEAD_10_DAY
    "CgkIh8TvoeUXEAIQAk", // ENDLESS_DEAD_20_DAY
    "CgkIh8TvoeUXEAIQAl", // ENDLESS_DEAD_KILL_100
    "CgkIh8TvoeUXEAIQAm", // ENDLESS_DEAD_KILL_1000
    "CgkIh8TvoeUXEAIQAn", // ENDLESS_DEAD_KILL_ZAD_WITH_USER
    "CgkIh8TvoeUXEAIQAo", // ENDLESS_DEAD_BARRICADE
    "CgkIh8TvoeUXEAIQAp", // ENDLESS_DEAD_DOVIREZ_LIVES
};

// Filling the table again overwrites the rows under the same keys, so it stays at 41 entries
// however often this runs. The id is picked by enum value, which means GOOGLE_PLAY_IDS must keep
// the order of the enum.
void Add(AchievementType type, std::string_view title, std::string_view description)
{
    AchievementsData::Achievement row;
    row.type = type;
    row.name = title;
    row.description = description;
    row.googlePlayId = GOOGLE_PLAY_IDS[static_cast<int>(type)];
    AchievementsData::achievements.insert_or_assign(std::string(AchievementsData::TypeName(type)),
                                                    std::move(row));
}

// Damage reports of Load are logged once per distinct stored text: without a record the data stays
// unloaded and every query reads the store again.
std::string lastReportedDamagedText;

// The achievements screen calls Load each time it is built, so without this check one damaged
// record would be warned about on every visit. Only the latest text is remembered: a different
// damaged text is reported, and so is the earlier one if it comes back after that.
void ReportDamage(const std::string& storedText, const std::string& message)
{
    if (storedText == lastReportedDamagedText)
        return;
    lastReportedDamagedText = storedText;
    engine::LogWarning(message);
}

} // namespace

// table ----------------------------------------------------------------------------------------------------

void AchievementsData::InitAchievementDescriptions()
{
    // Each type needs exactly one row here. GetAchievement compares the table's size with the type
    // count and then uses the row it finds without a test, so a forgotten type would both refill
    // the table on every call and leave that lookup with nothing to return. The titles and
    // descriptions are what the screens show when no translation is found.
    Add(AchievementType::FINISH_NORMAL, "Finish on Normal", "Finish the game on normal difficulty");
    Add(AchievementType::FINISH_HARD, "Finish on Hard", "Finish the game on hard difficulty");
    Add(AchievementType::FINISH_INSANE, "Finish on Insane", "Finish the game on insane difficulty");
    Add(AchievementType::FIRST_KILL_AS_RURIDUZUZE, "First Kill As Ruriduzuze",
        "Kill an enemy unit while controlling a Ruriduzuze");
    // The title and the value name differ here. The translation keys, the picture and the saved
    // record all go by FIRST_KILL_AS_ARCHER, so the wording can change without touching stored
    // data.
    Add(AchievementType::FIRST_KILL_AS_ARCHER, "First Kill As Dudidari",
        "Kill an enemy unit while controlling a Dudidari");
    Add(AchievementType::FIRST_KILL_AS_ZOVUVAZI, "First Kill As Zovuvazi",
        "Kill an enemy unit while controlling a Zovuvazi");
    Add(AchievementType::FIRST_KILL_AS_ZAVAZEZO, "First Kill As Zavazezo",
        "Kill an enemy unit while controlling a Zavazezo");
    Add(AchievementType::FIRST_KILL_AS_GIANT, "First Kill As Giant",
        "Kill an enemy unit while controlling a Giant");
    Add(AchievementType::DAMAGE_FROM_BEHIND, "Damage From Behind", "Damage a unit from behind");
    Add(AchievementType::THROW_A_SPEAR, "Throw A Spear", "Throw a spear while controlling the Zovuvazi");
    Add(AchievementType::SWORD_JUMP, "Sword Jump", "Perform a Ruriduzuze jump attack");
    Add(AchievementType::DROP_OFF_GOLD, "Drop Off Gold", "Drop off full bag of gold as the Miner");
    Add(AchievementType::MAX_POPULATION, "Max Population",
        "Build units to reach the max population limit within the game");
    // The 8 is wording only. A row holds no threshold, and Unlock records whatever type it is
    // given, so the code that detects the goal has to agree with this text.
    Add(AchievementType::EIGHT_MINERS, "Full Economy", "Build 8 miners to have a full working economy");
    Add(AchievementType::PHALANX, "Phalanx", "Have 8 Zovuvazis stand together in a formation");
    Add(AchievementType::ARCHER_CLAN, "Archer Clan", "Build 12 archers");
    Add(AchievementType::FULL_MINER, "Max Miner", "Unlock all Miner upgrades");
    Add(AchievementType::FULL_DUDIDARI, "Max Dudidari", "Unlock all Dudidari upgrades");
    Add(AchievementType::FULL_RURIDUZUZE, "Max Ruriduzuze", "Unlock all Ruriduzuze upgrades");
    Add(AchievementType::FULL_ZOVUVAZI, "Max Zovuvazi", "Unlock all Zovuvazi upgrades");
    Add(AchievementType::FULL_ZAVAZEZO, "Max Zavazezo", "Unlock all Zavazezo upgrades");
    Add(AchievementType::FULL_STATUE, "Max Statue", "Unlock all Statue upgrades");
    Add(AchievementType::FULL_GIANT, "Max Giant", "Unlock all Giant upgrades");
    Add(AchievementType::DONT_NEED_NO_UPGRADES, "Don't Need No Upgrades",
        "Finish campaign without spending a single upgrade point");
    Add(AchievementType::WIN_NORMAL_CROWN, "Win Normal Crown", "Win Crown Of Rodazara on Normal Difficulty");
    Add(AchievementType::WIN_HARD_CROWN, "Win Hard Crown", "Win Crown Of Rodazara on Hard Difficulty");
    Add(AchievementType::WIN_INSANE_CROWN, "Win Insane Crown", "Win Crown Of Rodazara on Insane Difficulty");
    Add(AchievementType::UNLOCK_DUDIDARI_AVATAR, "Unlock Dudidari Avatar",
        "Unlock Dudidari avatar within the Crown Of Rodazara.");
    Add(AchievementType::UNLOCK_ZOVUVAZI_AVATAR, "Unlock Zovuvazi Avatar",
        "Unlock Zovuvazi avatar within the Crown Of Rodazara.");
    Add(AchievementType::UNLOCK_ZAVAZEZO_AVATAR, "Unlock Zavazezo Avatar",
        "Unlock Zavazezo avatar within the Crown Of Rodazara.");
    Add(AchievementType::UNLOCK_GIANT_AVATAR, "Unlock Giant Avatar",
        "Unlock Giant avatar within the Crown Of Rodazara.");
    // Its value, 27, comes before those of the four avatars above, yet the order of these calls
    // has no effect: rows are found by name, and the achievements screen walks the enum values.
    Add(AchievementType::UNLOCK_ALL_AVATARS, "Unlock All Avatars", "Unlock All Avatars");
    Add(AchievementType::ENDLESS_DEAD_1_DAY, "Survived 1 Night", "Survived 1 Night");
    Add(AchievementType::ENDLESS_DEAD_5_DAY, "Survived 5 Nights", "Survived 5 Nights");
    Add(AchievementType::ENDLESS_DEAD_10_DAY, "Survived 10 Nights", "Survived 10 Nights");
    Add(AchievementType::ENDLESS_DEAD_20_DAY, "Survived 20 Nights", "Survived 20 Nights");
    Add(AchievementType::ENDLESS_DEAD_KILL_100, "100 Zombies Killed", "100 Zombies Killed");
    Add(AchievementType::ENDLESS_DEAD_KILL_1000, "1000 Zombies Killed", "1000 Zombies Killed");
    Add(AchievementType::ENDLESS_DEAD_BARRICADE, "Barricade", "Construct a barricade in Zaruduz Urizu mode.");
    Add(AchievementType::ENDLESS_DEAD_KILL_ZAD_WITH_USER, "Killing the Zad",
        "While controlling a unit kill the Dead-Zad.");
    Add(AchievementType::ENDLESS_DEAD_DOVIREZ_LIVES, "Dovirez Lives!",
        "Dovirez the Zovuvazi survives 10 nights.");
}

std::string_view AchievementsData::TypeName(AchievementType type)
{
    const int index = static_cast<int>(type);
    // Callers that cast an int, as the achievements screen does in its loop, must stay within 0 to
    // 40. The returned view refers to the static name table, so it can be kept for the whole run.
    TORVANE_ASSERT(index >= 0 && index < ACHIEVEMENT_TYPE_COUNT, "achievement type out of range");
    return ACHIEVEMENT_TYPE_NAMES[index].name;
}

const AchievementsData::Achievement& AchievementsData::GetAchievement(AchievementType type)
{
    // The size serves as the sign that the table has been filled, so callers need no set-up call.
    // It holds either nothing or all 41 rows.
    if (achievements.size() != ACHIEVEMENT_TYPE_COUNT)
        InitAchievementDescriptions();
    return achievements.find(TypeName(type))->second;
}

std::string AchievementsData::GetPicturePath(AchievementType type)
{
    return fmt::format("{}{}", PICTURE_FOLDER, TypeName(type));
}

// save/load ------------------------------------------------------------------------------------------------

bool AchievementsData::Load()
{
    // Comes before the check for a record, so the table is filled even when nothing has been saved
    // yet.
    InitAchievementDescriptions();
    // Having no record counts as success but leaves `isLoaded` false and the set in memory as it
    // is. On a first run, Unlock passes through here, marks its achievement and writes the first
    // record; the next query then finds that record and loads it.
    if (!engine::Prefs().HasKey(SAVE_KEY))
        return true;

    const std::string text = engine::Prefs().GetString(SAVE_KEY);
    engine::JsonResult parsed = engine::ParseJson(text, SAVE_KEY);
    std::string error;
    // Stays null when the object has no such field, which is read as nothing unlocked and not as
    // damage.
    const engine::Json* unlocked = nullptr;
    // The order of these tests matters, as each relies on the ones before it: the parsed value is
    // looked at only after parsing succeeded, and the field is searched for only in an object. The
    // first failure is the one reported.
    if (const std::string stored = engine::Prefs().StoredTypeName(SAVE_KEY); stored != "string")
        error = fmt::format("{}: the store holds {} under the key, not the record's text", SAVE_KEY, stored);
    else if (!parsed.IsOk())
        error = parsed.error;
    else if (!parsed.value.IsObject())
        error = fmt::format("{}: expected an object, got {}", SAVE_KEY, parsed.value.TypeName());
    else if (unlocked = parsed.value.Find("achievementsUnlocked"); unlocked && !unlocked->IsObject())
        error = fmt::format("{}:{}:{}: field 'achievementsUnlocked': expected an object, got {}", SAVE_KEY,
                            unlocked->GetLine(), unlocked->GetColumn(), unlocked->TypeName());

    // Collected apart and moved in at the end, so the stored record replaces the set in memory
    // instead of merging with it. Any damage to the record as a whole leaves this empty.
    std::map<std::string, bool, std::less<>> result;
    // Both tests are needed: a field of the wrong kind is found, and so not null, but has set
    // `error`.
    if (error.empty() && unlocked)
        for (const engine::JsonMember& member : unlocked->Members())
        {
            if (!member.value.IsBool())
            {
                ReportDamage(
                    text, fmt::format("{}:{}:{}: field 'achievementsUnlocked.{}': expected a bool, got {}; "
                                      "the entry is dropped",
                                      SAVE_KEY, member.value.GetLine(), member.value.GetColumn(), member.key,
                                      member.value.TypeName()));
                // A bad member costs only itself. From {"PHALANX": 1, "SWORD_JUMP": true} the set
                // gets SWORD_JUMP alone, Load still returns true, and the next Save writes the
                // record without PHALANX.
                continue;
            }
            // The key is not compared with the known type names, which is how names from other
            // builds survive until Save writes them back. A stored false is kept as well and reads
            // as locked.
            result.insert_or_assign(member.key, member.value.AsBool());
        }
    if (!error.empty())
        ReportDamage(text, fmt::format("{}; no achievement reads as unlocked", error));
    achievementsUnlocked = std::move(result);
    // Set for a damaged record too, so later queries don't parse it again. The next Unlock then
    // replaces the damaged text with a fresh record.
    isLoaded = true;
    return error.empty();
}

void AchievementsData::Save()
{
    // The record is rebuilt from the whole map and replaces the stored one, so the set has to be
    // loaded before anything is saved. Unlock sees to that.
    engine::Json unlocked = engine::Json::Object();
    for (const auto& [name, isUnlocked] : achievementsUnlocked)
        unlocked.Set(name, isUnlocked);
    engine::Json record = engine::Json::Object();
    record.Set("achievementsUnlocked", std::move(unlocked));
    engine::Prefs().SetString(SAVE_KEY, engine::ToText(record));
    engine::Prefs().Flush();
}

// unlocking ------------------------------------------------------------------------------------------------

void AchievementsData::Unlock(AchievementType achievement)
{
    // Without this, the first unlock of a run would save a set holding only itself and wipe out
    // the achievements earned earlier.
    if (!isLoaded)
        Load();
    const std::string_view name = TypeName(achievement);
    // A stored false is not an unlock: an achievement recorded as locked can still be earned.
    const auto found = achievementsUnlocked.find(name);
    if (found != achievementsUnlocked.end() && found->second)
        return;
    // Has to overwrite and not merely insert, because a stored false may already sit under this
    // name and a plain insert would leave it there.
    achievementsUnlocked.insert_or_assign(std::string(name), true);
    engine::Log(fmt::format("Unlock: {}", name));
    // Saved before it is announced, so the unlock is already stored whatever becomes of the
    // pop-up.
    Save();
    // Unlocks stay on the device: the game services are not told.
    if (std::find(pendingAnnouncements.begin(), pendingAnnouncements.end(), achievement) ==
        pendingAnnouncements.end())
        pendingAnnouncements.push_back(achievement);
    // The shower gets no argument and takes what it needs from the queue. With none installed,
    // unlocks pile up there and are shown once a later call reaches a shower.
    if (announcementShower)
        announcementShower();
}

// A name that is not in the set, including one that matches no achievement, reads as locked. The
// overload that takes a type comes through here as well.
bool AchievementsData::IsUnlocked(std::string_view achievement)
{
    if (!isLoaded)
        Load();
    const auto found = achievementsUnlocked.find(achievement);
    return found != achievementsUnlocked.end() && found->second;
}

void AchievementsData::SyncWithGooglePlay()
{
    if (!isLoaded)
        Load();
}

std::optional<AchievementsData::AchievementType> AchievementsData::TakePendingAnnouncement()
{
    if (pendingAnnouncements.empty())
        return std::nullopt;
    // Copied out before the pop, which destroys the front element. Nothing puts a taken
    // announcement back, so one cut short by the end of the program is not shown again, though its
    // unlock is already saved.
    const AchievementType next = pendingAnnouncements.front();
    pendingAnnouncements.pop_front();
    return next;
}

// tests
// ------------------------------------------------------------------------------------------------------

void AchievementsData::ResetToProgramStart()
{
    // Only memory is cleared, not the preference store, so a record still stored there is read
    // again by the next query. The shower is dropped as well, and RegisterAchievementScreens has
    // to run again before unlocks bring up the pop-up.
    achievements.clear();
    achievementsUnlocked.clear();
    isLoaded = false;
    pendingAnnouncements.clear();
    announcementShower = nullptr;
    // Lets a damaged text that was already reported be warned about once more after the reset.
    lastReportedDamagedText.clear();
}
