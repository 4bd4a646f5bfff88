#include "battle/Statue.h"

#include "battle/AssetCache.h"
#include "battle/BattleServices.h"
#include "battle/GameUI.h"
#include "battle/HealthBar.h"
#include "battle/HealthTick.h"
#include "battle/Team.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Time.h"
#include "platform/data/JsonReader.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Drawable.h"
#include "platform/draw/ParticleEmitter.h"
#include "platform/physics/Physics2D.h"
#include "units/BaseAIController.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>
#include <utility>

// A statue earns by the clock, not by frames: an award falls due once more than the period has
// passed since the last one, so a period of 5 s pays on the first step after each 5 s mark.

using MIXER_GROUP = BattleServices::MIXER_GROUP;

namespace
{
float Now()
{
    return static_cast<float>(engine::Time::GameTime());
}

/// A statue stands still and decides nothing.
class StatueAIController final : public BaseAIController
{
public:
    using BaseAIController::BaseAIController;
    void Update() override {}
};

/// Top of the unit's picture, or of its box when it has no picture.
float PictureTop(const Unit& unit)
{
    engine::WorldRect picture;
    if (const engine::Drawable* drawable = unit.GetRenderer(); drawable && drawable->GetWorldBounds(picture))
        return picture.max.y;
    return unit.BoxBoundsFromTransform().max.y;
}

/// Fixtures draw among the figures: the same sorting order as a figure's picture (0 on "Stage"), so
/// that depth alone (z = y) decides who stands in front. Each part's z is set by its fixture's code.
void DrawAmongFigures(engine::GameObject& fixture)
{
    std::vector<engine::Drawable*> drawables;
    fixture.GetComponentsInChildren<engine::Drawable>(drawables, true);
    for (engine::Drawable* drawable : drawables)
        if (!dynamic_cast<HealthBar*>(drawable)) // the bar draws over the battle on its own layer
            drawable->orderInLayer = 0;
}

constexpr std::string_view STATUE_INCOME = "statue_income";
// The statue's bar against a soldier's (0.37 of the authored bar).
constexpr float STATUE_BAR_SCALE = 1.375f;
constexpr std::string_view STATUE_HEALTH = "statue_health";
/// How far an income pop-up climbs over its life (the Rise animation of the "GoldIncome" effects).
constexpr float INCOME_POPUP_RISE = 0.55f;
} // namespace

// ---- Statue

void Statue::Init(Team* newTeam)
{
    BeginFixtureLife(newTeam, std::make_unique<StatueAIController>(*this));
    SetEnabled(true);
    hasBeenDestroyed = false;

    const int healthLevel = GetBattleServices().GetUpgradeLevel(STATUE_HEALTH);
    maxHealth += maxHealth * statueHealthUpgradePercentagePerLevel * static_cast<float>(healthLevel);
    health = maxHealth;
    type = Type::STATUE;

    DrawAmongFigures(Object());
    ShowFixturePicture();
    ShowTeamBanner(newTeam);
    if (HealthBar* bar = GetHealthBar())
    {
        const bool isFriendlySide = newTeam && newTeam->direction == 1;
        bar->barColor = isFriendlySide ? bar->goodColor : bar->badColor;
    }
    lastPassiveIncomeTime = Now();
    engine::Log(fmt::format("STATUE HEALTH: {} / {} (team direction {})", health, maxHealth,
                            newTeam ? newTeam->direction : 0));
}

void Statue::ShowTeamBanner(const Team* newTeam)
{
    // The banners are two pictures, one per side's colour: the statue's picture has no tint.
    const bool isFriendlySide = newTeam && newTeam->direction == 1;
    const float y = Position().y;
    for (const auto& [name, isShown] : {std::pair<std::string_view, bool>{"FriendlyBanner", isFriendlySide},
                                        std::pair<std::string_view, bool>{"EnemyBanner", !isFriendlySide}})
        if (engine::GameObject* banner = Object().FindChild(name))
        {
            banner->SetActive(isShown);
            // Behind the body, which stands at the statue's own depth.
            GameUI::SetRenderLayer(*banner, y + 0.02f);
        }
}

void Statue::SetHealth(int newHealth)
{
    maxHealth = static_cast<float>(newHealth);
    health = maxHealth;
}

void Statue::CreateHealthBar()
{
    if (!GetHealthBar())
        Unit::CreateHealthBar();
    HealthBar* bar = GetHealthBar();
    if (!bar)
        return;
    const float x = BoxBoundsFromTransform().Center().x;
    float y = PictureTop(*this) + 0.65f;
    // A tall statue's bar would stand under the HUD: it comes down to the HUD's lower edge instead.
    if (float boundaryY = 0.f; GameUI::instance && GameUI::instance->HudBoundaryWorldY(boundaryY))
    {
        engine::Log(fmt::format("World y: {:.3f}", boundaryY));
        engine::Log(fmt::format("Health bar y: {:.3f}", y));
        if (y > boundaryY)
        {
            y = boundaryY;
            engine::Log(fmt::format("Adjusted bar y: {:.3f}", y));
        }
    }
    bar->Object().GetTransform().SetPosition({x, y, 0.f});
    // Wide and tall enough to read at a glance from across the screen (about 2.2 by 0.3 units).
    bar->Object().GetTransform().SetLocalScale({STATUE_BAR_SCALE, STATUE_BAR_SCALE, 1.f});
    bar->Show(false);
}

void Statue::Kill(bool isHeadShot, int dir, bool isSpearHeadShot)
{
    (void)isHeadShot;
    (void)dir;
    (void)isSpearHeadShot;
    if (hasBeenDestroyed)
        return;
    hasBeenDestroyed = true;
    // A statue felled by a script rather than a blow still reads as dead to the win condition.
    health = std::min(health, 0.f);
    if (team)
    {
        const auto it = std::find(team->units.begin(), team->units.end(), this);
        if (it != team->units.end())
            team->units.erase(it);
    }
    SetEnabled(false);
    if (HealthBar* bar = GetHealthBar())
        bar->Show(false);
    PlaySoundAt("StatueDestroy", 1.f, 128, MIXER_GROUP::DEFAULT);
    GetBattleServices().OnStatueDestroyed(*this);
}

int Statue::PassiveIncomePerAward() const
{
    const int level = GetBattleServices().GetUpgradeLevel(STATUE_INCOME);
    return static_cast<int>(
        std::floor((passiveIncomePerSecond + passiveIncomeUpgradePerLevel * static_cast<float>(level)) *
                   static_cast<float>(passiveIncomeAwardPeriod)));
}

void Statue::FixedUpdate()
{
    if (!team || !isPassiveIncomeEnabled)
        return;
    const float now = Now();
    if (now - lastPassiveIncomeTime > static_cast<float>(passiveIncomeAwardPeriod))
    {
        const int income = PassiveIncomePerAward();
        team->gold += income;
        lastPassiveIncomeTime = now;
        ShowIncome("GoldIncome", income, 0.f);
    }
}

void Statue::Update()
{
    if (IsDead())
    {
        if (HealthBar* bar = GetHealthBar())
            bar->Show(false);
        return;
    }
    UpdateHealthBar();
}

void Statue::ShowIncome(std::string_view effectName, int amount, float raise) const
{
    if (!team || !team->IsFriendlyTeam() || !AssetCache::GetEffectPool(effectName))
        return;
    const engine::WorldRect b = BoxBoundsFromTransform();
    engine::Vec3 at{b.Center().x + 0.3f, b.max.y + raise, Position().z};
    engine::GameObject* effect = AssetCache::GetEffect(effectName);
    // A tall statue's pop-up would climb behind the HUD's top controls (the stance column): its
    // highest point, the number at the end of its rise, stays under the HUD's band; a second pop-up
    // (the sash's) then sits that much lower instead of higher.
    const HealthTick* tick = effect->GetComponentInChildren<HealthTick>();
    float boundaryY = 0.f;
    if (tick && engine::Camera::main && GameUI::instance && GameUI::instance->HudBoundaryWorldY(boundaryY))
    {
        // Text is sized in interface points (720 to the screen's height), the view's height is twice
        // the camera's orthographic size: a point is orthographicSize / 360 world units.
        const float pointWorld = engine::Camera::main->OrthographicSize() / 360.f;
        const float reach = tick->ObjectTransform().LocalPosition().y + INCOME_POPUP_RISE +
                            (tick->text.fontSize * 0.5f + tick->outlineSize) * pointWorld;
        const float highest = boundaryY - reach;
        if (at.y > highest)
            at.y = highest - raise;
    }
    effect->GetTransform().SetPosition(at);
    char line[16];
    const auto written = fmt::format_to_n(line, sizeof line, "+{}", amount);
    HealthTick::SetTextOn(*effect, std::string_view(line, std::min(written.size, sizeof line)));
}

void Statue::ReadStatueTemplate(engine::JsonReader& r)
{
    type = r.Enum("unitType", std::span(UNIT_TYPE_NAMES), Type::STATUE);
    prefabType = r.Enum("prefabType", std::span(UNIT_TYPE_NAMES), type);
    maxHealth = r.Float("maxHealth", maxHealth);
    health = maxHealth;
    healthBarShowTimeAfterChange = r.Float("healthBarShowTimeAfterChange", healthBarShowTimeAfterChange);
    painSound = r.String("painSound", "");
    spawnSound = r.String("spawnSound", "");
    impactSound = r.String("impactSound", "ImpactStone");
    passiveIncomePerSecond = r.Float("passiveIncomePerSecond", passiveIncomePerSecond);
    passiveIncomeUpgradePerLevel = r.Float("passiveIncomeUpgradePerLevel", passiveIncomeUpgradePerLevel);
    passiveIncomeAwardPeriod = r.Int("passiveIncomeAwardPeriod", passiveIncomeAwardPeriod);
    statueHealthUpgradePercentagePerLevel =
        r.Float("statueHealthUpgradePercentagePerLevel", statueHealthUpgradePercentagePerLevel);
    isPassiveIncomeEnabled = r.Bool("isPassiveIncomeEnabled", isPassiveIncomeEnabled);
    if (!(maxHealth > 0.f))
        r.AddError("maxHealth", fmt::format("must be above 0, got {}", maxHealth));
    if (passiveIncomeAwardPeriod <= 0)
        r.AddError("passiveIncomeAwardPeriod",
                   fmt::format("must be at least 1 second, got {}", passiveIncomeAwardPeriod));
    if (!(passiveIncomePerSecond >= 0.f) || !(passiveIncomeUpgradePerLevel >= 0.f) ||
        !(statueHealthUpgradePercentagePerLevel >= 0.f))
        r.AddError("income and health upgrade rates must not be negative");
}

std::unique_ptr<engine::Behaviour> Statue::FromJson(engine::JsonReader& reader)
{
    auto statue = std::make_unique<Statue>();
    statue->ReadStatueTemplate(reader);
    return statue;
}

// ---- MainStatue

void MainStatue::Init(Team* newTeam)
{
    Statue::Init(newTeam);
    SetUpgrades(*this);
    if (newTeam && newTeam->direction == 1)
        SetupSkinSash();
    lastSashIncomeUpdate = 3.f;
    lastSashHealTime = 1.5f;
}

engine::GameObject* MainStatue::FindNamed(std::string_view childName) const
{
    if (childName.empty())
        return nullptr;
    engine::GameObject* found = Object().FindChild(childName);
    if (!found)
        engine::LogWarning(
            fmt::format("Statue {}: no child object named \"{}\"", Object().Name(), childName));
    return found;
}

float MainStatue::UpgradeScale() const
{
    return 1.f +
           scaleIncreasePerLevel * static_cast<float>(GetBattleServices().GetUpgradeLevel(STATUE_HEALTH));
}

void MainStatue::SetUpgrades(MainStatue& statue)
{
    const int incomeLevel = GetBattleServices().GetUpgradeLevel(STATUE_INCOME);
    const float y = statue.Position().y;
    for (std::size_t i = 0; i < statue.crowns.size(); ++i)
        if (engine::GameObject* crown = statue.FindNamed(statue.crowns[i]))
        {
            crown->SetActive(static_cast<int>(i) == incomeLevel - 1);
            GameUI::SetRenderLayer(*crown, y - 0.1f);
        }
    const float scale = statue.UpgradeScale();
    statue.ObjectTransform().SetLocalScale({scale, scale, 1.f});
}

void MainStatue::SetScaleForUpgradeMenu()
{
    const float scale = UpgradeScale();
    ObjectTransform().SetLocalScale({scale, scale, scale});
}

void MainStatue::SetupSkinSash()
{
    static constexpr std::array<UnitType, 5> MAIN_KINDS = {
        UnitType::MINER, UnitType::ARCHER, UnitType::RURIDUZUZE, UnitType::ZOVUVAZI, UnitType::ZAVAZEZO};
    const BattleServices& services = GetBattleServices();
    const std::string_view first = services.GetEquippedSkinType(MAIN_KINDS[0]);
    bool isSame = !first.empty() && first != "default";
    for (const UnitType kind : MAIN_KINDS)
        isSame = isSame && services.GetEquippedSkinType(kind) == first;
    isAllSameSkin = isSame;
    const float y = Position().y;
    for (SashSkin& sash : sashSkins)
    {
        sash.spriteObject = FindNamed(sash.sprite);
        if (sash.spriteObject)
        {
            sash.spriteObject->SetActive(isAllSameSkin && sash.name == first);
            // Across the chest: in front of the body, behind the crowns.
            GameUI::SetRenderLayer(*sash.spriteObject, y - 0.05f);
        }
    }
}

void MainStatue::FixedUpdate()
{
    if (team && isAllSameSkin)
    {
        const float now = static_cast<float>(engine::Time::GameTime());
        if (now - lastSashIncomeUpdate > static_cast<float>(passiveSashIncomeAwardPeriod))
        {
            team->gold += 4;
            lastSashIncomeUpdate = now;
            ShowIncome("GoldIncomeSash", 4, 0.2f);
        }
        if (health < maxHealth && now - lastSashHealTime > static_cast<float>(sashHealPeriod))
        {
            Heal(5);
            lastSashHealTime = now;
        }
    }
    Statue::FixedUpdate();
}

std::unique_ptr<engine::Behaviour> MainStatue::FromJson(engine::JsonReader& r)
{
    auto statue = std::make_unique<MainStatue>();
    statue->ReadStatueTemplate(r);
    if (r.Has("crowns"))
        statue->crowns = r.StringArray("crowns");
    statue->scaleIncreasePerLevel = r.Float("scaleIncreasePerLevel", statue->scaleIncreasePerLevel);
    if (r.Has("sashSkins"))
        for (engine::JsonReader& sash : r.Array("sashSkins"))
            statue->sashSkins.push_back({sash.RequireString("name"), sash.RequireString("sprite"), nullptr});
    statue->passiveSashIncomeAwardPeriod =
        r.Int("passiveSashIncomeAwardPeriod", statue->passiveSashIncomeAwardPeriod);
    statue->sashHealPeriod = r.Int("sashHealPeriod", statue->sashHealPeriod);
    if (statue->passiveSashIncomeAwardPeriod <= 0 || statue->sashHealPeriod <= 0)
        r.AddError("passiveSashIncomeAwardPeriod and sashHealPeriod must be at least 1 second");
    return statue;
}

// ---- StatueDeath

void StatueDeath::Awake()
{
    statueParent = statueParentName.empty() ? nullptr : Object().FindChild(statueParentName);
    if (!statueParent)
    {
        if (!statueParentName.empty())
            engine::LogWarning(
                fmt::format("StatueDeath: no child object named \"{}\"; the statue hangs from the effect",
                            statueParentName));
        statueParent = &Object();
    }
}

void StatueDeath::HoldStatue(Unit& statue)
{
    if (!statueParent)
        Awake();
    statue.Object().SetParent(statueParent, true);
}

std::unique_ptr<engine::Behaviour> StatueDeath::FromJson(engine::JsonReader& reader)
{
    auto death = std::make_unique<StatueDeath>();
    death->statueParentName = reader.String("statueParent", "");
    return death;
}

// ---- StoneParticleSystem

void StoneParticleSystem::Awake()
{
    emitter = Object().GetComponent<engine::ParticleEmitter>();
    if (!emitter)
        engine::LogWarning(fmt::format("StoneParticleSystem on {}: no ParticleEmitter; no chips fly", Object().Name()));
}

void StoneParticleSystem::OnEnable()
{
    instance = this;
}

void StoneParticleSystem::OnDisable()
{
    if (instance == this)
        instance = nullptr;
}

int StoneParticleSystem::Emit(engine::Vec3 position, int count)
{
    if (!emitter || count <= 0)
        return 0;
    Object().GetTransform().SetPosition(position);
    return emitter->Emit(count);
}
