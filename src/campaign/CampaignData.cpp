#include "campaign/CampaignData.h"

#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/JsonReader.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/RecordClamp.h"
#include "platform/data/RecordSerializer.h"
#include "platform/draw/Camera.h"
#include "shell/sound/SoundManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

// The stored record of a slot is one JSON object. Its members, in the order they are written:
//   "level", "difficulty", "upgradePoints", "time", "hasShownAttackTip", "hasShownDefendTip",
//   "isCampaignFinished", "finishedCampaignLevelSelected", "isTrackingTotalPlayTime", "totalTime",
//   "upgrades" (upgrade key -> bought level, in key order).
// Numbers are single precision; integer members written as floats by older saves are truncated
// toward zero.
//
// Reading: a member that is missing keeps the value the field had before the read. A member of the
// wrong type (or text that is no JSON object) makes the whole record read as the defaults, because a
// record that is wrong in one place can't be trusted in the others; the problem is logged and the
// stored text is not touched. Inside "upgrades" a single entry that is not a number is dropped with a
// warning and the other upgrades are kept.

CampaignData CampaignData::data;

namespace
{

constexpr int DEFAULT_MAX_UPGRADE_LEVEL = 3;
constexpr int SWORD_MAX_UPGRADE_LEVEL = 4;
constexpr int POINTS_PER_LEVEL_UP = 2;
constexpr int FREE_SWORD_LEVEL = 4; // reaching this level gives the first sword level
constexpr int FIRST_LEVEL = 1;
constexpr int DEFAULT_FINISHED_CAMPAIGN_LEVEL_SELECTED = 13;
constexpr int CAMPAIGN_SLOT_COUNT = 3;

struct UpgradeRow
{
    std::string_view key;
    std::string_view title;       // localisation key
    std::string_view description; // localisation key
};

constexpr UpgradeRow UPGRADE_TABLE[] = {
    {CampaignData::U_MINER_BAG, "Miner Bag", "Miner Bag Description"},
    {CampaignData::U_MINER_PICKAXE, "Miner Pick Axe", "Miner Pickaxe Description"},
    {CampaignData::U_STATUE_INCOME, "Statue Crown", "Statue Income Description"},
    {CampaignData::U_STATUE_HEALTH, "Statue Size", "Statue Health Description"},
    {CampaignData::U_CASTLE_ARCHER, "Castle Archer", "Castle Archer Description"},
    {CampaignData::U_RURIDUZUZE_SWORD, "Ruriduzuze Sword", "Ruriduzuze Sword Description"},
    {CampaignData::U_RURIDUZUZE_SPEED, "Ruriduzuze Helmet", "Ruriduzuze Speed Description"},
    {CampaignData::U_DUDIDARI_ARROW, "Dudidari Quiver", "Dudidari Arrow Description"},
    {CampaignData::U_ZOVUVAZI_HELMET, "Zovuvazi Helmet", "Zovuvazi Helmet Description"},
    {CampaignData::U_ZOVUVAZI_SPEAR, "Zovuvazi Spear", "Zovuvazi Spear Description"},
    {CampaignData::U_ZOVUVAZI_SHIELD, "Zovuvazi Shield", "Zovuvazi Shield Description"},
    {CampaignData::U_ZAVAZEZO_SUMMON, "Zavazezo Hat", "Zavazezo Summon Description"},
    {CampaignData::U_ZAVAZEZO_STUN, "Zavazezo Staff", "Zavazezo Stun Description"},
    {CampaignData::U_GIANT_HEALTH, "Giant Growth", "Giant Health Description"},
    {CampaignData::U_ENDLESS_BARRICADE, "Endless Barricade Title", "Endless Barricade Description"},
};

struct UnitUnlock
{
    UnitType type;
    int level;
};

// The kinds the player's team builds and the campaign level that brings each one.
constexpr UnitUnlock UNIT_UNLOCKS[] = {
    {UnitType::MINER, 1},    {UnitType::RURIDUZUZE, 1}, {UnitType::ARCHER, 2},
    {UnitType::ZOVUVAZI, 5}, {UnitType::ZAVAZEZO, 7},   {UnitType::GIANT, 10},
};

/// The saved part of the class state, listed once for writing and reading. "upgrades" is read on its
/// own (see the top of the file) and so is not part of the visit.
struct CampaignRecord
{
    int level = FIRST_LEVEL;
    int difficulty = 0;
    int upgradePoints = 0;
    float time = 0.f;
    bool hasShownAttackTip = false;
    bool hasShownDefendTip = false;
    bool isCampaignFinished = false;
    int finishedCampaignLevelSelected = DEFAULT_FINISHED_CAMPAIGN_LEVEL_SELECTED;
    bool isTrackingTotalPlayTime = false;
    float totalTime = 0.f;

    template <class V> void Visit(V& v)
    {
        v("level", level);
        v("difficulty", difficulty);
        v("upgradePoints", upgradePoints);
        v("time", time);
        v("hasShownAttackTip", hasShownAttackTip);
        v("hasShownDefendTip", hasShownDefendTip);
        v("isCampaignFinished", isCampaignFinished);
        v("finishedCampaignLevelSelected", finishedCampaignLevelSelected);
        v("isTrackingTotalPlayTime", isTrackingTotalPlayTime);
        v("totalTime", totalTime);
    }
};

CampaignRecord RecordFromClassState()
{
    CampaignRecord record;
    record.level = CampaignData::level;
    record.difficulty = CampaignData::difficulty;
    record.upgradePoints = CampaignData::upgradePoints;
    record.time = CampaignData::time;
    record.hasShownAttackTip = CampaignData::hasShownAttackTip;
    record.hasShownDefendTip = CampaignData::hasShownDefendTip;
    record.isCampaignFinished = CampaignData::isCampaignFinished;
    record.finishedCampaignLevelSelected = CampaignData::finishedCampaignLevelSelected;
    record.isTrackingTotalPlayTime = CampaignData::isTrackingTotalPlayTime;
    record.totalTime = CampaignData::totalTime;
    return record;
}

void RecordToClassState(const CampaignRecord& record)
{
    CampaignData::level = record.level;
    CampaignData::difficulty = record.difficulty;
    CampaignData::upgradePoints = record.upgradePoints;
    CampaignData::time = record.time;
    CampaignData::hasShownAttackTip = record.hasShownAttackTip;
    CampaignData::hasShownDefendTip = record.hasShownDefendTip;
    CampaignData::isCampaignFinished = record.isCampaignFinished;
    CampaignData::finishedCampaignLevelSelected = record.finishedCampaignLevelSelected;
    CampaignData::isTrackingTotalPlayTime = record.isTrackingTotalPlayTime;
    CampaignData::totalTime = record.totalTime;
}

/// Truncates a stored number toward zero into an int; false for a value an int can't hold.
bool TruncateToInt(const engine::Json& value, int& out)
{
    const float number = value.AsFloat();
    if (!(std::fabs(number) < 2147483648.f))
        return false;
    out = static_cast<int>(number);
    return true;
}

/// Reads the "upgrades" object; entries that are not numbers are dropped with a warning.
std::map<std::string, int, std::less<>> ReadUpgrades(const engine::Json& object, std::string_view key)
{
    std::map<std::string, int, std::less<>> result;
    for (const engine::JsonMember& member : object.Members())
    {
        int upgradeLevel = 0;
        if (!member.value.IsNumber() || !TruncateToInt(member.value, upgradeLevel))
        {
            engine::LogWarning(fmt::format(
                "{}:{}:{}: field 'upgrades.{}': expected a number (a level), got {}; "
                "the entry is dropped",
                key, member.value.GetLine(), member.value.GetColumn(), member.key, member.value.TypeName()));
            continue;
        }
        result.insert_or_assign(member.key, upgradeLevel);
    }
    return result;
}

// Damage reports of Load are logged once per distinct stored text: the upgrade queries reload the
// record many times a battle and would otherwise repeat the same lines.
std::string lastReportedDamagedText;

bool IsNewReport(std::string_view key, const std::string& storedText)
{
    std::string report = fmt::format("{}={}", key, storedText);
    if (report == lastReportedDamagedText)
        return false;
    lastReportedDamagedText = std::move(report);
    return true;
}

void ReportDamagedRecord(std::string_view key, const std::string& storedText, const std::string& message)
{
    if (IsNewReport(key, storedText))
        engine::LogWarning(message);
}

/// Brings every value of a record that read cleanly into the range the game plays with: a hand edit or
/// an older build's record must not make a difficulty of 99 play as insane or an upgrade level of two
/// billion give a statue billions of health. Logs one line per value that was outside its range, once
/// per distinct stored text.
void ClampRecord(std::string_view key, const std::string& storedText, CampaignRecord& record,
                 std::map<std::string, int, std::less<>>& upgrades)
{
    engine::RecordClamp clamp(key, engine::RecordClamp::Logging::COLLECT);
    clamp.Clamp("level", record.level, FIRST_LEVEL, static_cast<int>(CampaignData::levels.size()));
    clamp.Clamp("difficulty", record.difficulty, 0, 2);
    // Level-ups stop at MAX_UPGRADE_POINTS, but Zaruduz Urizu nights and tournament rounds add beyond it.
    clamp.AtLeast("upgradePoints", record.upgradePoints, 0);
    clamp.AtLeast("time", record.time, 0.f);
    clamp.Clamp("finishedCampaignLevelSelected", record.finishedCampaignLevelSelected, FIRST_LEVEL,
                DEFAULT_FINISHED_CAMPAIGN_LEVEL_SELECTED);
    clamp.AtLeast("totalTime", record.totalTime, 0.f);
    for (auto& [upgrade, upgradeLevel] : upgrades)
    {
        const auto maxLevel = CampaignData::upgradeMaxLevels.find(upgrade);
        clamp.Clamp(fmt::format("upgrades.{}", upgrade), upgradeLevel, 0,
                    maxLevel == CampaignData::upgradeMaxLevels.end() ? DEFAULT_MAX_UPGRADE_LEVEL
                                                                     : maxLevel->second);
    }
    if (!clamp.IsClean() && IsNewReport(key, storedText))
        for (const std::string& line : clamp.Lines())
            engine::LogWarning(line);
}

/// The stored record of `slot` as a JSON object, or null when there is none or it is not an object.
engine::Json StoredRecordOf(int slot)
{
    const std::string key = CampaignData::SaveSlotKey(slot);
    if (!engine::Prefs().HasKey(key))
        return {};
    engine::JsonResult parsed = engine::ParseJson(engine::Prefs().GetString(key), key);
    if (!parsed.IsOk() || !parsed.value.IsObject())
        return {};
    return std::move(parsed.value);
}

/// Integer member of another slot's record, or `fallback` when the record or a usable member is missing.
int StoredInt(int slot, std::string_view member, int fallback)
{
    const engine::Json record = StoredRecordOf(slot);
    const engine::Json* value = record.Find(member);
    int result = fallback;
    if (!value || !value->IsNumber() || !TruncateToInt(*value, result))
        return fallback;
    return result;
}

void PlayUiSound(std::string_view soundName)
{
    if (CampaignData::uiSoundPlayer)
    {
        CampaignData::uiSoundPlayer(soundName);
        return;
    }
    const engine::Vec3 at = engine::Camera::main ? engine::Camera::main->Position() : engine::Vec3{};
    SoundManager::PlayRandomSound(soundName, at, 1.f, false, 1, SoundManager::MIXER_GROUP::UI);
}

void ReadModifierSet(engine::JsonReader& root, std::string_view name, CampaignData::DifficultyModifiers& out)
{
    engine::JsonReader set = root.RequireObject(name);
    const CampaignData::DifficultyModifiers defaults;
    out.health = set.Float("health", defaults.health);
    out.damage = set.Float("damage", defaults.damage);
    out.unitCost = set.Float("unitCost", defaults.unitCost);
    out.extraMiners = set.Int("extraMiners", defaults.extraMiners);
    const std::pair<std::string_view, float> factors[] = {
        {"health", out.health}, {"damage", out.damage}, {"unitCost", out.unitCost}};
    for (const auto& [key, value] : factors)
        if (!(value > 0.f))
            set.AddError(key, fmt::format("expected a number above 0 (a factor), got {}", value));
    if (out.extraMiners < 0)
        set.AddError("extraMiners", fmt::format("expected 0 or more miners, got {}", out.extraMiners));
}

} // namespace

// the asset and the difficulty -----------------------------------------------------------------------

bool CampaignData::ReadAsset(const engine::Json& document, std::string_view fileName, CampaignData& result,
                             std::vector<std::string>& errors)
{
    engine::JsonReader reader(document, fileName);
    CampaignData read;
    ReadModifierSet(reader, "normalModifiers", read.normalModifiers);
    ReadModifierSet(reader, "hardModifiers", read.hardModifiers);
    ReadModifierSet(reader, "insaneModifiers", read.insaneModifiers);
    ReadModifierSet(reader, "normalTournamentModifiers", read.normalTournamentModifiers);
    ReadModifierSet(reader, "hardTournamentModifiers", read.hardTournamentModifiers);
    ReadModifierSet(reader, "insaneTournamentModifiers", read.insaneTournamentModifiers);
    reader.WarnUnknownKeys();
    for (const std::string& warning : reader.GetWarnings())
        engine::LogWarning(warning);
    if (reader.HasErrors())
    {
        errors = reader.GetErrors();
        return false;
    }
    errors.clear();
    result = read;
    return true;
}

const CampaignData& CampaignData::GetData()
{
    if (!isLoaded)
        Load();
    return data;
}

CampaignData::DifficultyModifiers CampaignData::GetDifficultyModifier()
{
    const CampaignData& asset = GetData();
    if (IsInTournamentMode())
    {
        if (difficulty == 0)
            return asset.normalTournamentModifiers;
        if (difficulty == 1)
            return asset.hardTournamentModifiers;
        return asset.insaneTournamentModifiers;
    }
    if (difficulty == 0)
        return asset.normalModifiers;
    if (difficulty == 1)
        return asset.hardModifiers;
    return asset.insaneModifiers;
}

void CampaignData::SetDifficulty(int newDifficulty)
{
    difficulty = newDifficulty;
}

std::string CampaignData::DifficultyToString(int difficultyValue)
{
    static constexpr std::string_view KEYS[] = {"Normal", "Hard", "Insane"};
    if (difficultyValue < 0 || difficultyValue >= static_cast<int>(std::size(KEYS)))
        return {};
    const std::string_view key = KEYS[difficultyValue];
    if (!engine::Localization::instance)
        return std::string(key);
    return engine::Localization::instance->Get(key);
}

// modes and save slots ---------------------------------------------------------------------------------

bool CampaignData::DoesACampaignSaveExist()
{
    for (int slot = 0; slot < CAMPAIGN_SLOT_COUNT; ++slot)
        if (engine::Prefs().HasKey(SaveSlotKey(slot)))
            return true;
    return false;
}

void CampaignData::SetSaveSlot(int saveSlot)
{
    if (saveSlot != saveSlotIndex && saveSlotChangedListener)
        saveSlotChangedListener();
    saveSlotIndex = saveSlot;
    ++recordChangeCount;
}

std::string CampaignData::GetSaveSlotFromIndex()
{
    return SaveSlotKey(saveSlotIndex);
}

std::string CampaignData::SaveSlotKey(int saveSlot)
{
    return fmt::format("campaign{}", saveSlot);
}

bool CampaignData::GetSaveSlotIsFinished(int saveSlot)
{
    const engine::Json record = StoredRecordOf(saveSlot);
    const engine::Json* value = record.Find("isCampaignFinished");
    return value && value->IsBool() && value->AsBool();
}

float CampaignData::GetSaveSlotTime(int saveSlot)
{
    const engine::Json record = StoredRecordOf(saveSlot);
    const engine::Json* value = record.Find("time");
    return value && value->IsNumber() ? value->AsFloat() : 0.f;
}

int CampaignData::GetSaveSlotProgress(int saveSlot)
{
    return StoredInt(saveSlot, "level", -1);
}

int CampaignData::GetSaveSlotDifficulty(int saveSlot)
{
    return StoredInt(saveSlot, "difficulty", -1);
}

// save/load ----------------------------------------------------------------------------------------------

bool CampaignData::Load()
{
    if (!isLoaded)
    {
        engine::JsonResult asset = engine::Assets::LoadJson(ASSET_NAME);
        std::vector<std::string> errors;
        if (!asset.IsOk())
            engine::LogError(
                fmt::format("{}; every difficulty plays with the default modifiers", asset.error));
        else if (!ReadAsset(asset.value, "CampaignData.json", data, errors))
        {
            for (const std::string& error : errors)
                engine::LogError(error);
            engine::LogError(
                "CampaignData.json is not usable; every difficulty plays with the default modifiers");
        }
    }
    InitUpgrades();

    // A new record starts from the beginning of a campaign. The difficulty is the caller's choice for
    // a new slot and is kept. The level picked on the finished-campaign map, the play-time flag and
    // the total time start afresh too, so that a slot never inherits them from the slot used before.
    level = FIRST_LEVEL;
    time = 0.f;
    upgradePoints = 0;
    hasShownAttackTip = false;
    hasShownDefendTip = false;
    isCampaignFinished = false;
    finishedCampaignLevelSelected = DEFAULT_FINISHED_CAMPAIGN_LEVEL_SELECTED;
    isTrackingTotalPlayTime = false;
    totalTime = 0.f;
    upgrades.clear();

    bool isSound = true;
    const std::string key = GetSaveSlotFromIndex();
    if (engine::Prefs().HasKey(key))
    {
        const std::string text = engine::Prefs().GetString(key);
        engine::JsonResult parsed = engine::ParseJson(text, key);
        std::string error;
        CampaignRecord record = RecordFromClassState();
        if (const std::string stored = engine::Prefs().StoredTypeName(key); stored != "string")
            error = fmt::format("{}: the store holds {} under the key, not the record's text", key, stored);
        else if (!parsed.IsOk())
            error = parsed.error;
        else if (!parsed.value.IsObject())
            error = fmt::format("{}: expected an object, got {}", key, parsed.value.TypeName());
        else
        {
            engine::Json upgradesMember;
            if (engine::Json* found = parsed.value.Find("upgrades"))
            {
                upgradesMember = std::move(*found);
                parsed.value.Remove("upgrades");
                if (!upgradesMember.IsObject())
                    error = fmt::format("{}:{}:{}: field 'upgrades': expected an object, got {}", key,
                                        upgradesMember.GetLine(), upgradesMember.GetColumn(),
                                        upgradesMember.TypeName());
            }
            if (error.empty() && engine::RecordFromJson(parsed.value, record, error, key))
            {
                std::map<std::string, int, std::less<>> readUpgrades;
                if (upgradesMember.IsObject())
                    readUpgrades = ReadUpgrades(upgradesMember, key);
                ClampRecord(key, text, record, readUpgrades);
                RecordToClassState(record);
                if (upgradesMember.IsObject())
                    upgrades = std::move(readUpgrades);
            }
        }
        if (!error.empty())
        {
            isSound = false;
            ReportDamagedRecord(key, text,
                                fmt::format("{}; the save slot reads as a new campaign until it is "
                                            "saved again",
                                            error));
        }
    }
    else
        Save();
    isLoaded = true;
    return isSound;
}

void CampaignData::Save()
{
    engine::Json record = engine::RecordToJson(RecordFromClassState());
    engine::Json upgradesObject = engine::Json::Object();
    for (const auto& [key, upgradeLevel] : upgrades)
        upgradesObject.Set(key, upgradeLevel);
    record.Set("upgrades", std::move(upgradesObject));
    engine::Prefs().SetString(GetSaveSlotFromIndex(), engine::ToText(record));
    ++recordChangeCount;
    engine::Prefs().Flush();
}

void CampaignData::Reset()
{
    engine::Prefs().DeleteKey(GetSaveSlotFromIndex());
    ++recordChangeCount;
    engine::Prefs().Flush();
    isLoaded = false;
    level = FIRST_LEVEL;
    time = 0.f;
    upgradePoints = 0;
    upgrades.clear();
    Load();
}

void CampaignData::ResetSlot(int slot)
{
    engine::Prefs().DeleteKey(SaveSlotKey(slot));
    ++recordChangeCount;
    engine::Prefs().Flush();
    isLoaded = false;
    level = FIRST_LEVEL;
    upgradePoints = 0;
    upgrades.clear();
}

void CampaignData::DeleteSaveSlot(int saveSlot)
{
    if (!engine::Prefs().HasKey(SaveSlotKey(saveSlot)))
        return;
    engine::Prefs().DeleteKey(SaveSlotKey(saveSlot));
    ++recordChangeCount;
    ResetSlot(saveSlot);
}

// campaign progress ----------------------------------------------------------------------------------------

bool CampaignData::NextLevel()
{
    level += 1;
    upgradePoints = std::clamp(upgradePoints + POINTS_PER_LEVEL_UP, 0, MAX_UPGRADE_POINTS);
    if (level > static_cast<int>(levels.size()))
    {
        level = static_cast<int>(levels.size());
        isCampaignFinished = true;
        Save();
        return false;
    }
    Save();
    if (level == FREE_SWORD_LEVEL)
    {
        // The first sword level is a gift: buy it with one of the points just earned, then hand that
        // point back, so reaching level 4 always leaves the two points of the win.
        Upgrade(U_RURIDUZUZE_SWORD);
        upgradePoints += 1;
        Save();
    }
    return true;
}

bool CampaignData::PreviousLevel()
{
    level = std::max(FIRST_LEVEL, level - 1);
    return true;
}

std::string CampaignData::LevelName(int campaignLevel)
{
    return fmt::format("Level{}", campaignLevel);
}

int CampaignData::GetUnitUnlockLevel(UnitType type)
{
    for (const UnitUnlock& unlock : UNIT_UNLOCKS)
        if (unlock.type == type)
            return unlock.level;
    return 0;
}

bool CampaignData::IsUnitUnlocked(UnitType type)
{
    const int unlockLevel = GetUnitUnlockLevel(type);
    if (unlockLevel == 0)
        return false;
    return isCampaignFinished || level >= unlockLevel;
}

// upgrades -------------------------------------------------------------------------------------------------

void CampaignData::InitUpgrades()
{
    upgradeMaxLevels.insert_or_assign(std::string(U_RURIDUZUZE_SWORD), SWORD_MAX_UPGRADE_LEVEL);
    upgradeDescriptions.clear();
    for (const UpgradeRow& row : UPGRADE_TABLE)
    {
        upgradeTitles.insert_or_assign(std::string(row.key), std::string(row.title));
        upgradeDescriptions.insert_or_assign(std::string(row.key), std::string(row.description));
    }
}

int CampaignData::GetUpgradeLevel(std::string_view upgrade)
{
    Load();
    const auto found = upgrades.find(upgrade);
    return found == upgrades.end() ? 0 : found->second;
}

int CampaignData::GetUpgradeMaxLevel(std::string_view upgrade)
{
    Load();
    const auto found = upgradeMaxLevels.find(upgrade);
    return found == upgradeMaxLevels.end() ? DEFAULT_MAX_UPGRADE_LEVEL : found->second;
}

std::string CampaignData::GetUpgradeTitle(std::string_view upgrade)
{
    Load();
    const auto found = upgradeTitles.find(upgrade);
    return found == upgradeTitles.end() ? std::string() : found->second;
}

std::string CampaignData::GetUpgradeDescription(std::string_view upgrade)
{
    Load();
    const auto found = upgradeDescriptions.find(upgrade);
    return found == upgradeDescriptions.end() ? std::string() : found->second;
}

int CampaignData::Upgrade(std::string_view upgrade)
{
    if (upgradePoints <= 0)
    {
        PlayUiSound("Error");
        return 0;
    }
    Load();
    // The stored record decides: points that were only in memory are gone after the reload, and
    // spending one that isn't there would drive the stored count below zero.
    if (upgradePoints <= 0)
    {
        PlayUiSound("Error");
        return 0;
    }
    const auto found = upgrades.find(upgrade);
    const int current = found == upgrades.end() ? 0 : found->second;
    const int maxLevel = GetUpgradeMaxLevel(upgrade);
    const int next = std::min(maxLevel, current + 1);
    if (current < next)
    {
        upgrades.insert_or_assign(std::string(upgrade), next);
        upgradePoints -= 1;
        PlayUiSound(next == maxLevel ? "ArmoryUpgradeMax" : "ArmoryUpgrade");
    }
    else
        PlayUiSound("Error");
    Save();
    return next;
}

bool CampaignData::SpendUpgradePoint()
{
    if (upgradePoints <= 0)
        return false;
    Load();
    if (upgradePoints <= 0)
        return false;
    upgradePoints -= 1;
    Save();
    return true;
}

// tests
// ------------------------------------------------------------------------------------------------------

void CampaignData::ResetToProgramStart()
{
    level = FIRST_LEVEL;
    finishedCampaignLevelSelected = DEFAULT_FINISHED_CAMPAIGN_LEVEL_SELECTED;
    isTrackingTotalPlayTime = false;
    totalTime = 0.f;
    difficulty = 0;
    upgradePoints = 0;
    time = 0.f;
    isCampaignFinished = false;
    hasShownAttackTip = false;
    hasShownDefendTip = false;
    upgrades.clear();
    upgradeDescriptions.clear();
    upgradeTitles.clear();
    upgradeMaxLevels.clear();
    isLoaded = false;
    saveSlotIndex = 0;
    ++recordChangeCount;
    data = CampaignData();
    uiSoundPlayer = nullptr;
    saveSlotChangedListener = nullptr;
    lastReportedDamagedText.clear();
}
