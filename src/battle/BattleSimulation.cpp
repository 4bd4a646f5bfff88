#include "battle/BattleSimulation.h"

#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/LiveBattleServices.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/TeamAIController.h"
#include "battle/Unit.h"
#include "campaign/CampaignData.h"
#include "endless_deads/EndlessDeads.h"
#include "endless_deads/EndlessDeadsData.h"
#include "endless_deads/NightArmyCommander.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/Json.h"
#include "platform/data/PreferenceStore.h"
#include "platform/draw/Camera.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/UiLayout.h"
#include "shell/sound/SoundManager.h"
#include "tournament/TournamentData.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace
{

/// Collects the errors logged while a battle is being built: a template or level that fails to read
/// says so through the log, and a simulation built on it would measure something else.
/// Every line still reaches the observer that was there before (the runner's warnings on standard
/// error), which is put back when the set-up is over.
struct SetUpErrors
{
    std::vector<std::string>* errors = nullptr;
    engine::LogSink previous = nullptr;
    void* previousContext = nullptr;

    static void Sink(engine::LogLevel level, std::string_view text, void* context)
    {
        auto* self = static_cast<SetUpErrors*>(context);
        if (level == engine::LogLevel::ERROR)
            self->errors->emplace_back(text);
        else if (self->previous)
            self->previous(level, text, self->previousContext); // errors are reported with the failure
    }
};

BattleTeamResult TeamResultOf(const Team& team)
{
    BattleTeamResult result;
    result.gold = team.gold;
    result.population = team.population;
    result.militaryPopulation = team.militaryPopulation;
    result.unitsBuilt = team.unitsBuilt;
    result.itemsCast = team.itemsCast;
    result.unitsLost = team.unitsLost;
    if (team.statue)
    {
        result.statueHealth = std::max(0.f, team.statue->health);
        result.statueMaxHealth = team.statue->maxHealth;
    }
    return result;
}

engine::Json TeamJson(const BattleTeamResult& team)
{
    engine::Json json = engine::Json::Object();
    json.Set("gold", team.gold);
    json.Set("population", team.population);
    json.Set("militaryPopulation", team.militaryPopulation);
    engine::Json built = engine::Json::Object();
    for (const auto& kind : UNIT_TYPE_NAMES)
        if (const int count = team.unitsBuilt[static_cast<std::size_t>(kind.value)]; count > 0)
            built.Set(kind.name, count);
    json.Set("unitsBuilt", std::move(built));
    engine::Json cast = engine::Json::Object();
    for (const auto& item : ShopData::ITEM_NAMES)
        if (const int count = team.itemsCast[static_cast<std::size_t>(item.value)]; count > 0)
            cast.Set(item.name, count);
    json.Set("itemsCast", std::move(cast));
    json.Set("unitsLost", team.unitsLost);
    json.Set("statueHealth", team.statueHealth);
    json.Set("statueMaxHealth", team.statueMaxHealth);
    return json;
}

} // namespace

const char* BattleResult::WinnerName(Winner winner)
{
    switch (winner)
    {
    case Winner::FRIENDLY:
        return "friendly";
    case Winner::ENEMY:
        return "enemy";
    case Winner::NONE:
        break;
    }
    return "none";
}

std::string BattleResult::ToJson(bool isPretty) const
{
    engine::Json json = engine::Json::Object();
    json.Set("level", level);
    if (!opponent.empty())
        json.Set("opponent", opponent);
    json.Set("seed", seed);
    json.Set("difficulty", difficulty);
    json.Set("winner", WinnerName(winner));
    json.Set("gameSeconds", gameSeconds);
    json.Set("physicsSteps", physicsSteps);
    json.Set("wallSeconds", wallSeconds);
    json.Set("realtimeFactor", RealtimeFactor());
    json.Set("friendly", TeamJson(friendly));
    json.Set("enemy", TeamJson(enemy));
    if (night)
        json.Set("night", night->ToJson());
    return engine::ToText(json, isPretty);
}

BattleSimulation::BattleSimulation() = default;

BattleSimulation::~BattleSimulation()
{
    // Everything the battle made goes with it, so the next battle in this process starts clean.
    GameUI::SetScreens(nullptr);
    SetBattleServices(nullptr);
    GameUI::personalityToLoad.reset();
    if (isTournament)
        CampaignData::SetSaveSlot(0);
    engine::Time::SetTimeScale(1.f);
    SoundManager::isMuted = false;
    engine::SkeletonAnimation::SetFiguresDrawn(true);
    engine::FrameLoop::Reset();
    engine::Physics2D::Reset();
    camera.reset();
    if (engine::PreferenceStore::instance == store.get())
        engine::PreferenceStore::instance = nullptr;
}

bool BattleSimulation::SetUp(const BattleSimulationOptions& battleOptions, std::vector<std::string>& errors)
{
    options = battleOptions;
    const std::size_t firstError = errors.size();

    // The store opens outside the error collector: as in the game, a damaged store is moved aside and
    // a fresh one made, and a store that cannot be opened keeps the run in memory. Damaged records
    // read as their defaults later, with warnings. The battle runs either way; only the level and the
    // templates (errors in the log) can stop it.
    store = std::make_unique<engine::PreferenceStore>();
    if (!store->Open(options.storePath.empty() ? std::string_view(":memory:") : options.storePath))
        engine::LogWarning(fmt::format("the preference store '{}' could not be opened; the battle runs with "
                                       "one in memory",
                                       options.storePath));
    engine::PreferenceStore::instance = store.get();
    CampaignData::SetDifficulty(options.difficulty);
    if (options.campaignLevel > 0)
    {
        // The slot's record as the campaign would have it on reaching this level.
        CampaignData::SetSaveSlot(0);
        CampaignData::Load();
        CampaignData::level = options.campaignLevel;
        CampaignData::difficulty = options.difficulty;
        CampaignData::upgrades.clear();
        for (const auto& [key, upgradeLevel] : options.campaignUpgrades)
            CampaignData::upgrades.insert_or_assign(key, upgradeLevel);
        CampaignData::Save();
    }
    if (options.night)
    {
        options.level = std::string(ENDLESS_DEADS_LEVEL);
        EndlessDeadsData::ResetToProgramStart();
        PrepareNight(*options.night);
    }

    SetUpErrors collector{&errors};
    engine::GetLogSink(collector.previous, collector.previousContext);
    engine::SetLogSink(&SetUpErrors::Sink, &collector);

    engine::FrameLoop::Reset();
    // One frame per physics step: nothing draws, so frames between steps would only cost time.
    engine::FrameLoop::SetDeterministicFrameTime(engine::Time::FIXED_STEP_SECONDS);
    engine::Random::Game().Seed(options.seed);
    if (!options.tournamentOpponent.empty())
    {
        // A round as the tournament sets it up: its own save slot, every kind unlocked, the
        // tournament's difficulty sets, and the opponent pending for the map to attach.
        isTournament = true;
        CampaignData::SetSaveSlot(CampaignData::TOURNAMENT_SAVE_SLOT);
        CampaignData::Load();
        CampaignData::level = static_cast<int>(CampaignData::levels.size());
        CampaignData::difficulty = options.difficulty;
        CampaignData::Save();
        const Personality::Type type = Personality::TypeFromName(options.tournamentOpponent);
        GameUI::personalityToLoad = TournamentData::GetPersonality(type);
        if (!GameUI::personalityToLoad || Personality::TypeName(type) != options.tournamentOpponent)
            errors.push_back(fmt::format("Personalities: there is no personality record of type '{}'",
                                         options.tournamentOpponent));
    }
    services = std::make_unique<LiveBattleServices>();
    SetBattleServices(services.get());
    // Nobody listens: no sound player, no clips, no music. Nobody looks either: figures are posed
    // only in the bones the rules read.
    SoundManager::isMuted = true;
    engine::SkeletonAnimation::SetFiguresDrawn(false);

    RegisterBattleBehaviours(); // the engine's own kinds come with it

    // A view like a phone's in landscape: what is "on screen" decides which sounds and effects play.
    camera = std::make_unique<engine::Camera>();
    camera->MakeMain();
    camera->SetOrthographicSize(5.f);
    camera->SetScreenSizePx(1600, 900);
    camera->SetPosition({0.f, 0.f, -10.f});

    engine::GameObject::Create("AssetCache")->AddComponent<AssetCache>();
    AssetCache::Init(false);

    std::vector<std::string> levelErrors;
    Level* level = Level::Load(options.level, &levelErrors);
    for (std::string& e : levelErrors)
        if (std::find(errors.begin() + firstError, errors.end(), e) == errors.end())
            errors.push_back(std::move(e));
    if (level && isTournament && level->GetGameType() != Level::GAME_TYPE::TOURNAMENT)
        errors.push_back(fmt::format("Levels/{}: a tournament opponent needs a tournament map (\"levelKind\": "
                                     "\"TournamentLevel\" or \"SuperDeathMatchLevel\")",
                                     options.level));

    engine::GameObject* driverObject = engine::GameObject::Create("GameUI");
    driverObject->SetActive(false);
    driver = driverObject->AddComponent<GameUI>();
    auto makeEdge = [](const char* name, float x)
    {
        engine::GameObject* edge = engine::GameObject::Create(name);
        edge->GetTransform().SetPosition({x, 0.f, 0.f});
        edge->AddComponent<engine::BoxCollider2D>()->size = {2.f, 10.f};
        return edge;
    };
    driver->screenEdgeLeft = makeEdge("ScreenEdgeLeft", -options.fieldHalfWidth);
    driver->screenEdgeRight = makeEdge("ScreenEdgeRight", options.fieldHalfWidth);
    driverObject->SetActive(true);

    if (level)
    {
        level->Object().SetActive(true);
        GameUI::levelToLoad = options.level;
        if (!driver->SetUp())
            errors.push_back(fmt::format("Levels/{}: the battle could not be set up", options.level));
    }
    engine::SetLogSink(collector.previous, collector.previousContext);
    if (errors.size() > firstError || !level || !driver->isSetUp)
    {
        if (errors.size() == firstError)
            errors.push_back(fmt::format("Levels/{}: the level could not be loaded", options.level));
        return false;
    }

    if (options.isFriendlyAi && driver->friendlyTeam)
    {
        if (options.night)
            driver->level->friendlyAi = std::make_unique<NightArmyCommander>(*driver->friendlyTeam);
        else
        {
            auto commander = std::make_unique<TeamAIController>(*driver->friendlyTeam);
            commander->itemStock = options.friendlyItems;
            driver->level->friendlyAi = std::move(commander);
        }
    }
    driver->DelayedStartGame();
    startGameSeconds = engine::Time::GameTime();
    startSteps = engine::Time::FixedStepCount();
    return true;
}

void BattleSimulation::Step()
{
    engine::FrameLoop::RunFrame(engine::Time::FIXED_STEP_SECONDS);
}

bool BattleSimulation::IsDecided() const
{
    return driver && driver->winningTeam != nullptr;
}

BattleResult BattleSimulation::Run()
{
    const auto started = std::chrono::steady_clock::now();
    while (!IsDecided() && engine::Time::GameTime() - startGameSeconds < options.maxSeconds)
        Step();
    wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return Result();
}

BattleResult BattleSimulation::Result() const
{
    BattleResult result;
    result.level = options.level;
    result.opponent = options.tournamentOpponent;
    result.seed = options.seed;
    result.difficulty = options.difficulty;
    result.gameSeconds = engine::Time::GameTime() - startGameSeconds;
    result.physicsSteps = engine::Time::FixedStepCount() - startSteps;
    result.wallSeconds = wallSeconds;
    if (!driver || !driver->friendlyTeam || !driver->enemyTeam)
        return result;
    if (driver->winningTeam == driver->friendlyTeam.get())
        result.winner = BattleResult::Winner::FRIENDLY;
    else if (driver->winningTeam == driver->enemyTeam.get())
        result.winner = BattleResult::Winner::ENEMY;
    result.friendly = TeamResultOf(*driver->friendlyTeam);
    result.enemy = TeamResultOf(*driver->enemyTeam);
    if (options.night)
        result.night = ReportNight(*driver);
    return result;
}
