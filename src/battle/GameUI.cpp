#include "battle/GameUI.h"

#include "battle/AssetCache.h"
#include "battle/BattleServices.h"
#include "battle/Level.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "campaign/CampaignData.h"
#include "campaign/UnitUnlocked.h"
#include "economy/LootBoxData.h"
#include "economy/ShopData.h"
#include "endless_deads/EndlessDeadsData.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundFile.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Drawable.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/UiRect.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/sound/SoundManager.h"
#include "shell/sound/SoundSettingsData.h"
#include "tournament/TournamentData.h"
#include "tournament/TournamentRound.h"
#include "units/Mine.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
/// The palisade's three rows of stakes stand at the back, the middle and the front of the depth band:
/// they draw among the figures by depth (the figures' own sorting order 0), so a soldier sheltering
/// behind the front stakes is hidden by them and one before them is not. (The team has put every
/// picture of the wall at the wall's own depth; the rows are placed after it.)
void DrawWallAmongFigures(engine::GameObject& wall)
{
    struct Row
    {
        std::string_view name;
        float depthY;
    };
    const Row rows[] = {{"PalisadeBack", GameUI::BATTLEFIELD_TOP},
                        {"PalisadeMiddle", (GameUI::BATTLEFIELD_TOP + GameUI::BATTLEFIELD_BOTTOM) / 2.f},
                        {"PalisadeFront", GameUI::BATTLEFIELD_BOTTOM}};
    for (const Row& row : rows)
        for (engine::GameObject* child : wall.Children())
            if (child->Name() == row.name)
            {
                GameUI::SetRenderLayer(*child, row.depthY);
                std::vector<engine::Drawable*> drawables;
                child->GetComponentsInChildren<engine::Drawable>(drawables, true);
                for (engine::Drawable* drawable : drawables)
                    drawable->orderInLayer = 0;
            }
}

BattleScreens defaultScreens;
BattleScreens* currentScreens = &defaultScreens;

// A mine's place: x from the castle along the team's direction, and the depth fraction f (0 back edge,
// 1 front edge).
struct MineSpot
{
    float x;
    float f;
};
constexpr std::array<MineSpot, 4> STANDARD_MINES = {
    {{10.5f, 0.8f}, {10.75f, 0.2f}, {14.f, 0.5f}, {17.5f, 0.8f}}};
constexpr std::array<MineSpot, 2> LIMITED_MINES = {{{12.f, 0.6f}, {22.5f, 0.4f}}};

// The gold-rush field: per row an offset from mid-field, the friendly side's f and the enemy side's f.
struct GoldRushRow
{
    float offset;
    float friendlyF;
    float enemyF;
};
constexpr std::array<GoldRushRow, 8> GOLD_RUSH_MINES = {{{10.5f, 0.2f, 0.8f},
                                                         {10.5f, 0.8f, 0.2f},
                                                         {1.5f, 0.5f, 0.5f},
                                                         {1.5f, 0.2f, 0.8f},
                                                         {3.5f, 0.8f, 0.2f},
                                                         {3.5f, 0.2f, 0.8f},
                                                         {5.5f, 0.4f, 0.7f},
                                                         {4.8f, 0.7f, 0.4f}}};

// Turns the fall effect's hanging point from upright to lying over one second, easing in, so the statue
// lands with the effect's second dust cloud. The friendly statue falls back toward -x (+90 degrees), a
// mirrored enemy statue the other way.
class StatueTopple final : public engine::BehaviourOf<StatueTopple>
{
public:
    static constexpr float FALL_SECONDS = 1.f;

    void Update() override
    {
        if (!pivot || elapsedSeconds >= FALL_SECONDS)
            return;
        elapsedSeconds = std::min(FALL_SECONDS, elapsedSeconds + engine::Time::FrameTime());
        const float t = elapsedSeconds / FALL_SECONDS;
        pivot->GetTransform().SetLocalRotationDegrees(90.f * fallDirection * t * t);
    }

    engine::GameObject* pivot = nullptr; // the point the statue hangs from; not owned
    float fallDirection = 1.f;           // +1 falls toward -x, -1 toward +x
    float elapsedSeconds = 0.f;
};

// The world box of an object's collision box, from its transform: a box moved this frame (the level
// sets the field's ends on the ground) reads right before the physics world has stepped.
engine::WorldRect BoxBoundsOf(const engine::GameObject& object)
{
    const auto* box = object.GetComponent<engine::BoxCollider2D>();
    const engine::Transform& transform = object.GetTransform();
    if (!box)
    {
        const engine::Vec3 p = transform.Position();
        return {{p.x, p.y}, {p.x, p.y}};
    }
    const engine::Vec3 scale = transform.LossyScale();
    const engine::Vec3 c = transform.TransformPoint({box->offset.x, box->offset.y, 0.f});
    const engine::Vec2 half{std::fabs(box->size.x * scale.x) * 0.5f, std::fabs(box->size.y * scale.y) * 0.5f};
    return {{c.x - half.x, c.y - half.y}, {c.x + half.x, c.y + half.y}};
}

float DepthFromFraction(float f)
{
    return GameUI::BATTLEFIELD_TOP + (GameUI::BATTLEFIELD_BOTTOM - GameUI::BATTLEFIELD_TOP) * f;
}
} // namespace

// Depth: world y runs from BATTLEFIELD_BOTTOM (front) to BATTLEFIELD_TOP (back). Everything that moves
// puts its y into its z so farther things draw behind nearer ones, and scales itself linearly between
// BOTTOM_SCALE at the front and TOP_SCALE at the back.

float GameUI::BattlefieldScale(float y)
{
    return TOP_SCALE +
           (BOTTOM_SCALE - TOP_SCALE) * (BATTLEFIELD_TOP - y) / (BATTLEFIELD_TOP - BATTLEFIELD_BOTTOM);
}

int GameUI::layerOrder(float y)
{
    return static_cast<int>(std::lround(-y * 100.f));
}

void GameUI::SetRenderLayer(engine::GameObject& object, float y)
{
    engine::Transform& t = object.GetTransform();
    engine::Vec3 p = t.Position();
    p.z = y;
    t.SetPosition(p);
}

void GameUI::SetRenderLayer(engine::GameObject& object, const engine::GameObject* reference)
{
    const float y = reference ? reference->GetTransform().Position().y : object.GetTransform().Position().y;
    SetRenderLayer(object, y);
}

float GameUI::ScreenWidth()
{
    const engine::Camera* camera = engine::Camera::main;
    return camera ? 2.f * camera->OrthographicSize() * camera->Aspect() : 0.f;
}

bool GameUI::IsOnScreen(engine::Vec3 position)
{
    const engine::Camera* camera = engine::Camera::main;
    if (!camera)
        return false;
    const float halfWidth = ScreenWidth() / 2.f;
    const float cameraX = camera->Position().x;
    return cameraX - halfWidth < position.x && position.x < cameraX + halfWidth;
}

engine::GameObject* GameUI::SpawnEffect(std::string_view effectName, float sortingOrder,
                                        engine::Vec3 location, std::string_view layer)
{
    if (!IsOnScreen(location) || !AssetCache::GetEffectPool(effectName))
        return nullptr;
    engine::GameObject* effect = AssetCache::GetEffect(effectName);
    const int layerIndex = engine::SortingLayers::IndexOf(layer);
    if (layerIndex >= 0)
        if (engine::Drawable* drawable = effect->GetComponentInChildren<engine::Drawable>())
            drawable->sortingLayer = layerIndex;
    SetRenderLayer(*effect, static_cast<const engine::GameObject*>(nullptr));
    effect->GetTransform().SetPosition(location);
    return effect;
}

std::string GameUI::FormatTime(int seconds)
{
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    return fmt::format("{}{}:{}{}", seconds < 600 ? "0" : "", minutes, rest <= 9 ? "0" : "", rest);
}

BattleScreens& GameUI::Screens()
{
    return *currentScreens;
}

void GameUI::SetScreens(BattleScreens* screens)
{
    currentScreens = screens ? screens : &defaultScreens;
}

bool GameUI::IsPaused()
{
    return engine::Time::TimeScale() == 0.f;
}

GameUI::GameUI() = default;

GameUI::GameUI(const GameUI& other)
    : engine::BehaviourOf<GameUI>(other), difficultyModifers(other.difficultyModifers)
{
}

GameUI::~GameUI()
{
    if (instance == this)
        instance = nullptr;
}

void GameUI::Awake()
{
    instance = this;
    Unit::lastHealthRegenTime = 0.f;
    backgroundMusic = Object().GetComponent<engine::AudioSource>();
    if (!backgroundMusic)
        backgroundMusic = Object().AddComponent<engine::AudioSource>();
    backgroundMusic->SetOutputGroup(&engine::AudioMixer::Main().Group(engine::AudioMixer::Channel::MUSIC));
    backgroundMusic->SetLooping(true);
    backgroundMusic->SetPriority(0);
}

void GameUI::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
    // A battle left before its end (quit, restart, the program closing) still reports what it added
    // up, while the services still write where this session's do.
    GetBattleServices().FlushEvents();
    // The voice goes with this object; let go of the clip only once nothing can play it.
    if (backgroundMusic)
        backgroundMusic->SetClip(nullptr);
    backgroundMusicClip.reset();
}

void GameUI::SetBackgroundMusic(std::shared_ptr<const engine::AudioClip> clip)
{
    if (!backgroundMusic)
        return;
    backgroundMusic->SetClip(clip.get());
    backgroundMusicClip = std::move(clip);
    // Music switched off stays silent through the mixer: the voice still runs, so switching music on
    // again in the pause menu brings it back at the right place.
    engine::AudioMixer& mixer = engine::AudioMixer::Main();
    const std::string_view snapshot = SoundSettingsData::GetAudioMixerSnapshotName();
    if (mixer.CurrentSnapshotName() != snapshot)
        mixer.TransitionTo(snapshot, 0.f);
}

void GameUI::RequestBackgroundMusic(std::string_view name, bool isLooping)
{
    isBackgroundMusicLooping = isLooping;
    auto request = std::make_shared<engine::AudioClipRequest>();
    request->Ask(SoundManager::SoundsFolder() / "Music", name);
    backgroundMusicRequest = std::move(request);
    TakeRequestedMusic();
}

void GameUI::TakeRequestedMusic()
{
    const engine::AudioClipRequest& request = *backgroundMusicRequest;
    if (request.IsWaiting())
        return;
    if (request.Clip())
    {
        SetBackgroundMusic(request.Clip());
        if (backgroundMusic)
            backgroundMusic->SetLooping(isBackgroundMusicLooping);
    }
    else
        engine::LogWarning(
            fmt::format("Level music '{}' could not be read ({}); the battle plays without music",
                        request.Name(), request.Error()));
    // A Vorbis loop goes on decoding a stretch a frame while it plays; the request lets go once whole.
    if (!request.IsBusy())
        backgroundMusicRequest.reset();
}

void GameUI::Start()
{
    // A battle whose teams were made by hand (a test field, a showcase scene) has no level to set up.
    if (!isSetUp && !friendlyTeam)
        SetUp();
}

void GameUI::Update()
{
    FollowScreenSize();
    const engine::Input* input = engine::Input::current;
    if (input && input->GetKeyDown(engine::Key::ESCAPE) && !winningTeam)
    {
        // The shop over the battle has its own back key.
        if (isShopOpen)
            engine::Log("Can't use back key while shop is open");
        else
            Screens().TogglePauseMenu();
    }
    if (backgroundMusicRequest)
    {
        if (backgroundMusicRequest->Poll())
            TakeRequestedMusic();
        else if (!backgroundMusicRequest->IsBusy())
            backgroundMusicRequest.reset();
    }
    if (backgroundMusic && backgroundMusic->IsActiveAndEnabled())
    {
        if (IsPaused())
        {
            if (backgroundMusic->IsPlaying())
                backgroundMusic->Pause();
        }
        else if (!backgroundMusic->IsPlaying())
        {
            // Held music goes on where it stopped; music put in during the briefing starts from the top.
            if (backgroundMusic->IsPaused())
                backgroundMusic->UnPause();
            else
                backgroundMusic->Play();
        }
    }
}

bool GameUI::SetUp()
{
    TORVANE_ASSERT(screenEdgeLeft && screenEdgeRight, "the battle scene supplies both ends of the field");
    if (isSetUp)
        return true;
    instance = this;
    if (!AssetCache::DidInit())
        AssetCache::Init(false);
    // One stone-chip emitter for the whole battle: blows on statues and barricades, a smashed barricade.
    if (!StoneParticleSystem::instance && AssetCache::GetEffectPool("StoneChips"))
    {
        engine::GameObject* stones = AssetCache::GetEffect("StoneChips");
        if (!stones->GetComponent<StoneParticleSystem>())
            stones->AddComponent<StoneParticleSystem>();
    }
    level = LoadLevel();
    if (!level)
    {
        engine::LogError(fmt::format("The battle has no level: '{}' could not be loaded", levelToLoad));
        return false;
    }
    isSetUp = true;
    engine::Time::SetTimeScale(0.f);
    Screens().ShowBriefing(*level);
    if (const engine::Camera* camera = engine::Camera::main; camera && camera->ScreenWidthPx() > 0)
        pixelsToUnits = camera->ScreenToWorld({1.f, 1.f}).x - camera->ScreenToWorld({0.f, 0.f}).x;

    friendlyTeam =
        std::make_unique<Team>(screenEdgeLeft, friendlyWall, 1, friendlyStatue, level->friendlyTeam);
    enemyTeam = std::make_unique<Team>(screenEdgeRight, enemyWall, -1, enemyStatue, level->enemyTeam);
    // The statue's own set-up sizes it by its upgrades and drops the level's mirror: face it home again.
    if (enemyStatue)
    {
        engine::Transform& transform = enemyStatue->Object().GetTransform();
        const engine::Vec3 scale = transform.LocalScale();
        transform.SetLocalScale({-std::fabs(scale.x), scale.y, scale.z});
    }
    // A hidden statue is off the field: out of its team's units, so nobody targets it, strikes it,
    // counts it as the team's front or watches its health.
    if (level->levelType == Level::LEVEL_TYPE::LAST_MAN_STANDING)
        for (Team* team : {friendlyTeam.get(), enemyTeam.get()})
            if (Statue* statue = team->statue)
            {
                statue->Object().SetActive(false);
                std::erase(team->units, static_cast<Unit*>(statue));
            }
    friendlyTeam->SetEnemy(enemyTeam.get());
    for (engine::GameObject* wall : {friendlyWall, enemyWall})
        if (wall)
            DrawWallAmongFigures(*wall);
    InitMines();
    InitBarricades();
    level->LoadAi();
    Screens().OnBattleSetUp();
    if (CampaignData::IsInTournamentMode())
    {
        Screens().HideBriefing();
        // The clock was stopped above, so a wait in game time would never end: count real time.
        engine::Scheduler::Invoke(
            &Object(), 0.01f, [this] { DelayedStartGame(); }, engine::Scheduler::Clock::REAL);
    }
    SetUpScrollRect();
    SetCameraPosition(screenEdgeLeft->GetTransform().Position().x, 1.f);
    constexpr std::array<std::string_view, 3> PLAY_EVENTS = {"Play Classic", "Play Tournament",
                                                             "Play Zaruduz Urizu"};
    Screens().ReportEvent(PLAY_EVENTS[static_cast<std::size_t>(level->GetGameType())], "");
    return true;
}

Level* GameUI::LoadLevel()
{
    timeStartPlay = engine::Time::GameTime();
    isPlaying = true;
    Level* loaded = nullptr;
    if (engine::GameObject* tagged = engine::GameObject::FindWithTag("Level"))
        loaded = tagged->GetComponent<Level>();
    if (!loaded)
        loaded = Level::Load(levelToLoad);
    if (!loaded)
        return nullptr;
    loaded->LoadLevel();
    Screens().ReportEvent("Level Start", levelToLoad);
    return loaded;
}

void GameUI::InitMines()
{
    if (!level || level->goldDistrubtionType == Level::GOLD_DISTRIBUTION_TYPE::NONE)
        return;
    InitMinesForATeam(*friendlyTeam);
    if (level->levelType == Level::LEVEL_TYPE::STANDARD)
        InitMinesForATeam(*enemyTeam);
    InitMinesForGoldRush();
}

void GameUI::InitMinesForATeam(const Team& team)
{
    std::span<const MineSpot> spots;
    // A gold-rush field keeps each side's own four mines as well (8 + 16 in a STANDARD level).
    if (level->goldDistrubtionType == Level::GOLD_DISTRIBUTION_TYPE::STANDARD ||
        level->goldDistrubtionType == Level::GOLD_DISTRIBUTION_TYPE::GOLD_RUSH)
        spots = STANDARD_MINES;
    else if (level->goldDistrubtionType == Level::GOLD_DISTRIBUTION_TYPE::LIMITED)
        spots = LIMITED_MINES;
    const float castleX = team.castle->GetTransform().Position().x;
    const auto direction = static_cast<float>(team.direction);
    for (const MineSpot& spot : spots)
        InitMine({castleX + spot.x * direction, DepthFromFraction(spot.f), 0.f}, &team);
}

void GameUI::InitMinesForGoldRush()
{
    if (level->goldDistrubtionType != Level::GOLD_DISTRIBUTION_TYPE::GOLD_RUSH)
        return;
    const float leftX = friendlyStatue ? friendlyStatue->Position().x : FieldLeftX();
    const float rightX = enemyStatue ? enemyStatue->Position().x : FieldRightX();
    const float middleX = (leftX + rightX) / 2.f;
    for (const GoldRushRow& row : GOLD_RUSH_MINES)
    {
        InitMine({middleX - row.offset, DepthFromFraction(row.friendlyF), 0.f}, friendlyTeam.get());
        InitMine({middleX + row.offset, DepthFromFraction(row.enemyF), 0.f}, enemyTeam.get());
    }
}

Mine* GameUI::InitMine(engine::Vec3 position, const Team* team)
{
    if (!mineTemplate)
        mineTemplate = engine::Templates::Load("Fixtures/Mine");
    engine::GameObject* object =
        mineTemplate ? engine::GameObject::Instantiate(*mineTemplate) : engine::GameObject::Create("Mine");
    object->SetActive(true);
    if (team)
        position.x += team->GetXOffsetFromY(position.x, position.y);
    object->GetTransform().SetPosition(position);
    Mine* mine = object->GetComponent<Mine>();
    if (!mine)
        mine = object->AddComponent<Mine>();
    mines.push_back(mine);
    return mine;
}

void GameUI::InitBarricades()
{
    // A barricade bought in the armory stands for one night. The record keeps it until the night is
    // over, so a night played again after an early quit or a crash still has it.
    if (level && level->GetGameType() == Level::GAME_TYPE::ENDLESS_DEADS && EndlessDeadsData::_hasBarricade)
        level->hasBarricades = true;
    if (level && level->hasBarricades)
        InitBarricade(enemyTeam.get());
}

void GameUI::StartGame()
{
    TORVANE_ASSERT(isSetUp, "the battle starts after its set-up");
    if (hasStarted)
        return;
    hasStarted = true;
    for (UnitType kind : level->friendlyTeam.startingUnits)
        friendlyTeam->BuildUnit(kind, true);
    for (UnitType kind : level->enemyTeam.startingUnits)
        enemyTeam->BuildUnit(kind, true);
    if (level->levelType == Level::LEVEL_TYPE::STANDARD)
        for (int i = 0; i < difficultyModifers.extraMiners; ++i)
            enemyTeam->BuildUnit(UnitType::MINER, true);
}

void GameUI::DelayedStartGame()
{
    engine::Time::SetTimeScale(1.f);
    StartGame();
}

void GameUI::Win()
{
    if (hasEnded)
        return;
    isPlaying = false;
    Screens().ReportEvent("Level Complete",
                          fmt::format("{} {:.0f}", levelToLoad, engine::Time::GameTime() - timeStartPlay));
    OnWin();
}

void GameUI::OnWin()
{
    engine::Scheduler::Invoke(&Object(), 4.f, [this] { DelayedWin(); });
    winningTeam = friendlyTeam.get();
    StatueFall();
    hasEnded = true;
    GetBattleServices().FlushEvents();
}

void GameUI::Lose()
{
    engine::Log("Lose");
    if (hasEnded)
        return;
    engine::Scheduler::Invoke(&Object(), 3.f, [this] { DelayedLose(); });
    winningTeam = enemyTeam.get();
    StatueFall();
    hasEnded = true;
    GetBattleServices().FlushEvents();
    if (level && level->personality && level->GetGameType() == Level::GAME_TYPE::TOURNAMENT)
        level->personality->Say(level->personality->aiWon);
}

void GameUI::StatueFall()
{
    if (winningTeam == enemyTeam.get() && level && level->GetGameType() == Level::GAME_TYPE::ENDLESS_DEADS)
    {
        engine::Log("No statue fall if in zaruduz urizu mode and has lost");
        return;
    }
    if (!winningTeam || !winningTeam->enemyTeam || !winningTeam->enemyTeam->statue)
        return;
    Statue& statue = *winningTeam->enemyTeam->statue;
    // The fall is once per battle and holds the statue to the end, so it is not pooled.
    engine::GameObject* fallTemplate = engine::Templates::Load("Fixtures/StatueDeath");
    if (!fallTemplate)
    {
        engine::LogWarning("No \"StatueDeath\" fixture: the statue stays standing");
        return;
    }
    engine::GameObject* effect = engine::GameObject::Instantiate(*fallTemplate);
    engine::GameObject::Destroy(fallTemplate);
    effect->SetActive(true);
    const engine::Vec3 statuePosition = statue.Position();
    const float x = BoxBoundsOf(statue.Object()).Center().x;
    effect->GetTransform().SetPosition({x, statuePosition.y, statuePosition.z});
    SetRenderLayer(*effect, static_cast<const engine::GameObject*>(nullptr));
    auto* fall = effect->GetComponent<StatueDeath>();
    if (!fall)
    {
        fall = effect->AddComponent<StatueDeath>();
        fall->statueParentName = "statueParent";
        fall->Awake();
    }
    fall->HoldStatue(statue);
    auto* topple = effect->GetComponent<StatueTopple>();
    if (!topple)
        topple = effect->AddComponent<StatueTopple>();
    topple->pivot = fall->statueParent;
    topple->elapsedSeconds = 0.f;
    topple->fallDirection = statue.Object().GetTransform().LocalScale().x < 0.f ? -1.f : 1.f;
}

void GameUI::DelayedWin()
{
    // TODO: the full-screen advert with placement "Win" comes first once adverts join the battle.
    OnDelayedWin();
}

// ---- the result, by mode
//
// This is the one place where the end of a battle branches by game type. The campaign branch is
// complete; the tournament and Zaruduz Urizu branches call small named steps (RecordTournamentWin,
// RecordEndlessDeadsNightWon, ...) where those modes' records take the result, and leave for the
// mode's own screen once it exists (the main menu until then).

bool GameUI::CanRecordProgress()
{
    // A battle run by a test or the simulator without a preference store records nothing.
    return engine::PreferenceStore::instance != nullptr;
}

bool GameUI::IsCampaignsNextBattle() const
{
    if (!CanRecordProgress())
        return false;
    const int level = CampaignData::isCampaignFinished
                          ? std::clamp(CampaignData::finishedCampaignLevelSelected, 1,
                                       static_cast<int>(CampaignData::levels.size()))
                          : CampaignData::level;
    return levelToLoad == CampaignData::LevelName(level);
}

float GameUI::SecondsSinceLoad() const
{
    return static_cast<float>(engine::Time::GameTime() - timeStartPlay);
}

void GameUI::GiveGemReward()
{
    gemReward = CanRecordProgress()
                    ? ShopData::GenerateGems(static_cast<int>(std::floor(engine::Time::GameTime())),
                                             CampaignData::difficulty)
                    : 0;
    if (CanRecordProgress())
        CampaignData::Save();
}

void GameUI::AwardStars(int amount)
{
    if (CanRecordProgress())
        LootBoxData::AwardStars(amount);
}

void GameUI::OnDelayedWin()
{
    switch (level ? level->GetGameType() : Level::GAME_TYPE::CAMPAIGN)
    {
    case Level::GAME_TYPE::CAMPAIGN:
        OnCampaignWin();
        break;
    case Level::GAME_TYPE::TOURNAMENT:
        engine::Log("Won a tournament level");
        RecordTournamentWin();
        engine::Time::SetTimeScale(0.f);
        GiveGemReward();
        Screens().ShowWinResult();
        AwardStars(CanRecordProgress() && TournamentData::HasWonTournament()
                       ? LootBoxData::STARS_FOR_WINNING_TOURNAMNET
                       : LootBoxData::STARS_FOR_TOURNAMNET);
        break;
    case Level::GAME_TYPE::ENDLESS_DEADS:
        // The night's record (its army, gold, kills and the night's upgrade points) was written by the
        // night director as the night was won; the sunrise goes on behind the result.
        engine::Log("Won an zaruduz urizu day");
        RecordEndlessDeadsNightWon();
        GiveGemReward();
        Screens().ShowWinResult();
        AwardStars(LootBoxData::STARS_FOR_ENDLESS_DEADS);
        break;
    }
}

void GameUI::OnCampaignWin()
{
    hasAdvancedCampaign = false;
    bool isNotFinished = true;
    wasCampaignFinished = CampaignData::isCampaignFinished;
    engine::Log(fmt::format("Was campaign already finished: {}", wasCampaignFinished));
    if (IsCampaignsNextBattle())
    {
        if (!wasCampaignFinished)
            GetBattleServices().ReportEvent(fmt::format("Finish Level {}", CampaignData::level), 1);
        isNotFinished = CampaignData::NextLevel();
        engine::Log(fmt::format("Is not finished campaign: {}", isNotFinished));
        hasAdvancedCampaign = true;
        if (!wasCampaignFinished)
        {
            CampaignData::time += SecondsSinceLoad();
            CampaignData::totalTime += SecondsSinceLoad();
        }
    }
    else
        engine::Log(fmt::format("{} is not the campaign's next battle: the campaign stays where it was",
                                levelToLoad));
    engine::Time::SetTimeScale(0.f);
    Screens().ReportEvent("Level Completed", levelToLoad);
    GiveGemReward();
    if (isNotFinished || wasCampaignFinished)
    {
        Screens().ShowWinResult();
        AwardStars(LootBoxData::STARS_FOR_CAMPAIGN);
    }
    else
    {
        static constexpr std::array<std::string_view, 3> FINISH_ACHIEVEMENTS = {
            "FINISH_NORMAL", "FINISH_HARD", "FINISH_INSANE"};
        GetBattleServices().UnlockAchievement(
            FINISH_ACHIEVEMENTS[static_cast<std::size_t>(std::clamp(CampaignData::difficulty, 0, 2))]);
        AwardStars(LootBoxData::STARS_FOR_COMPLETING_CAMPAIGN);
        if (CampaignData::upgradePoints == 24)
            GetBattleServices().UnlockAchievement("DONT_NEED_NO_UPGRADES");
        CampaignData::Save();
        LoadingScreen::LoadLevel("EndOfGame");
    }
    if (CanRecordProgress())
        CampaignData::Save();
}

void GameUI::DelayedLose()
{
    engine::Time::SetTimeScale(0.f);
    switch (level ? level->GetGameType() : Level::GAME_TYPE::CAMPAIGN)
    {
    case Level::GAME_TYPE::CAMPAIGN:
        if (!CampaignData::isCampaignFinished && IsCampaignsNextBattle())
        {
            // Saved at once, so the lost battle's time reaches the slot's total play time once.
            CampaignData::totalTime += SecondsSinceLoad();
            CampaignData::Save();
        }
        Screens().ShowLoseResult();
        break;
    case Level::GAME_TYPE::TOURNAMENT:
        RecordTournamentLoss();
        Quit();
        break;
    case Level::GAME_TYPE::ENDLESS_DEADS:
        // The defeat stays up a moment (the loading screen would cover it at once), then the run's end.
        Screens().ShowLoseResult();
        engine::Scheduler::Invoke(
            &Object(), NIGHT_DEFEAT_SECONDS, [this] { Quit(); }, engine::Scheduler::Clock::REAL);
        break;
    }
}

void GameUI::Restart()
{
    // TODO: the full-screen advert with placement "Restart" comes first once adverts join the battle.
    OnRestart();
}

void GameUI::OnRestart()
{
    Screens().ReportEvent("RESTART", levelToLoad);
    engine::Time::SetTimeScale(1.f);
    switch (level ? level->GetGameType() : Level::GAME_TYPE::CAMPAIGN)
    {
    case Level::GAME_TYPE::CAMPAIGN:
        if (!CampaignData::isCampaignFinished && IsCampaignsNextBattle() && !hasEnded)
        {
            CampaignData::totalTime += SecondsSinceLoad();
            CampaignData::Save();
        }
        engine::SceneManager::Load("Game");
        break;
    case Level::GAME_TYPE::TOURNAMENT:
        RecordTournamentLoss();
        LeaveFor(TOURNAMENT_SCENE);
        break;
    case Level::GAME_TYPE::ENDLESS_DEADS:
        break;
    }
}

void GameUI::ShowUnlockOrQuit()
{
    engine::Log(fmt::format("Show unlock: {}", CampaignData::level));
    using Card = UnitUnlocked::UnitType;
    if (hasAdvancedCampaign && !wasCampaignFinished)
        switch (CampaignData::level)
        {
        case 2:
            UnitUnlocked::AddUnitToUnlock(Card::ARCHER);
            UnitUnlocked::AddUnitToUnlock(Card::CASTLE_ARCHER);
            break;
        case 4:
            UnitUnlocked::AddUnitToUnlock(Card::RURIDUZUZE);
            break;
        case 5:
            UnitUnlocked::AddUnitToUnlock(Card::ZOVUVAZI);
            break;
        case 7:
            UnitUnlocked::AddUnitToUnlock(Card::ZAVAZEZO);
            break;
        case 10:
            UnitUnlocked::AddUnitToUnlock(Card::GIANT);
            break;
        default:
            break;
        }
    if (UnitUnlocked::unitsToUnlock.empty())
    {
        Quit();
        return;
    }
    Screens().ShowUnitUnlockedMenu();
}

void GameUI::Quit()
{
    Screens().ReportEvent("QUIT", levelToLoad);
    engine::Time::SetTimeScale(0.f);
    if (backgroundMusic)
    {
        backgroundMusic->Stop();
        backgroundMusic->SetEnabled(false);
    }
    engine::Log("Quit the battle");
    switch (level ? level->GetGameType() : Level::GAME_TYPE::CAMPAIGN)
    {
    case Level::GAME_TYPE::CAMPAIGN:
        CampaignProgressToNextScreen();
        break;
    case Level::GAME_TYPE::TOURNAMENT:
        // A round left before it was won (lost, or abandoned from the pause menu) ends the tournament:
        // it is never played again for free.
        if (winningTeam != friendlyTeam.get())
            RecordTournamentLoss();
        LeaveFor(TOURNAMENT_SCENE);
        break;
    case Level::GAME_TYPE::ENDLESS_DEADS:
        if (winningTeam == friendlyTeam.get())
            LeaveFor("Armory");
        else
        {
            RecordEndlessDeadsNightLost();
            LeaveFor(END_OF_DEADS_SCENE);
        }
        break;
    }
}

void GameUI::OpenShop()
{
    if (isShopOpen || winningTeam)
        return;
    if (!Screens().OpenShop())
        return;
    isShopOpen = true;
    engine::Time::SetTimeScale(0.f);
}

void GameUI::CloseShop()
{
    if (!isShopOpen)
        return;
    isShopOpen = false;
    Screens().CloseShop();
    engine::Time::SetTimeScale(1.f);
}

void GameUI::CampaignProgressToNextScreen()
{
    // The armory after a won battle (not after the last one); the map after a loss, a battle left
    // from the pause menu, or in a finished campaign.
    const bool isWon = winningTeam && winningTeam == friendlyTeam.get();
    LeaveFor(CampaignData::isCampaignFinished || !isWon ? "Map" : "Armory");
}

void GameUI::MainMenu()
{
    Screens().ReportEvent("CLICK_MAIN_MENU", levelToLoad);
    LeaveFor("MainMenu");
}

void GameUI::SaveAndQuitForEndlessDeads()
{
    if (SecondsSinceLoad() >= SAVE_AND_QUIT_SECONDS)
    {
        Screens().ShowCanNotSaveAndQuit();
        return;
    }
    // Nothing of the night has reached the run's record: forgetting its kills and kinds leaves the run
    // where the night found it.
    EndlessDeadsData::ForgetNight();
    if (backgroundMusic)
    {
        backgroundMusic->Stop();
        backgroundMusic->SetEnabled(false);
    }
    engine::Log("Zaruduz Urizu: the night is left, to be played again");
    LeaveFor(ENDLESS_DEADS_MENU_SCENE);
}

void GameUI::LeaveFor(std::string_view sceneName)
{
    // A mode whose screens are not in this build yet goes back to the main menu, never nowhere.
    if (!engine::SceneManager::IsRegistered(sceneName))
    {
        engine::Log(fmt::format("No {} screen in this build: back to the main menu", sceneName));
        sceneName = "MainMenu";
    }
    LoadingScreen::LoadLevel(sceneName);
}

// The other modes' records take a battle's result here (their developers add the calls).

void GameUI::RecordTournamentWin()
{
    if (CanRecordProgress())
        TournamentRound::OnRoundWon();
}

void GameUI::RecordTournamentLoss()
{
    if (CanRecordProgress())
        TournamentRound::OnRoundLost();
}

void GameUI::RecordEndlessDeadsNightWon()
{
    // The night director wrote the whole outcome in one commit the moment the night was won (the army,
    // gold, kills, the night count and the run's two upgrade points), so a night is never counted
    // twice, not even after a crash here; the win screen reads the kills from the record.
    // TODO: the mode's stars toward the next chest once the chests exist.
}

void GameUI::RecordEndlessDeadsNightLost()
{
    // The night director ended the run the moment the statue fell (reported, best run kept, a fresh
    // run set up), so closing the game before this screen cannot bring the lost night back.
}

void GameUI::SetUpScrollRect()
{
    const engine::Camera* camera = engine::Camera::main;
    const float left = FieldLeftX();
    const float right = FieldRightX();
    const float width = ScreenWidth();
    // A field narrower than the view would give a negative range: the camera then stays in its middle.
    const float range = std::max(0.f, (right - left) - width);
    const float centre = (left + right) / 2.f;
    cameraBounds.min = {centre - range / 2.f, 0.f};
    cameraBounds.max = {centre + range / 2.f, 0.f};
    if (camera && width > 0.f)
    {
        const auto screenWidthPx = static_cast<float>(camera->ScreenWidthPx());
        const auto screenHeightPx = static_cast<float>(camera->ScreenHeightPx());
        scrollViewportSizePx = {screenWidthPx, screenHeightPx};
        scrollContentSizePx = {(right - left) * screenWidthPx / width, screenHeightPx};
    }
    scrollNormalizedX = 0.f;
}

void GameUI::FollowScreenSize()
{
    const engine::Camera* camera = engine::Camera::main;
    if (!isSetUp || !camera || camera->ScreenWidthPx() <= 0 || camera->ScreenHeightPx() <= 0)
        return;
    if (scrollViewportSizePx.x == static_cast<float>(camera->ScreenWidthPx()) &&
        scrollViewportSizePx.y == static_cast<float>(camera->ScreenHeightPx()))
        return;
    // The window was resized or went fullscreen: the view is wider or narrower, so the camera's range
    // and the scroll view's content change; the camera keeps its place, within the new range.
    const float cameraX = camera->Position().x;
    SetUpScrollRect();
    pixelsToUnits = camera->ScreenToWorld({1.f, 1.f}).x - camera->ScreenToWorld({0.f, 0.f}).x;
    SetCameraPosition(cameraX, 1.f);
}

void GameUI::SetCameraPosition(float position, float lerp)
{
    engine::Camera* camera = engine::Camera::main;
    if (!camera)
        return;
    engine::Vec3 p = camera->Position();
    const float t = std::clamp(lerp, 0.f, 1.f);
    float x = p.x + (position - p.x) * t;
    x = std::clamp(x, cameraBounds.min.x, cameraBounds.max.x);
    const float range = cameraBounds.Size().x;
    scrollNormalizedX = range > 0.f ? (x - cameraBounds.min.x) / range : 0.f;
    p.x = x;
    camera->SetPosition(p);
}

void GameUI::ScrollRectMove(engine::Vec2 position)
{
    engine::Camera* camera = engine::Camera::main;
    if (!camera || GetBattleServices().PlayerUnit() || winningTeam)
        return;
    engine::Vec3 p = camera->Position();
    p.x = cameraBounds.min.x + position.x * cameraBounds.Size().x;
    camera->SetPosition(p);
    scrollNormalizedX = position.x;
    if (level)
        level->UpdateBackgroundParallax();
}

void GameUI::FixedUpdate()
{
    if (friendlyTeam)
        friendlyTeam->Update();
    if (enemyTeam)
        enemyTeam->Update();
}

Unit* GameUI::InitBarricade(const Team* team)
{
    TORVANE_ASSERT(friendlyTeam && enemyTeam, "barricades are placed once both teams exist");
    engine::Log("Init Barricade");
    Unit* barricade = Unit::CreateUnit(UnitType::BARRICADE);
    const float leftX = friendlyTeam->statue ? friendlyTeam->statue->Position().x : FieldLeftX();
    const float rightX = enemyTeam->statue ? enemyTeam->statue->Position().x : FieldRightX();
    barricade->SetPosition({(leftX + rightX) / 2.f, (BATTLEFIELD_TOP + BATTLEFIELD_BOTTOM) / 2.f, 0.f});
    const float mirror = team ? static_cast<float>(team->direction) : 1.f;
    barricade->ObjectTransform().SetLocalScale({mirror, 1.f, 1.f});
    barricade->Init(nullptr);
    barricades.push_back(barricade);
    return barricade;
}

bool GameUI::HudBoundaryWorldY(float& worldY) const
{
    const engine::Camera* camera = engine::Camera::main;
    const engine::UiRect* hudBoundary = Screens().HudBoundary();
    if (!hudBoundary || !camera || camera->ScreenHeightPx() <= 0)
        return false;
    const engine::UiScreenRect rect = engine::UiRect::ScreenRectOf(hudBoundary->Object());
    worldY = camera->ScreenToWorld({rect.Center().x, rect.max.y}).y;
    return true;
}

float GameUI::FieldLeftX() const
{
    TORVANE_ASSERT(screenEdgeLeft != nullptr, "the battlefield has no left end");
    return BoxBoundsOf(*screenEdgeLeft).max.x;
}

float GameUI::FieldRightX() const
{
    TORVANE_ASSERT(screenEdgeRight != nullptr, "the battlefield has no right end");
    return BoxBoundsOf(*screenEdgeRight).min.x;
}
