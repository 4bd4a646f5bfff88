#pragma once

#include "battle/BattleServices.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/draw/Camera.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class AudioClip;
class AudioClipRequest;
class AudioSource;
class UiRect;
} // namespace engine

class Level;
class Mine;
class Personality;
class Statue;
class Team;
class Unit;

/// The screens and services around a battle that the driver only calls: the briefing scroll, the tip
/// panel and arrow, the pause menu, the result screens and the analytics. The game installs the real
/// ones (`GameUI::SetScreens`); every method has a do-nothing default, so a headless battle runs with
/// the base object.
class BattleScreens
{
public:
    virtual ~BattleScreens() = default;
    /// Shows the briefing scroll filled from the level's title, description and objective keys.
    virtual void ShowBriefing(const Level& level) {}
    /// Hides the briefing scroll (a tournament skips it).
    virtual void HideBriefing() {}
    /// The teams exist and hold their gold: the HUD shows the build buttons the level allows and the
    /// read-outs, and the tip panel hides. Called once at the end of the set-up.
    virtual void OnBattleSetUp() {}
    /// Flashes "NotEnough" on the HUD's gold or population read-out (the player cannot afford a unit).
    virtual void TriggerNotEnough(BattleServices::NotEnoughCue cue) {}
    /// Shows the tip panel with the localised text of `key` (the key itself when it has none).
    virtual void ShowTutorialMessage(std::string_view key) {}
    virtual void HideTutorialMessage() {}
    /// Points the tutorial arrow at the HUD's "attack" or "defend" button for a second.
    virtual void PointTutorialArrowAt(std::string_view button) {}
    virtual void HideTutorialArrow() {}
    /// Lets the player's controls of the battle take taps or holds them back: the stance toggles, the
    /// build buttons (shown again by the level's kinds when enabled) and the item bar's toggle. The
    /// pause button always takes taps.
    virtual void SetInteractionsEnabled(bool isEnabled) {}
    /// Shows or hides the pause menu (the back key).
    virtual void TogglePauseMenu() {}
    /// The win result screen with its rewards, 4 s after the win (`GameUI::DelayedWin`); the driver's
    /// `gemReward` holds the gems the win gave.
    virtual void ShowWinResult() {}
    /// The campaign's unit-unlock cards (`UnitUnlocked::unitsToUnlock`) in place of the win screen;
    /// their last card leaves the battle (`GameUI::Quit`).
    virtual void ShowUnitUnlockedMenu() {}
    /// The defeat result, 3 s after the loss (`GameUI::DelayedLose`).
    virtual void ShowLoseResult() {}
    /// An analytics event by name with an optional detail ("Play Classic", "Level Start").
    virtual void ReportEvent(std::string_view eventName, std::string_view detail) {}
    /// Shows a line of the tournament opponent in the speech box (with its portrait), restarting the
    /// box's display time.
    virtual void ShowPersonalityMessage(std::string_view text) {}
    /// The tip panel is up (an opponent waits with its first line until it is gone).
    virtual bool IsTutorialMessageShowing() const { return false; }
    /// The HUD's rectangle that statue health bars keep below (its lower edge), or null (the bars keep
    /// their natural height). Not owned.
    virtual const engine::UiRect* HudBoundary() const { return nullptr; }
    /// Puts the shop over the battle and holds the HUD's touches back. Returns whether a shop opened
    /// (the defaults have none).
    virtual bool OpenShop() { return false; }
    /// Takes the shop away again: the HUD takes touches and its item bar shows what is owned now.
    virtual void CloseShop() {}
    /// Shows the Zaruduz Urizu night counter ("Night" and `night`, counted from 1) on the battle screen.
    virtual void ShowNightCounter(int night) {}
    /// Fills the briefing of a Zaruduz Urizu night: titled "Night" `night` "Survivors", with the
    /// survivors display and the gold carried over.
    virtual void ShowNightBriefing(int night) {}
    /// The notice that a Zaruduz Urizu night can no longer be left to be played again.
    virtual void ShowCanNotSaveAndQuit() {}
};

/// The difficulty factors of a battle: enemy health, friendly damage taken, enemy unit prices and
/// extra enemy miners. The campaign fills it when a level loads.
struct DifficultyModifiers
{
    float health = 1.f;
    float damage = 1.f;
    float unitCost = 1.f;
    int extraMiners = 0;
};

/// The driver of one battle, reached by every part of it through `GameUI::instance`. This part holds
/// the battlefield's geometry (the depth band, depth to scale and draw order, the screen), the two
/// teams, the field's ends and barricades, and the difficulty of the battle.
class GameUI final : public engine::BehaviourOf<GameUI>
{
public:
    // class-wide values
    /// Highest population a team may reach.
    static constexpr int POPULATION_LIMIT = 40;
    /// World y of the back edge of the walkable band.
    static constexpr float BATTLEFIELD_TOP = -2.2807f;
    /// World y of the front edge of the walkable band.
    static constexpr float BATTLEFIELD_BOTTOM = -4.773f;
    /// Drawing scale of a unit on the back edge and on the front edge.
    static constexpr float TOP_SCALE = 0.76f;
    static constexpr float BOTTOM_SCALE = 1.14f;
    /// Gold a team holds when constructed.
    static constexpr int STARTING_GOLD = 500;
    /// Level definition the next battle loads; menus set it before they load the battle scene.
    static inline std::string levelToLoad = "Level1";
    /// The tournament opponent of the coming battle (a template of the tournament's table), set by the
    /// round start; the tournament map copies it when it loads and clears it. Null: none.
    static inline std::shared_ptr<const Personality> personalityToLoad;
    /// The running driver: set when its object is created, cleared when destroyed. Not owned.
    static inline GameUI* instance = nullptr;

    // geometry, all class-wide
    /// Drawing scale at depth `y`: 0.76 on the back edge, 1.14 on the front edge, not clamped.
    static float BattlefieldScale(float y);
    /// Draw order at depth `y`: round(-y * 100).
    static int layerOrder(float y);
    /// Sets the object's z (draw depth) to `y`, keeping its x and y.
    static void SetRenderLayer(engine::GameObject& object, float y);
    /// Sets the object's z to the y of `reference`, or to its own y when `reference` is null.
    static void SetRenderLayer(engine::GameObject& object, const engine::GameObject* reference);
    /// Width of the screen in world units (0 without a main camera).
    static float ScreenWidth();
    /// True when x lies strictly between the screen's left and right edges (y is ignored). False
    /// without a main camera.
    static bool IsOnScreen(engine::Vec3 position);
    /// A pooled effect at `location` on sorting layer `layer`, or null (taking nothing) when
    /// `location` is off screen or the scene has no such effect. `sortingOrder` is not used.
    static engine::GameObject* SpawnEffect(std::string_view effectName, float sortingOrder,
                                           engine::Vec3 location, std::string_view layer);
    /// A play time as mm:ss ("01:05", "12:34"); minutes grow past 59 ("60:00").
    static std::string FormatTime(int seconds);
    /// The screens the battle calls now. Never null: the do-nothing defaults until `SetScreens`.
    static BattleScreens& Screens();
    /// Connects the screens (not owned; must outlive every battle). Null goes back to the defaults.
    static void SetScreens(BattleScreens* screens);
    /// The time scale is exactly 0 (briefing, pause, shop, result).
    static bool IsPaused();

    GameUI();
    GameUI(const GameUI& other);
    ~GameUI() override;

    /// Becomes `instance`; zeroes the class-wide regeneration clock for the new battle.
    void Awake() override;
    /// The battle's set-up (`SetUp`) on its first frame, unless it was done or the teams were made by hand.
    void Start() override;
    /// Stops being `instance`.
    void OnDestroy() override;
    /// Each physics step: the friendly team's step, then the enemy's (`Team::Update`).
    void FixedUpdate() override;
    /// Each frame: the view follows a change of the screen's size (`FollowScreenSize`); the back key
    /// toggles the pause menu until there is a winner; the music holds while the clock is stopped (time
    /// scale 0) and goes on where it was once the clock runs again.
    void Update() override;

    // music
    /// Puts `clip` into the music voice (`backgroundMusic`), looping, stopped: it starts on the first
    /// frame the clock runs (after the briefing). The driver keeps the clip alive while it plays. Moves
    /// the mixer to the snapshot of the player's sound switches, so music that is switched off stays
    /// silent. Null: no music.
    void SetBackgroundMusic(std::shared_ptr<const engine::AudioClip> clip);
    /// The music clip `name` of the sounds folder ("Music/<name>.ogg" or ".wav") for the music voice,
    /// as SetBackgroundMusic puts it. One still on its way (the browser fetches the battles' music
    /// after the first screen) joins the voice on the frame it has come; until then the battle is
    /// silent. A clip that cannot be had is named in the log, and the battle goes on without music.
    /// `isLooping` false plays it once.
    void RequestBackgroundMusic(std::string_view name, bool isLooping = true);

    // set-up
    /// Sets up the battle once: loads the level (`LoadLevel`), stops the clock and shows the briefing,
    /// builds and pairs the teams (statues off in LAST_MAN_STANDING), the mines, the barricade, the
    /// level's AI and gold, the camera at the friendly end; a tournament starts itself 0.01 s later.
    /// False (and a logged message naming the level) when the level cannot be loaded: the battle then
    /// stays empty. Precondition: both screen edges are set.
    bool SetUp();
    /// Uses the scene's object tagged "Level" when there is one, else loads "Levels/" + `levelToLoad`;
    /// then the level builds scenery, statues and walls. Returns the level or null.
    Level* LoadLevel();
    /// Places the mines of the level's gold distribution: none for NONE; the friendly team's, the
    /// enemy's in a STANDARD level, and the gold-rush field.
    void InitMines();
    /// Four mines (STANDARD gold) or two (LIMITED) in front of `team`'s castle.
    void InitMinesForATeam(const Team& team);
    /// Sixteen mines in mirrored pairs about mid-field; only for GOLD_RUSH gold.
    void InitMinesForGoldRush();
    /// A mine at `position`, shifted by `team`'s depth slant when a team is given; appended to `mines`.
    /// The scene owns it.
    Mine* InitMine(engine::Vec3 position, const Team* team);
    /// The level's barricade when it has one (placed for the enemy's side).
    void InitBarricades();
    /// Builds both teams' starting units (and the difficulty's extra enemy miners in a STANDARD level).
    /// Called when the briefing closes. Precondition: set up.
    void StartGame();
    /// Time scale back to 1, then `StartGame`.
    void DelayedStartGame();

    // the end of the battle
    /// The friendly team wins (once: nothing after a result is decided).
    void Win();
    /// The decision of a win: the result after 4 s, the winner, the enemy statue's fall.
    void OnWin();
    /// The enemy team wins (once): the result after 3 s, the winner, the friendly statue's fall.
    void Lose();
    /// The loser's statue topples under a "StatueDeath" effect. Nothing without a winner or a losing
    /// statue, or after a lost Zaruduz Urizu night.
    void StatueFall();
    /// Shows the win result (`OnDelayedWin`).
    void DelayedWin();
    /// The win's result by mode. Campaign: the campaign advances (`CampaignData::NextLevel`, when this
    /// battle is the campaign's next one), the play time is added, the gems are given and the win
    /// screen shows; the win that completes the campaign unlocks its achievements and loads
    /// "EndOfGame" instead. Tournament and Zaruduz Urizu: their records' steps, the gems, the win screen.
    void OnDelayedWin();
    /// Stops the clock and shows the result of a loss by mode: the campaign's defeat screen (the battle's
    /// time goes to the slot's total play time); a tournament or Zaruduz Urizu loss leaves at once.
    void DelayedLose();

    // leaving the battle (the result screens' and the pause menu's buttons)
    /// Plays the same level again (`OnRestart`).
    void Restart();
    /// Campaign: the time played goes to the total (once), then the battle scene "Game" reloads with
    /// `levelToLoad`, without the loading screen. Tournament: the run ends, back to the tournament.
    void OnRestart();
    /// The win screen's continue button: after the wins that bring new units (reaching levels 2, 4, 5,
    /// 7 and 10) the unit-unlock cards, else `Quit`.
    void ShowUnlockOrQuit();
    /// Leaves the battle: the clock and the music stop, and the mode's next screen loads (the campaign:
    /// `CampaignProgressToNextScreen`).
    void Quit();
    /// "Armory" after a won battle, "Map" after a loss, a battle left unfinished or in a finished campaign.
    void CampaignProgressToNextScreen();
    /// Back to the main menu.
    void MainMenu();
    /// The pause menu's save-and-quit of a Zaruduz Urizu night: in the first
    /// `SAVE_AND_QUIT_SECONDS` of the night, back to the mode's menu with the night forgotten (the run
    /// stays as it was before it, so the night is played again); later the refusal notice.
    void SaveAndQuitForEndlessDeads();
    /// Seconds of a night during which it may still be left to be played again.
    static constexpr float SAVE_AND_QUIT_SECONDS = 30.f;
    /// Real seconds the night's defeat stays up before the end of the run's screen.
    static constexpr float NIGHT_DEFEAT_SECONDS = 2.5f;
    /// Whether this battle is the one the campaign plays next ("Level" + `CampaignData::level`, or the
    /// level chosen on the finished campaign's map): only that battle moves the campaign on. False
    /// without a preference store (a test or simulated battle records nothing).
    bool IsCampaignsNextBattle() const;
    /// Whether results can be kept: a preference store is open.
    static bool CanRecordProgress();

    /// The scenes of the other modes a battle leads to.
    static constexpr std::string_view TOURNAMENT_SCENE = "Tournament";
    static constexpr std::string_view END_OF_DEADS_SCENE = "EndOfDeads";
    static constexpr std::string_view ENDLESS_DEADS_MENU_SCENE = "EndlessDeadsPlay";

    // the shop over the battle (the item bar's shop button)
    /// Opens the shop over the battle: the clock stops while it is open. Nothing once a result is
    /// decided, while it is already open, or when the screens have no shop.
    void OpenShop();
    /// Closes it: the clock runs again. Nothing when it is not open.
    void CloseShop();
    /// The shop is open over the battle.
    bool IsShopOpen() const { return isShopOpen; }

    // camera
    /// The camera's x range from the field's ends and the view width, and the scroll view's sizes.
    void SetUpScrollRect();
    /// After the screen changed size (a resized window, fullscreen): the camera's range and the scroll
    /// view's sizes again, the camera kept where it was within the new range. Called each frame;
    /// nothing happens while the size is unchanged.
    void FollowScreenSize();
    /// Moves the camera `lerp` (0..1) of the way toward `position`, kept inside `cameraBounds`.
    void SetCameraPosition(float position, float lerp);
    /// The scroll view moved to `position` (normalised); ignored under direct control or once decided.
    void ScrollRectMove(engine::Vec2 position);

    /// Places a barricade from the pool at mid-field between the statues (between the field's ends
    /// when a statue is missing), in the middle of the depth band, mirrored by `team`'s direction
    /// (null: not mirrored); it belongs to no team. Appends it to `barricades` and returns it.
    /// Precondition: the teams and the ends exist and the cache has a BARRICADE template.
    Unit* InitBarricade(const Team* team);

    /// Right edge of the left end's box and left edge of the right end's box (world x). Precondition:
    /// both ends are set.
    float FieldLeftX() const;
    float FieldRightX() const;

    DifficultyModifiers difficultyModifers;        // fresh on construction; the level replaces it
    std::unique_ptr<Team> friendlyTeam;            // direction +1, home at the left end
    std::unique_ptr<Team> enemyTeam;               // direction -1, home at the right end
    engine::GameObject* screenEdgeLeft = nullptr;  // with a BoxCollider2D; the friendly castle
    engine::GameObject* screenEdgeRight = nullptr; // with a BoxCollider2D; the enemy castle
    std::vector<Unit*> barricades;                 // every barricade on the field; they belong to no team
    int unitId = 0;                                // the next unit id; Team::BuildUnit takes it
    std::vector<Mine*> mines;                      // the gold mines in placing order; the scene owns them
    engine::GameObject* friendlyWall = nullptr;    // made by the level
    engine::GameObject* enemyWall = nullptr;
    Statue* friendlyStatue = nullptr; // placed by the level; null when none
    Statue* enemyStatue = nullptr;
    Level* level = nullptr; // the level of this battle; the scene owns it
    bool isSetUp = false;
    bool hasStarted = false; // the starting units have been built
    bool hasEnded = false;   // a result has been decided
    bool isShopOpen = false; // the shop lies over the battle
    Team* winningTeam = nullptr;
    engine::WorldRect cameraBounds{};           // only the x range is used: where the camera's x may go
    double timeStartPlay = 0.0;                 // game time the level was loaded
    bool isPlaying = false;                     // from level load until a win
    engine::Vec2 scrollViewportSizePx{};        // the scroll view's viewport: the screen's pixel size
    engine::Vec2 scrollContentSizePx{};         // its content: the field's width in pixels
    float scrollNormalizedX = 0.f;              // the scroll view's horizontal position, 0..1
    float pixelsToUnits = 0.f;                  // world width of one screen pixel, measured at set-up
    engine::GameObject* mineTemplate = nullptr; // loaded on the first mine
    /// World y of the lower edge of the HUD's boundary rectangle (`BattleScreens::HudBoundary`)
    /// through the main camera; false when the screens have none.
    bool HudBoundaryWorldY(float& worldY) const;
    /// The battle scene's music voice: an AudioSource on the driver's own object (made when the driver
    /// wakes if the scene gave it none), routed to the mixer's music channel. Not owned.
    engine::AudioSource* backgroundMusic = nullptr;
    std::shared_ptr<const engine::AudioClip> backgroundMusicClip;     // owns the clip the music voice plays
    std::shared_ptr<engine::AudioClipRequest> backgroundMusicRequest; // the level's music while on its way
    bool isBackgroundMusicLooping = true;                             // for the requested music
    int gemReward = 0;                                                // gems the win just shown gave
    bool hasAdvancedCampaign = false; // this battle's win moved the campaign on
    bool wasCampaignFinished = false; // the campaign was finished before this win

private:
    void OnCampaignWin();
    /// Once the music request has settled: its clip into the voice, or the reason into the log.
    void TakeRequestedMusic();
    /// The gems of a win (`ShopData::GenerateGems`) into `gemReward`; the record saved.
    void GiveGemReward();
    /// The stars of a win toward the next chest (`LootBoxData::AwardStars`); nothing without a store.
    void AwardStars(int amount);
    float SecondsSinceLoad() const;
    /// Loads `sceneName` through the loading screen, or the main menu when the scene is not in this build.
    void LeaveFor(std::string_view sceneName);
    // the other modes' records take a battle's result in these steps
    void RecordTournamentWin();
    void RecordTournamentLoss();
    void RecordEndlessDeadsNightWon();
    void RecordEndlessDeadsNightLost();
};
