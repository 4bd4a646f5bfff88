/*
 * Turns a level document into a Level and runs the battle it describes. Load picks the class from
 * levelKind, and ReadFromJson fills it while gathering errors. LoadLevel makes the level the
 * current instance and sets up scenery, statues and walls; LoadAi follows once both teams exist.
 * Update then drives the commanders, the win check, reinforcements and tips until a winner is set,
 * after which it steers the camera toward a statue. Teams, statues, walls and the winner are held
 * by GameUI, so much of the code here reads and writes that shared object.
 */
#include "battle/Level.h"

#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/TeamAIController.h"
#include "battle/Unit.h"
#include "campaign/CampaignData.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/JsonEnum.h"
#include "platform/data/JsonReader.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/Templates.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/physics/Physics2D.h"
#include "shell/sound/SoundManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>

namespace
{
// These spellings are what level files contain, so changing one breaks the files that use it. The
// array size has to grow with the list.
constexpr std::array<engine::EnumName<Level::LEVEL_TYPE>, 5> LEVEL_TYPE_NAMES = {{
    {Level::LEVEL_TYPE::STANDARD, "STANDARD"},
    {Level::LEVEL_TYPE::DEFENCE, "DEFENCE"},
    {Level::LEVEL_TYPE::ATTACK, "ATTACK"},
    {Level::LEVEL_TYPE::ARENA, "ARENA"},
    {Level::LEVEL_TYPE::LAST_MAN_STANDING, "LAST_MAN_STANDING"},
}};

constexpr std::array<engine::EnumName<Level::GOLD_DISTRIBUTION_TYPE>, 4> GOLD_DISTRIBUTION_TYPE_NAMES = {{
    {Level::GOLD_DISTRIBUTION_TYPE::STANDARD, "STANDARD"},
    {Level::GOLD_DISTRIBUTION_TYPE::NONE, "NONE"},
    {Level::GOLD_DISTRIBUTION_TYPE::GOLD_RUSH, "GOLD_RUSH"},
    {Level::GOLD_DISTRIBUTION_TYPE::LIMITED, "LIMITED"},
}};

// Replaces the player's authored unitTypes in LoadLevel once the campaign is finished.
constexpr std::array<UnitType, 6> ALL_BUILDABLE_KINDS = {UnitType::MINER,    UnitType::RURIDUZUZE,
                                                         UnitType::ARCHER,   UnitType::ZOVUVAZI,
                                                         UnitType::ZAVAZEZO, UnitType::GIANT};

constexpr std::array<std::string_view, 1> UNIT_TEMPLATE_KEYS = {"prefabType"};

// A screen whose larger side has at least this many pixels is a large (retina) one.
constexpr int RETINA_SCREEN_PX = 2048;
} // namespace

std::vector<UnitType> ReadUnitTypes(engine::JsonReader& reader, std::string_view key, bool mustBeBuildable)
{
    // A bad element is reported with its index and left out, and the rest are still checked. The
    // result can therefore be shorter than the array in the file.
    std::vector<UnitType> kinds;
    const std::vector<std::string> names = reader.StringArray(key);
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        UnitType kind{};
        // The template check is skipped until AssetCache has initialised; before that a kind is
        // accepted by its name alone.
        if (!engine::EnumFromName<UnitType>(UNIT_TYPE_NAMES, names[i], kind))
            reader.AddError(key, fmt::format("element {}: '{}' is not a unit kind", i, names[i]));
        else if (mustBeBuildable && AssetCache::DidInit() && !Unit::GetUnitData(kind))
            reader.AddError(key,
                            fmt::format("element {}: there is no unit template for {} (no file in Units/ "
                                        "has \"prefabType\": \"{}\")",
                                        i, names[i], names[i]));
        else
            kinds.push_back(kind);
    }
    return kinds;
}

namespace
{
// A music name becomes a file name in the sounds folder, so it may not climb out of it: letters,
// digits, '_' and '-' only.
bool IsPlainClipName(std::string_view name)
{
    // The parameter is unsigned char because std::isalnum is undefined for negative char values.
    // An empty name passes, so a level may go without music.
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0 || c == '_' || c == '-'; });
}

} // namespace

SpawnGroup ReadSpawnGroup(engine::JsonReader& reader, bool isTimed)
{
    SpawnGroup group;
    // The desperation group comes by the statue's health, not by the clock: its time is optional.
    group.time = isTimed ? reader.RequireFloat("time") : reader.Float("time", 0.f);
    // Passes true so that a kind without a unit template is refused while reading, not when the
    // group is due in battle.
    group.units = ReadUnitTypes(reader, "units", true);
    if (group.time < 0.f)
        reader.AddError("time", "expected a number of seconds >= 0");
    return group;
}

engine::GameObject* LoadStatueTemplate(std::string_view path, std::string& error)
{
    // Each failing stage (path, document, template, missing Statue) writes its own message to
    // error and returns null. On success the caller takes over the object; ReadFromJson destroys
    // it if the rest of the level turns out to be broken.
    std::string reason;
    if (!engine::Assets::IsValidPath(path, &reason))
    {
        error = fmt::format("'{}' is not a valid asset path: {}", path, reason);
        return nullptr;
    }
    engine::JsonResult document = engine::Assets::LoadJson(path);
    if (!document.error.empty())
    {
        error = fmt::format("statue template '{}' could not be read: {}", path, document.error);
        return nullptr;
    }
    std::vector<std::string> errors;
    engine::GameObject* statue = engine::Templates::FromJson(document.value, fmt::format("{}.json", path),
                                                             path, &errors, UNIT_TEMPLATE_KEYS);
    if (!statue)
    {
        error = fmt::format("statue template '{}' is broken: {}", path,
                            errors.empty() ? std::string("unknown fault") : errors.front());
        return nullptr;
    }
    if (!statue->GetComponent<Statue>())
    {
        error = fmt::format("template '{}' has no Statue behaviour", path);
        // The object exists by now and no one else has it yet, so it is destroyed before null is
        // returned.
        engine::GameObject::Destroy(statue);
        return nullptr;
    }
    return statue;
}

std::vector<UnitOverrides> ReadUnitOverrides(engine::JsonReader& reader, std::string_view key)
{
    std::vector<UnitOverrides> result;
    for (engine::JsonReader& entry : reader.Array(key))
    {
        UnitOverrides overrides;
        overrides.unit = entry.Enum("unit", std::span(UNIT_TYPE_NAMES), UnitType::RURIDUZUZE);
        overrides.slot_helm = entry.String("slot_helm", "");
        overrides.slot_weapon = entry.String("slot_weapon", "");
        overrides.slot_quiver = entry.String("slot_quiver", "");
        overrides.slot_bag = entry.String("slot_bag", "");
        overrides.slot_arrow = entry.String("slot_arrow", "");
        // The factors default to 1, which leaves the unit as it is, so an entry can change one
        // thing and omit the others.
        overrides.damageMultiplier = entry.Float("damageMultiplier", 1.f);
        overrides.healthMultiplier = entry.Float("healthMultiplier", 1.f);
        overrides.minerBagSizeMultiplier = entry.Float("minerBagSizeMultiplier", 1.f);
        overrides.minerMiningRateMultiplier = entry.Float("minerMiningRateMultiplier", 1.f);
        // A factor of 0 would make every blow on the unit infinite, and a negative one would heal.
        for (const auto& [name, value] :
             {std::pair<std::string_view, float>{"damageMultiplier", overrides.damageMultiplier},
              {"healthMultiplier", overrides.healthMultiplier},
              {"minerBagSizeMultiplier", overrides.minerBagSizeMultiplier},
              {"minerMiningRateMultiplier", overrides.minerMiningRateMultiplier}})
            if (!(value > 0.f))
                entry.AddError(name, "expected a factor > 0");
        // An entry with a bad factor is still added; the recorded error is what makes ReadFromJson
        // refuse the level.
        result.push_back(overrides);
    }
    return result;
}

std::vector<AiBuildTarget> ReadBuildTargets(engine::JsonReader& reader, std::string_view key)
{
    std::vector<AiBuildTarget> result;
    for (engine::JsonReader& entry : reader.Array(key))
    {
        AiBuildTarget target;
        target.unitType = entry.Enum("unitType", std::span(UNIT_TYPE_NAMES), UnitType::MINER);
        target.numberOfUnit = entry.RequireInt("numberOfUnit");
        result.push_back(target);
    }
    return result;
}

namespace
{
// Loads a statue template (a unit template with a Statue behaviour); null and an error when it is not
// one.
engine::GameObject* ReadStatueTemplate(engine::JsonReader& reader, std::string_view key)
{
    const std::string path = reader.RequireString(key);
    if (path.empty())
        return nullptr;
    std::string error;
    engine::GameObject* statue = LoadStatueTemplate(path, error);
    if (!statue)
        reader.AddError(key, error);
    return statue;
}

TeamVariables ReadTeam(engine::JsonReader reader)
{
    // Goes on after a fault, so one load can report several. The statue in the result is a loaded
    // object that someone must destroy if the team is dropped, as ReadFromJson does.
    TeamVariables team;
    team.statue = ReadStatueTemplate(reader, "statue");
    team.statueHealth = reader.RequireInt("statueHealth");
    if (team.statueHealth <= 0)
        reader.AddError("statueHealth", "expected a health > 0");
    team.startingGold = reader.Int("startingGold", GameUI::STARTING_GOLD);
    if (team.startingGold < 0)
        reader.AddError("startingGold", "expected gold >= 0");
    team.aiAttackMilitaryPopulationTarget = reader.Int("aiAttackMilitaryPopulationTarget", 0);
    team.unitTypes = ReadUnitTypes(reader, "unitTypes");
    team.startingUnits = ReadUnitTypes(reader, "startingUnits", true);
    team.customUnits = ReadUnitOverrides(reader, "customUnits");
    team.buildTargets = ReadBuildTargets(reader, "buildTargets");
    std::vector<engine::JsonReader> groups = reader.Array("spawnGroups");
    // Above the limit none of the groups is read: the error refuses the level anyway, and messages
    // about single groups would bury it.
    if (groups.size() > static_cast<std::size_t>(Level::MAX_SPAWN_GROUPS))
        reader.AddError("spawnGroups", fmt::format("{} spawn groups; a team has at most {}", groups.size(),
                                                   Level::MAX_SPAWN_GROUPS));
    else
        for (engine::JsonReader& entry : groups)
            team.spawnGroups.push_back(ReadSpawnGroup(entry, true));
    return team;
}

// Refuses a team that would field more units than a battle is built for (see MAX_UNITS_PER_TEAM).
void CheckUnitCount(engine::JsonReader& reader, std::string_view teamKey, const TeamVariables& team,
                    const SpawnGroup* desperationGroup)
{
    // Adds up the units as if they were on the field together, which is the worst case: 10
    // starting units and two groups of 5 count as 20, even if the first ones have fallen by the
    // time the last group comes.
    std::size_t count = team.startingUnits.size();
    for (const SpawnGroup& group : team.spawnGroups)
        count += group.units.size();
    const bool hasDesperationUnits = desperationGroup && !desperationGroup->units.empty();
    if (hasDesperationUnits)
        count += desperationGroup->units.size();
    if (count > static_cast<std::size_t>(Level::MAX_UNITS_PER_TEAM))
        reader.AddError(teamKey,
                        fmt::format("{} units in its starting units and spawn groups{}; a level places at "
                                    "most {} per team",
                                    count, hasDesperationUnits ? " (with the desperation group)" : "",
                                    Level::MAX_UNITS_PER_TEAM));
}

// A scenery layer path is checked when read so that a typo names the level file, not a later load.
std::string ReadLayerPath(engine::JsonReader& reader, std::string_view key)
{
    // An empty path is fine and means that the level has no such layer; LoadBackground skips it.
    std::string path = reader.String(key, "");
    std::string reason;
    if (!path.empty() && !engine::Assets::IsValidPath(path, &reason))
        reader.AddError(key, fmt::format("'{}' is not a valid asset path: {}", path, reason));
    else if (!path.empty() && !engine::Assets::Exists(path + ".json"))
        reader.AddError(key, fmt::format("no scenery template '{}'", path));
    return path;
}

GameUI& Driver()
{
    // For code that makes no sense without a battle. Methods that may be called outside one, such
    // as PlayMusic and the unit queries, test GameUI::instance themselves.
    TORVANE_ASSERT(GameUI::instance != nullptr, "a level runs inside a battle");
    return *GameUI::instance;
}

bool IsFriendlyWinner()
{
    // Also false while there is no battle or no winner yet, so a false result does not mean that
    // the player lost.
    const GameUI* driver = GameUI::instance;
    return driver && driver->winningTeam && driver->winningTeam == driver->friendlyTeam.get();
}
} // namespace

// ---- loading

bool Level::ReadFromJson(const engine::Json& document, std::string_view fileName, Level& level,
                         std::vector<std::string>& errors)
{
    // Reads to the end even after a fault, so the author of a level sees its errors together. When
    // this returns false the level is half filled and must not be played; Load destroys it.
    engine::JsonReader reader(document, fileName);
    reader.String("levelKind", "Level"); // read by Load to choose the class
    level.title = reader.String("title", "");
    level.description = reader.String("description", "");
    level.toWin = reader.String("toWin", "");
    level.tip = reader.String("tip", "");
    level.winMessage = reader.String("winMessage", "");
    level.levelType = reader.Enum("levelType", std::span(LEVEL_TYPE_NAMES), LEVEL_TYPE::STANDARD);
    level.goldDistrubtionType = reader.Enum("goldDistrubtionType", std::span(GOLD_DISTRIBUTION_TYPE_NAMES),
                                            GOLD_DISTRIBUTION_TYPE::STANDARD);
    level.friendlyTeam = ReadTeam(reader.RequireObject("friendlyTeam"));
    level.enemyTeam = ReadTeam(reader.RequireObject("enemyTeam"));
    level.backgroundMusic = ReadMusicName(reader, "backgroundMusic");
    level.backgroundPrefab = ReadLayerPath(reader, "backgroundPrefab");
    level.middlegroundPrefab = ReadLayerPath(reader, "middlegroundPrefab");
    level.foregroundPrefab = ReadLayerPath(reader, "foregroundPrefab");
    level.isDebugLevel = reader.Bool("isDebugLevel", false);
    level.hasInstantBuild = reader.Bool("hasInstantBuild", false);
    level.hasBarricades = reader.Bool("hasBarricades", false);
    level.retinaUV = reader.String("retinaUV", "");
    level.retinaUVBackground = reader.String("retinaUVBackground", "");
    level.castleHealthPercentageToSpawnDesperationSpawnGroup =
        reader.Float("castleHealthPercentageToSpawnDesperationSpawnGroup", 0.3f);
    // Without the key the group stays as constructed. UpdateSpawnGroups passes over a desperation
    // group that has no units.
    if (reader.Has("desperationSpawnGroup"))
    {
        engine::JsonReader group = reader.Object("desperationSpawnGroup");
        level.desperationSpawnGroup = ReadSpawnGroup(group, false);
    }
    // Has to come after the desperation group is read, because its units count toward the enemy's
    // total. The player's team has no such group, hence the null.
    CheckUnitCount(reader, "friendlyTeam", level.friendlyTeam, nullptr);
    CheckUnitCount(reader, "enemyTeam", level.enemyTeam, &level.desperationSpawnGroup);
    // Comes before WarnUnknownKeys, so that keys read for a particular level kind are not reported
    // as unknown.
    level.ReadKindFields(reader);
    reader.WarnUnknownKeys();
    for (const std::string& warning : reader.GetWarnings())
        engine::LogWarning(warning);
    if (!reader.HasErrors())
        return true;
    // Appended, so messages the caller has already gathered are kept.
    errors.insert(errors.end(), reader.GetErrors().begin(), reader.GetErrors().end());
    // The statue templates read before the fault are of no use now.
    for (TeamVariables* team : {&level.friendlyTeam, &level.enemyTeam})
        if (team->statue)
        {
            engine::GameObject::Destroy(team->statue);
            // Cleared so that the level, which lives on until Load destroys it, holds no pointer
            // to a destroyed object.
            team->statue = nullptr;
        }
    return false;
}

std::string Level::ReadMusicName(engine::JsonReader& reader, std::string_view key)
{
    std::string name = reader.String(key, "");
    if (!IsPlainClipName(name))
        reader.AddError(key, fmt::format("'{}' is not a music name: expected letters, digits, '_' or '-' only "
                                         "(the clip Sounds/Music/<name>.ogg)",
                                         name));
    return name;
}

void Level::PlayMusic(std::string_view name, bool isLooping)
{
    GameUI* driver = GameUI::instance;
    // A request made while muted is dropped, not kept for later: after unmuting, the music has to
    // be asked for again.
    if (!driver || name.empty() || SoundManager::isMuted)
        return;
    driver->RequestBackgroundMusic(name, isLooping);
}

Level* Level::Load(std::string_view name, std::vector<std::string>* errors)
{
    // Doubles as the success flag: if it is still empty after reading, the level is good.
    // Otherwise its contents are logged, appended to errors if the caller passed a list, and the
    // half-built object is destroyed.
    std::vector<std::string> messages;
    const std::string path = fmt::format("Levels/{}", name);
    engine::JsonResult document = engine::Assets::LoadJson(path);
    engine::GameObject* object = nullptr;
    Level* level = nullptr;
    if (!document.error.empty())
        messages.push_back(document.error);
    else
    {
        engine::JsonReader kindReader(document.value, path + ".json");
        const std::string kind = kindReader.String("levelKind", "Level");
        std::unique_ptr<Level> made = CreateKind(kind);
        if (!made)
        {
            kindReader.AddError("levelKind", fmt::format("'{}' is not a level kind (expected one of {})",
                                                         kind, fmt::join(KindNames(), ", ")));
            messages = kindReader.GetErrors();
        }
        else
        {
            object = engine::GameObject::Create(name);
            // Kept inactive while its fields are being read; LoadLevel switches it on when the
            // battle is set up.
            object->SetActive(false);
            object->SetTag("Level");
            // The object takes ownership of the level here, so destroying the object on failure is
            // enough to free both. The cast holds because made was a Level.
            level = static_cast<Level*>(object->AddBehaviour(std::move(made)));
            ReadFromJson(document.value, path + ".json", *level, messages);
        }
    }
    if (messages.empty())
    {
        engine::Log(fmt::format("Load level: {}", name));
        return level;
    }
    for (const std::string& message : messages)
        engine::LogError(message);
    if (errors)
        errors->insert(errors->end(), messages.begin(), messages.end());
    if (object)
        engine::GameObject::Destroy(object);
    return nullptr;
}

// Copies the authored fields. Battle state such as the spawn timer, the commander, the scenery
// objects and the tip flags is not taken from other. The list is kept by hand: a new authored
// field that is not added here is lost in copies.
Level::Level(const Level& other)
    : engine::Behaviour(other), title(other.title), description(other.description), toWin(other.toWin),
      tip(other.tip), winMessage(other.winMessage), levelType(other.levelType),
      goldDistrubtionType(other.goldDistrubtionType), friendlyTeam(other.friendlyTeam),
      enemyTeam(other.enemyTeam), backgroundMusic(other.backgroundMusic),
      backgroundPrefab(other.backgroundPrefab), middlegroundPrefab(other.middlegroundPrefab),
      foregroundPrefab(other.foregroundPrefab), isDebugLevel(other.isDebugLevel),
      hasInstantBuild(other.hasInstantBuild), castleHealthPercentageToSpawnDesperationSpawnGroup(
                                                  other.castleHealthPercentageToSpawnDesperationSpawnGroup),
      desperationSpawnGroup(other.desperationSpawnGroup), hasBarricades(other.hasBarricades),
      retinaUV(other.retinaUV), retinaUVBackground(other.retinaUVBackground)
{
}

Level::~Level()
{
    // LoadLevel points instance at the new level after asking for the old one's destruction. An
    // old level that goes late must not clear the pointer of its successor, hence the comparison.
    if (instance == this)
        instance = nullptr;
}

void Level::OnDestroy()
{
    // Same test as in the destructor; done here as well so that instance does not outlast the
    // object's destruction.
    if (instance == this)
        instance = nullptr;
}

int Level::GetTeamAiBuildTargetForUnit(const Team& team, UnitType kind)
{
    // An authored target wins over the built-in numbers, even when it is 0. If a kind is listed
    // twice, the first entry counts.
    for (const AiBuildTarget& target : team.teamVariables.buildTargets)
        if (target.unitType == kind)
            return target.numberOfUnit;
    switch (kind)
    {
    case UnitType::MINER:
        return MINER_BUILD_TARGET;
    case UnitType::RURIDUZUZE:
        return RURIDUZUZE_BUILD_TARGET;
    case UnitType::ARCHER:
        return DUDIDARI_BUILD_TARGET;
    case UnitType::ZOVUVAZI:
        return ZOVUVAZI_BUILD_TARGET;
    case UnitType::ZAVAZEZO:
        return ZAVAZEZO_BUILD_TARGET;
    case UnitType::GIANT:
        return GIANT_BUILD_TARGET;
    default:
        // Kinds without a number of their own have a target of 0.
        return 0;
    }
}

// ---- set-up

void Level::LoadLevel()
{
    GameUI& driver = Driver();
    // Ends the previous battle's level. The second test lets the level that is already current be
    // loaded again without destroying itself.
    if (instance && instance != this)
        engine::GameObject::Destroy(&instance->Object());
    if (CampaignData::isCampaignFinished)
        friendlyTeam.unitTypes.assign(ALL_BUILDABLE_KINDS.begin(), ALL_BUILDABLE_KINDS.end());
    instance = this;
    // Switched on after instance is set, so code that runs on activation finds this level as the
    // current one.
    Object().SetActive(true);
    OnLoadLevel();
    // Must come before the statues and walls are placed: the foreground moves the screen edges,
    // and the positions below are measured from the field's ends.
    LoadBackground();

    const float middleY = (GameUI::BATTLEFIELD_TOP + GameUI::BATTLEFIELD_BOTTOM) / 2.f;
    auto placeStatue = [middleY](const TeamVariables& team, float x, float mirror) -> Statue*
    {
        // A team without a statue leaves GameUI's pointer null, and UpdateWinCondition then judges
        // the battle in another way.
        if (!team.statue)
            return nullptr;
        engine::GameObject* object = engine::GameObject::Instantiate(*team.statue);
        object->SetActive(true);
        object->GetTransform().SetPosition({x, middleY, 0.f});
        const engine::Vec3 scale = object->GetTransform().LocalScale();
        // mirror is 1 or -1 and multiplies the template's own x scale, so the enemy's statue is
        // flipped but keeps its size.
        object->GetTransform().SetLocalScale({scale.x * mirror, scale.y, scale.z});
        auto* statue = object->GetComponent<Statue>();
        statue->SetHealth(team.statueHealth);
        return statue;
    };
    // Statues stand 7 units inside the field's ends and walls 1.7. On a field from -30 to 30 the
    // player's statue is at -23 with the wall behind it at -28.3, and the enemy's side is the
    // mirror image.
    driver.friendlyStatue = placeStatue(friendlyTeam, driver.FieldLeftX() + 7.f, 1.f);
    driver.enemyStatue = placeStatue(enemyTeam, driver.FieldRightX() - 7.f, -1.f);

    engine::GameObject* wall = engine::Templates::Load("Fixtures/Wall");
    auto placeWall = [middleY, wall](float x, float mirror) -> engine::GameObject*
    {
        // If the wall template is missing, a bare object takes its place, so both wall pointers
        // are set and the naming below has something to work on.
        engine::GameObject* object =
            wall ? engine::GameObject::Instantiate(*wall) : engine::GameObject::Create("Wall");
        object->SetActive(true);
        object->GetTransform().SetPosition({x, middleY, -1.f});
        object->GetTransform().SetLocalScale({mirror, 1.f, 1.f});
        return object;
    };
    driver.friendlyWall = placeWall(driver.FieldLeftX() + 1.7f, 1.f);
    driver.enemyWall = placeWall(driver.FieldRightX() - 1.7f, -1.f);
    driver.friendlyWall->SetName("FriendlyWall");
    driver.enemyWall->SetName("EnemyWall");

    // The HUD shows the build buttons of the kinds allowed here once the teams exist (OnBattleSetUp).
    // Without a store there is no campaign record: the battle keeps the fresh, neutral difficulty.
    if (engine::PreferenceStore::instance)
    {
        const CampaignData::DifficultyModifiers modifiers = CampaignData::GetDifficultyModifier();
        // The values are handed over by position, so their order has to follow the fields of
        // difficultyModifers.
        driver.difficultyModifers = {modifiers.health, modifiers.damage, modifiers.unitCost,
                                     modifiers.extraMiners};
    }
}

void Level::LoadBackground()
{
    GameUI* driver = GameUI::instance;
    // Returns null for an empty path and for a failed load, which is why each layer is tested
    // below before it is measured or moved.
    auto instantiate = [](const std::string& path, std::string_view name) -> engine::GameObject*
    {
        if (path.empty())
            return nullptr;
        engine::GameObject* layerTemplate = engine::Templates::Load(path);
        if (!layerTemplate)
        {
            engine::LogError(
                fmt::format("Scenery layer '{}' could not be loaded; the battle goes on without it", path));
            return nullptr;
        }
        engine::GameObject* layer = engine::GameObject::Instantiate(*layerTemplate);
        // The template was loaded for this one copy and is not needed after it.
        engine::GameObject::Destroy(layerTemplate);
        layer->SetActive(true);
        layer->SetParent(nullptr);
        layer->SetName(name);
        // The tag is also what replacePlaceholder searches for, so it must match the tag passed
        // there.
        layer->SetTag(name);
        return layer;
    };
    auto replacePlaceholder = [](std::string_view tag, const engine::GameObject* layer)
    {
        std::vector<engine::GameObject*> placeholders;
        // The new layer already carries this tag and is found too; the comparison below keeps it
        // from being destroyed with the placeholders.
        engine::GameObject::FindAllWithTag(tag, placeholders);
        for (engine::GameObject* placeholder : placeholders)
            if (placeholder != layer)
                engine::GameObject::Destroy(placeholder);
    };

    if ((backgroundObject = instantiate(backgroundPrefab, "Background")))
    {
        // The sky travels with the camera (see LateUpdate); only its wide pieces centre it.
        const engine::WorldRect bounds = engine::MeasureRendererBounds(*backgroundObject, {"", 10.f});
        engine::Vec3 p = backgroundObject->GetTransform().Position();
        p.x -= 0.5f * bounds.Center().x;
        backgroundObject->GetTransform().SetPosition(p);
        replacePlaceholder("Background", backgroundObject);
    }
    if ((foregroundObject = instantiate(foregroundPrefab, "Foreground")))
    {
        // Kept in the level, not just used here: the middleground is lined up with these bounds
        // below, and UpdateBackgroundParallax reads them again.
        foregroundBounds = engine::MeasureRendererBounds(*foregroundObject, {"NotInBounds", 0.f});
        // The ground decides the playable width: the field's ends sit on its two sides.
        if (driver && driver->screenEdgeLeft && driver->screenEdgeRight)
        {
            auto moveEdge = [](engine::GameObject& edge, float shiftX)
            {
                engine::Vec3 p = edge.GetTransform().Position();
                p.x += shiftX;
                edge.GetTransform().SetPosition(p);
                // A static box keeps its place in the physics world until it is switched on again.
                if (auto* box = edge.GetComponent<engine::BoxCollider2D>(); box && box->IsEnabled())
                {
                    box->SetEnabled(false);
                    box->SetEnabled(true);
                }
            };
            // Each edge is moved by the difference between the ground's side and the field's
            // present end. With a left end at -20 and ground starting at -32 the shift is -12. An
            // offset between the edge object and the field's end is thereby kept.
            moveEdge(*driver->screenEdgeLeft, foregroundBounds.min.x - driver->FieldLeftX());
            moveEdge(*driver->screenEdgeRight, foregroundBounds.max.x - driver->FieldRightX());
        }
        replacePlaceholder("Foreground", foregroundObject);
    }
    if ((middlegroundObject = instantiate(middlegroundPrefab, "Middleground")))
    {
        middlegroundBounds = engine::MeasureRendererBounds(*middlegroundObject);
        replacePlaceholder("Middleground", middlegroundObject);
    }
    if (foregroundObject && middlegroundObject)
    {
        // Brings the left side of the middleground onto the left side of the ground, the position
        // from which its travel is measured.
        const float shift = foregroundBounds.min.x - middlegroundBounds.min.x;
        engine::Vec3 p = middlegroundObject->GetTransform().Position();
        p.x += shift;
        middlegroundObject->GetTransform().SetPosition(p);
        // The bounds were measured before the move, so they are shifted along with the object.
        middlegroundBounds.min.x += shift;
        middlegroundBounds.max.x += shift;
        // The room the middleground has to slide in. Ground 60 wide and middleground 50 wide give
        // 10.1, so its x runs from p.x - 0.05 to p.x + 10.05. At the far end the right sides meet,
        // with a margin of 0.05 at both ends.
        const float spareWidth = foregroundBounds.Size().x - middlegroundBounds.Size().x + 0.1f;
        middlegroundMovingArea.min = {p.x - 0.05f, 0.f};
        middlegroundMovingArea.max = {p.x - 0.05f + spareWidth, 0.f};
    }
    if (driver && !backgroundMusic.empty() && !SoundManager::isMuted)
        driver->RequestBackgroundMusic(backgroundMusic);
}

void Level::DestroyBackground()
{
    // Walks over the addresses of the members so that they can be set to null as well. LateUpdate
    // and UpdateBackgroundParallax test these pointers and simply stop moving the layers.
    for (engine::GameObject** layer : {&backgroundObject, &middlegroundObject, &foregroundObject})
        if (*layer)
        {
            engine::GameObject::Destroy(*layer);
            *layer = nullptr;
        }
}

std::unique_ptr<TeamCommander> Level::MakePlayerCommander(Team& team) const
{
    // Uses the same controller class that LoadAi gives the enemy.
    return std::make_unique<TeamAIController>(team);
}

void Level::LoadAi()
{
    GameUI& driver = Driver();
    TORVANE_ASSERT(driver.friendlyTeam && driver.enemyTeam, "the level's AI is loaded once both teams exist");
    enemyAi = std::make_unique<TeamAIController>(*driver.enemyTeam);
    // Starting gold comes from the level file, or from GameUI::STARTING_GOLD where ReadTeam found
    // none.
    driver.friendlyTeam->gold = friendlyTeam.startingGold;
    driver.enemyTeam->gold = enemyTeam.startingGold;
    if (levelType == LEVEL_TYPE::DEFENCE && driver.enemyTeam->statue)
    {
        Statue* statue = driver.enemyTeam->statue;
        // The statue is also listed among the team's units, so it is taken out before its object
        // is destroyed; otherwise the list would keep a dangling pointer. With no enemy statue
        // left, UpdateWinCondition falls through to its last rule.
        std::erase(driver.enemyTeam->units, static_cast<Unit*>(statue));
        engine::GameObject::Destroy(&statue->Object());
        // Nothing may keep pointing at the statue once its object is gone.
        driver.enemyTeam->statue = nullptr;
        driver.enemyStatue = nullptr;
    }
    driver.enemyTeam->Attack();
}

// ---- each frame

void Level::Update()
{
    GameUI* driver = GameUI::instance;
    // LoadLevel switches the object on before the teams need exist. The methods called below
    // dereference both teams without a test, so frames before that point are skipped.
    if (!driver || !driver->friendlyTeam || !driver->enemyTeam)
        return;
    // Once there is a winner the commanders, the win check, the spawn groups and the tips stop for
    // good; from then on the frame goes to the camera.
    if (driver->winningTeam)
    {
        EndOfGameCheeringAndStatueFall();
        return;
    }
    // This clock does not wait for hasStarted as the commanders do; pauseSpawnGroups is what holds
    // it.
    if (!pauseSpawnGroups)
        spawnGroupTimer += engine::Time::FrameTime();
    if (driver->hasStarted)
    {
        if (enemyAi)
            enemyAi->Update();
        if (friendlyAi)
            friendlyAi->Update();
    }
    // Runs before the spawn groups and tips, which can therefore meet a winner found in this same
    // frame; CheckForLevelTip tests for that.
    UpdateWinCondition();
    UpdateSpawnGroups();
    CheckForStanceTips();
    CheckForLevelTip();
}

void Level::CheckForLevelTip()
{
    const GameUI& driver = Driver();
    if (hasShownLevelTip || tip.empty() || isInRailsTutorial || !driver.hasStarted || driver.winningTeam ||
        GetGameType() != GAME_TYPE::CAMPAIGN)
        return;
    // The briefing stops the clock, so the game time since the load is the time played.
    if (engine::Time::GameTime() - driver.timeStartPlay < LEVEL_TIP_DELAY_SECONDS)
        return;
    // Set before the text is looked up, so a tip without a text is tried once and not on each
    // frame.
    hasShownLevelTip = true;
    const engine::Localization* texts = engine::Localization::instance;
    if (!texts || !texts->HasText(tip))
        return;
    ShowTutorialMessage(tip);
    // The callback compares the message first: if another one has replaced the tip in the
    // meantime, it is left on screen.
    engine::Scheduler::Invoke(&Object(), LEVEL_TIP_SECONDS,
                              [this]
                              {
                                  if (currentMessage == tip)
                                      HideTutorialMessage();
                              });
}

void Level::LateUpdate()
{
    if (backgroundObject && engine::Camera::main)
    {
        // Done after Update, so camera moves made there, such as the end-of-game pan, are
        // included. Just x is followed; height and depth stay as placed.
        engine::Vec3 p = backgroundObject->GetTransform().Position();
        p.x = engine::Camera::main->Position().x;
        backgroundObject->GetTransform().SetPosition(p);
    }
    UpdateBackgroundParallax();
}

void Level::UpdateSpawnGroups()
{
    GameUI& driver = Driver();
    Team& enemy = *driver.enemyTeam;
    for (SpawnGroup& group : enemyTeam.spawnGroups)
    {
        // The comparison is strict: a group with time 0 comes out on the first frame in which the
        // timer is above 0. Groups are tested one by one, so their order in the file does not
        // matter, and hasSpawned keeps a group from coming twice.
        if (group.hasSpawned || !(group.time < spawnGroupTimer))
            continue;
        for (UnitType kind : group.units)
            enemy.BuildUnit(kind, true);
        group.hasSpawned = true;
    }
    const Statue* statue = enemy.statue;
    // The group is due when the statue's health falls below the given share of its maximum: with
    // 1000 and 0.3 that is below 300. It needs a living enemy statue object, so in a DEFENCE
    // level, where LoadAi removes it, this does not fire.
    if (statue && !desperationSpawnGroup.hasSpawned && !desperationSpawnGroup.units.empty() &&
        statue->health < castleHealthPercentageToSpawnDesperationSpawnGroup * statue->maxHealth)
    {
        if (!CampaignData::IsInTournamentMode())
            ShowReinforcementsTip();
        for (UnitType kind : desperationSpawnGroup.units)
            enemy.BuildUnit(kind, true);
        desperationSpawnGroup.hasSpawned = true;
    }
}

void Level::UpdateWinCondition()
{
    GameUI& driver = Driver();
    const Team& friendly = *driver.friendlyTeam;
    const Team& enemy = *driver.enemyTeam;
    // Populations can still be 0 while the battle is being set up, so rules that go by population
    // wait for one second of play.
    const bool isPastFirstSecond = engine::Time::GameTime() - driver.timeStartPlay > 1.0;
    if (levelType == LEVEL_TYPE::LAST_MAN_STANDING)
    {
        if (!isPastFirstSecond)
            return;
        // The player's side is tested first, so if both reach 0 in the same frame the battle is
        // lost.
        if (friendly.population == 0)
            driver.Lose();
        else if (enemy.population == 0)
            driver.Win();
        return;
    }
    // Here too the loss is tested first: two statues falling in one frame count as a defeat.
    if (driver.friendlyStatue && driver.friendlyStatue->IsDead())
    {
        driver.Lose();
        return;
    }
    if (driver.enemyStatue)
    {
        if (driver.enemyStatue->IsDead())
            driver.Win();
        // While the enemy has a statue, it alone decides about victory; the population rule below
        // is for fields without one.
        return;
    }
    // A field with no enemy statue (a DEFENCE level) would otherwise never be won: the player wins by
    // outlasting every reinforcement the enemy has.
    if (!driver.hasStarted || !isPastFirstSecond || enemy.population > 0 || !enemy.buildQueue.empty())
        return;
    // all_of is true for an empty list, so a level without spawn groups is won as soon as the
    // enemy has no units and nothing in its build queue. The desperation group is not asked about,
    // since it needs a statue to come out.
    const bool isEveryGroupOut = std::all_of(enemyTeam.spawnGroups.begin(), enemyTeam.spawnGroups.end(),
                                             [](const SpawnGroup& group) { return group.hasSpawned; });
    if (isEveryGroupOut)
        driver.Win();
}

void Level::CheckForStanceTips()
{
    if (isInRailsTutorial)
        return;
    const GameUI& driver = Driver();
    const Team& friendly = *driver.friendlyTeam;
    const Team& enemy = *driver.enemyTeam;
    const double now = engine::Time::GameTime();
    // Nudges a player who waits with a strong enough army: at least 11 fighters and more than two
    // thirds of the enemy's number, in DEFEND for over a minute. With 12 against 17 the test is 18
    // > 17 and the tip comes; against 18 it does not.
    if (!CampaignData::hasShownAttackTip && levelType != LEVEL_TYPE::DEFENCE &&
        friendly.militaryPopulation > 10 &&
        friendly.militaryPopulation * 1.5f > static_cast<float>(enemy.militaryPopulation) &&
        friendly.stance == Team::Stance::DEFEND && now - friendly.timeOfStanceChange > 60.0)
    {
        ShowAttackTip();
        // The flag sits in CampaignData, not in the level, so the tip is not repeated in the next
        // battle. It is saved at once, provided there is a store to write to.
        CampaignData::hasShownAttackTip = true;
        if (engine::PreferenceStore::instance)
            CampaignData::Save();
    }
    // Staying in GARRISON for more than 30 seconds is enough here; army sizes play no part.
    if (!CampaignData::hasShownDefendTip && friendly.stance == Team::Stance::GARRISON &&
        now - friendly.timeOfStanceChange > 30.0)
    {
        ShowDefendTip();
        CampaignData::hasShownDefendTip = true;
        if (engine::PreferenceStore::instance)
            CampaignData::Save();
    }
}

void Level::EndOfGameCheeringAndStatueFall()
{
    const GameUI& driver = Driver();
    if (!driver.winningTeam || !engine::Camera::main)
        return;
    const Team* loser = driver.winningTeam->enemyTeam;
    // The view goes to the loser's statue. Where the loser has none, as after a won DEFENCE level,
    // the winner's is used.
    const Statue* statue = loser && loser->statue ? loser->statue : driver.winningTeam->statue;
    if (!statue)
        return;
    const float halfWidth = GameUI::ScreenWidth() / 2.f;
    // The camera's centre stays half a screen inside the field: from -30 to 30 with a screen 20
    // wide it may move between -20 and 20. If the field is narrower than the screen, low ends up
    // above high, a case std::clamp does not allow, so it is tested for below.
    const float low = driver.FieldLeftX() + halfWidth;
    const float high = driver.FieldRightX() - halfWidth;
    // A field narrower than the view keeps the camera in its middle.
    const float target = low <= high ? std::clamp(statue->Position().x, low, high) : (low + high) / 2.f;
    FixCameraToPosition(target);
}

void Level::FixCameraToPosition(float targetX)
{
    if (!engine::Camera::main || !GameUI::instance)
        return;
    const float cameraX = engine::Camera::main->Position().x;
    // Covers a tenth of the remaining distance per call: from 0 toward 50 the camera goes to 5,
    // then 9.5. It has to be called frame after frame to get there, as Update does through
    // EndOfGameCheeringAndStatueFall.
    GameUI::instance->SetCameraPosition(cameraX + (targetX - cameraX) * 0.1f, 1.f);
}

void Level::UpdateBackgroundParallax()
{
    if (!foregroundObject || !middlegroundObject || !engine::Camera::main)
        return;
    const float screenWidth = GameUI::ScreenWidth();
    // The distance the camera's centre can cover over the ground. With ground from -30 to 30 and a
    // screen 20 wide it is 40, and a camera at -20, 0 or 20 gives p 0, 0.5 or 1. Ground no wider
    // than the screen gives p 0 and avoids dividing by zero.
    const float travel = foregroundBounds.Size().x - screenWidth;
    const float cameraX = engine::Camera::main->Position().x;
    const float p =
        travel > 0.f ? std::clamp((cameraX - (foregroundBounds.min.x + screenWidth / 2.f)) / travel, 0.f, 1.f)
                     : 0.f;
    engine::Vec3 position = middlegroundObject->GetTransform().Position();
    // Worked out afresh from the camera's position instead of added to the old x, so no error
    // builds up over a long battle.
    position.x = middlegroundMovingArea.min.x + p * middlegroundMovingArea.Size().x;
    middlegroundObject->GetTransform().SetPosition(position);
}

// ---- queries

bool Level::ShouldRunHome(const Unit& unit) const
{
    const GameUI* driver = GameUI::instance;
    // Holds for the enemy's units once the player has won a DEFENCE level.
    return levelType == LEVEL_TYPE::DEFENCE && driver && unit.team && unit.team == driver->enemyTeam.get() &&
           IsFriendlyWinner();
}

bool Level::ShouldUnitCheer(const Unit& unit) const
{
    const GameUI* driver = GameUI::instance;
    if (!driver || !driver->winningTeam)
        return false;
    // In this game type a defeat is not cheered, not even by the units of the winning side.
    if (GetGameType() == GAME_TYPE::ENDLESS_DEADS && !IsFriendlyWinner())
        return false;
    // The kinds listed do not cheer even when their team has won. A new kind falls to the default
    // and cheers unless it is added here.
    switch (unit.type)
    {
    case UnitType::GIANT:
    case UnitType::GIANT_BOSS:
    case UnitType::GIANT_LEADER:
    case UnitType::ZOMBIE:
    case UnitType::ZOMBIE_RISER:
    case UnitType::ZOMBIE_TANK:
    case UnitType::ZOMBIE_THROWER:
    case UnitType::ZOMBIE_ZAD:
    case UnitType::ZEZAZ:
        return false;
    default:
        return unit.team && unit.team == driver->winningTeam;
    }
}

bool Level::ShouldUnitBeDepressedForLosing(const Unit& unit) const
{
    const GameUI* driver = GameUI::instance;
    // Goes by the unit's team having the winner as its enemy, so a unit without a team is left
    // out. Unlike cheering, no kind is exempt.
    return driver && driver->winningTeam && unit.team && unit.team->enemyTeam == driver->winningTeam;
}

bool Level::ShouldLoadRetina()
{
    const engine::Camera* camera = engine::Camera::main;
    // The larger side decides, so turning the screen does not change the answer: 2048 x 1536
    // qualifies either way round, 1920 x 1080 does not. Without a camera the answer is no.
    return camera && std::max(camera->ScreenWidthPx(), camera->ScreenHeightPx()) >= RETINA_SCREEN_PX;
}

void Level::DisableAllInteractions()
{
    GameUI::Screens().SetInteractionsEnabled(false);
}

void Level::EnableAllInteractions()
{
    GameUI::Screens().SetInteractionsEnabled(true);
}

// ---- tips

void Level::ShowTutorialMessage(std::string_view key)
{
    // key names a localised text. Asking again for the message that is already current does
    // nothing, so it is not taken down and put up anew.
    if (key == currentMessage)
        return;
    currentMessage = key;
    // Takes down the previous message before the new one goes up.
    GameUI::Screens().HideTutorialMessage();
    GameUI::Screens().ShowTutorialMessage(key);
}

void Level::HideTutorialMessage()
{
    GameUI::Screens().HideTutorialMessage();
}

void Level::DelayedHideTutorialMessage()
{
    // The delay counts from this call, not from the moment the message appeared.
    engine::Scheduler::Invoke(&Object(), TIP_SECONDS, [this] { HideTutorialMessage(); });
}

void Level::ShowAttackTip()
{
    ShowTutorialMessage("tip_attack");
    GameUI::Screens().PointTutorialArrowAt("attack");
    // Ends with HideTips and not HideTutorialMessage, because the arrow has to go together with
    // the text.
    engine::Scheduler::Invoke(&Object(), TIP_SECONDS, [this] { HideTips(); });
}

void Level::ShowDefendTip()
{
    ShowTutorialMessage("tip_defend");
    GameUI::Screens().PointTutorialArrowAt("defend");
    engine::Scheduler::Invoke(&Object(), TIP_SECONDS, [this] { HideTips(); });
}

void Level::ShowReinforcementsTip()
{
    ShowTutorialMessage("tip_reinforcements");
    engine::Scheduler::Invoke(&Object(), TIP_SECONDS, [this] { HideTips(); });
}

void Level::ShowPoisonTip()
{
    ShowTutorialMessage("tip_poison");
    engine::Scheduler::Invoke(&Object(), TIP_SECONDS, [this] { HideTips(); });
}

void Level::HideTips()
{
    // One closing step for tips with an arrow and tips without, so they can schedule the same
    // call.
    GameUI::Screens().HideTutorialArrow();
    HideTutorialMessage();
}
