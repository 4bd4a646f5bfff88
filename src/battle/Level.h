#pragma once

#include "battle/LevelRecords.h"
#include "battle/UnitType.h"
#include "platform/core/GameObject.h"
#include "tournament/Personality.h"
#include "platform/core/Math.h"
#include "platform/draw/Camera.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class Json;
class JsonReader;
} // namespace engine
class Team;
class Unit;

/// The commander of a team: decides what to buy and which stance to hold. The level owns one for the
/// enemy and runs it every frame once the battle has started.
class TeamCommander
{
public:
    virtual ~TeamCommander() = default;
    /// One decision (each frame of play).
    virtual void Update() = 0;
};

/// One battle's definition: the mode and kind of battle, the gold layout, the briefing texts, each
/// team's statue, health, gold, buildable kinds, starting units, overrides, build targets and timed
/// reinforcements, and the scenery. A level is read from "Levels/<name>.json" (`Level::Load`) onto a
/// scene object tagged "Level"; it builds the scenery, statues and walls, sets the teams' gold, and each
/// frame releases reinforcements and checks the win condition. Special levels derive from it.
///
/// A level file names its fields as they are here; kinds and enumerations go by name:
///
///     { "title": "level1_title", "levelType": "STANDARD", "goldDistrubtionType": "STANDARD",
///       "backgroundPrefab": "LevelBackgrounds/Grassland/Background", ...,
///       "friendlyTeam": { "statue": "Units/Statue", "statueHealth": 1500, "startingGold": 500,
///                         "unitTypes": ["MINER", "RURIDUZUZE"], "startingUnits": ["MINER"] },
///       "enemyTeam": { ..., "spawnGroups": [ { "time": 60, "units": ["RURIDUZUZE"] } ],
///                      "buildTargets": [ { "unitType": "MINER", "numberOfUnit": 3 } ] },
///       "desperationSpawnGroup": { "units": ["RURIDUZUZE", "RURIDUZUZE"] } }
///
/// "statueHealth" and each team object are required, and a spawn group needs its "time"; the rest
/// default as listed below. "levelKind" names the class of a special level ("TournamentLevel",
/// "SuperDeathMatchLevel"); without it the level is a plain `Level`.
class Level : public engine::Behaviour
{
public:
    using TeamVariables = ::TeamVariables;
    using UnitOverrides = ::UnitOverrides;
    using AiBuildTarget = ::AiBuildTarget;
    using SpawnGroup = ::SpawnGroup;

    /// Which mode a battle belongs to.
    enum class GAME_TYPE
    {
        CAMPAIGN = 0,
        TOURNAMENT = 1,
        ENDLESS_DEADS = 2,
    };
    /// The kind of battle: decides the win condition and what the enemy gets.
    enum class LEVEL_TYPE
    {
        STANDARD = 0,
        DEFENCE = 1,
        ATTACK = 2,
        ARENA = 3,
        LAST_MAN_STANDING = 4,
    };
    /// Which gold mines the field has.
    enum class GOLD_DISTRIBUTION_TYPE
    {
        STANDARD = 0,
        NONE = 1,
        GOLD_RUSH = 2,
        LIMITED = 3,
    };

    // class-wide
    /// AI build targets used when a team lists none for a kind.
    static constexpr int MINER_BUILD_TARGET = 5;
    static constexpr int RURIDUZUZE_BUILD_TARGET = 3;
    static constexpr int DUDIDARI_BUILD_TARGET = 3;
    static constexpr int ZOVUVAZI_BUILD_TARGET = 3;
    static constexpr int GIANT_BUILD_TARGET = 3;
    static constexpr int ZAVAZEZO_BUILD_TARGET = 3;
    /// Seconds a named tip stays up.
    static constexpr float TIP_SECONDS = 4.f;
    /// A campaign level's own tip shows this long after play starts, for `LEVEL_TIP_SECONDS`.
    static constexpr float LEVEL_TIP_DELAY_SECONDS = 3.f;
    static constexpr float LEVEL_TIP_SECONDS = 8.f;
    /// The most units a level file may place for one team: its starting units and every unit of its
    /// spawn groups (the desperation group counts for the enemy). The shipped levels place at most 40;
    /// each unit is a pooled copy of its template, so a level beyond the limit is refused with it named.
    static constexpr int MAX_UNITS_PER_TEAM = 200;
    /// The most spawn groups one team may have.
    static constexpr int MAX_SPAWN_GROUPS = 100;
    /// The current level; set by LoadLevel, cleared when its object goes. Not owned.
    static inline Level* instance = nullptr;

    // loading
    /// Reads "Levels/<name>.json" onto a new scene object named `name` and tagged "Level" (with the
    /// scenery, statue and wall templates it names). On any fault returns null, creates nothing and
    /// puts one message per fault (file, position, field, what was expected) into `errors` (when
    /// given) and the log. The scene owns the object.
    static Level* Load(std::string_view name, std::vector<std::string>* errors = nullptr);
    /// Reads a level document into `level`; false with messages in `errors` on any fault. Loads the
    /// templates the document names. `fileName` starts every message.
    static bool ReadFromJson(const engine::Json& document, std::string_view fileName, Level& level,
                             std::vector<std::string>& errors);
    /// A new level of the kind a level file names in "levelKind" ("Level", "TournamentLevel", ...), or
    /// null for a name that is not a level kind. The one list of kinds is in LevelKinds.cpp.
    static std::unique_ptr<Level> CreateKind(std::string_view kind);
    /// The names `CreateKind` knows, for messages.
    static std::vector<std::string_view> KindNames();
    /// The class-wide AI target of a kind: 5 for MINER, 3 for the military kinds, 0 otherwise, unless
    /// `team`'s `buildTargets` lists the kind (its first entry wins).
    static int GetTeamAiBuildTargetForUnit(const Team& team, UnitType kind);

    Level() = default;
    Level(const Level& other);
    ~Level() override;
    std::unique_ptr<engine::Behaviour> Clone() const override { return std::make_unique<Level>(*this); }

    // the battle driver's calls
    /// Becomes `instance` (replacing another level), lets a special level prepare (`OnLoadLevel`),
    /// builds the scenery (`LoadBackground`), places and sizes both statues and both walls on the
    /// driver, and takes the difficulty. Precondition: the driver (`GameUI::instance`) exists with both
    /// screen edges, before the teams.
    void LoadLevel();
    /// A special level's own set-up, first thing in `LoadLevel`, while the team sections can still
    /// change what the statues and teams are built from (a tournament map attaches its opponent).
    virtual void OnLoadLevel() {}
    /// Reads the fields only this kind of level has from its file (`ReadFromJson` calls it after the
    /// common fields); faults go into `reader`.
    virtual void ReadKindFields(engine::JsonReader& reader) {}
    /// Builds the scenery layers; a missing layer is skipped.
    virtual void LoadBackground();
    /// Destroys the scenery layers.
    virtual void DestroyBackground();
    /// Creates the enemy's commander, sets both teams' gold, takes the statue away in a DEFENCE level
    /// and orders the enemy to ATTACK. Precondition: both teams exist.
    virtual void LoadAi();

    // each frame
    /// The frame: the end-of-battle camera once there is a winner; otherwise the spawn timer, the
    /// commanders (after the start), the win condition, the spawn groups and the stance tips.
    void Update() override;
    /// After all frame updates: the middle layer's parallax and the sky following the camera.
    void LateUpdate() override;
    /// Releases every timed enemy group whose time is below the spawn timer (once each) and the
    /// desperation group when the enemy statue drops below its health fraction.
    virtual void UpdateSpawnGroups();
    /// Decides the battle: by population in LAST_MAN_STANDING (after the first second), else by the
    /// statues (the friendly one first, so two falls in one frame lose).
    virtual void UpdateWinCondition();
    /// The attack and defend tips (skipped in the rails tutorial).
    void CheckForStanceTips();
    /// A campaign level's `tip`, once, a little after play starts (not during a lesson, and only
    /// when the tip has a text).
    void CheckForLevelTip();
    /// Camera step toward the losing statue (each frame after the decision).
    virtual void EndOfGameCheeringAndStatueFall();
    /// Slides the middle layer across its spare width as the camera crosses the field.
    void UpdateBackgroundParallax();
    /// Moves the camera 10 % of the way toward `targetX`.
    void FixCameraToPosition(float targetX);

    // queries
    virtual GAME_TYPE GetGameType() const { return GAME_TYPE::CAMPAIGN; }
    /// A commander for the player's side when the computer plays it (a watched battle): the one the
    /// enemy gets by default; a level kind with a war of its own gives its own.
    virtual std::unique_ptr<TeamCommander> MakePlayerCommander(Team& team) const;
    /// A DEFENCE level sends the enemy's units home when the player wins.
    virtual bool ShouldRunHome(const Unit& unit) const;
    /// A unit of the winning team cheers, except giants, zombies and healers; never after a lost night.
    virtual bool ShouldUnitCheer(const Unit& unit) const;
    /// The level holds this unit still. Base: never.
    virtual bool ShouldUnitStandStill(const Unit& unit) const { return false; }
    /// The winner is the unit's enemy.
    bool ShouldUnitBeDepressedForLosing(const Unit& unit) const;
    /// The battle is fought against a tournament opponent of type `type`.
    bool IsPersonalityType(Personality::Type type) const { return personality && personality->type == type; }
    /// The screen is a large one (its larger side at least 2048 pixels): pictures drawn from detail
    /// may show more of it. False without a main camera.
    static bool ShouldLoadRetina();

    // music
    /// Reads the music name `key` of a level file (letters, digits, '_' and '-': the clip
    /// Sounds/Music/<name>.ogg); another character is an error on the field. Empty when absent.
    static std::string ReadMusicName(engine::JsonReader& reader, std::string_view key);
    /// Puts the named music on the battle's music voice (from the top, once the clock runs), looping
    /// or not. Nothing without a driver, with sound muted (the simulator) or for an empty name; a clip
    /// that cannot be read is a warning and the battle goes on in silence.
    static void PlayMusic(std::string_view name, bool isLooping);

    // scripted levels
    /// Holds back the player's stance toggles, build buttons and item bar toggle (a lesson shows
    /// one control at a time).
    void DisableAllInteractions();
    /// Gives them back: every stance, the build buttons of the kinds this level allows, the item bar.
    void EnableAllInteractions();

    // tips
    /// Shows the tip `key` (nothing when it is the tip already shown).
    void ShowTutorialMessage(std::string_view key);
    /// Hides the tip panel; the same key still does not show again until another has been shown.
    void HideTutorialMessage();
    /// Hides the tip after 4 s.
    void DelayedHideTutorialMessage();
    void ShowAttackTip();
    void ShowDefendTip();
    void ShowReinforcementsTip();
    void ShowPoisonTip();
    /// Hides the tip panel.
    void HideTips();

    // authored
    std::string title, description, toWin, tip, winMessage; // localisation keys
    LEVEL_TYPE levelType = LEVEL_TYPE::STANDARD;
    GOLD_DISTRIBUTION_TYPE goldDistrubtionType = GOLD_DISTRIBUTION_TYPE::STANDARD;
    TeamVariables friendlyTeam;
    TeamVariables enemyTeam;
    std::string backgroundMusic;  // sound name of the music
    std::string backgroundPrefab; // template paths of the three scenery layers; empty: none
    std::string middlegroundPrefab;
    std::string foregroundPrefab;
    bool isDebugLevel = false;
    bool hasInstantBuild = false;
    float castleHealthPercentageToSpawnDesperationSpawnGroup = 0.3f;
    SpawnGroup desperationSpawnGroup; // no units: the level has none
    bool hasBarricades = false;
    std::string retinaUV, retinaUVBackground; // carried

    // live state
    float spawnGroupTimer = 0.f;
    bool pauseSpawnGroups = false;
    bool isInRailsTutorial = false;
    std::string currentMessage; // key of the tip now shown
    bool hasShownLevelTip = false;
    engine::WorldRect foregroundBounds{};
    engine::WorldRect middlegroundBounds{};
    engine::WorldRect middlegroundMovingArea{}; // x range of the middle layer's parallax
    engine::GameObject* backgroundObject = nullptr;
    engine::GameObject* middlegroundObject = nullptr;
    engine::GameObject* foregroundObject = nullptr;
    std::unique_ptr<TeamCommander> enemyAi;
    std::unique_ptr<TeamCommander> friendlyAi;
    std::unique_ptr<Personality> personality; // the tournament opponent of this battle; null outside one

protected:
    void OnDestroy() override;
};
