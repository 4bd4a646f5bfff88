#include "battle/Barricade.h"

#include "battle/BattleServices.h"
#include "battle/GameUI.h"
#include "battle/HealthBar.h"
#include "platform/core/Random.h"
#include "platform/data/JsonReader.h"
#include "platform/draw/Drawable.h"
#include "platform/physics/Physics2D.h"
#include "units/BaseAIController.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
/// A barricade decides nothing.
class BarricadeAIController final : public BaseAIController
{
public:
    using BaseAIController::BaseAIController;
    void Update() override {}
};

constexpr int STONE_BURSTS = 50;
// How far forward of the barricade's own depth each row of stakes reaches at its front (world y):
// the back rows end at the barricade's middle, the front rows 1.1 in front of it.
constexpr float BACK_ROWS_FRONT_Y = 0.f;
constexpr float FRONT_ROWS_FRONT_Y = -1.1f;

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

} // namespace

void Barricade::Init(Team* newTeam)
{
    BeginFixtureLife(newTeam, std::make_unique<BarricadeAIController>(*this));
    SetEnabled(true);
    type = Type::BARRICADE;
    health = maxHealth;
    if (engine::BoxCollider2D* box = BoxCollider())
        box->SetEnabled(true);
    DrawAmongFigures(Object());
    intactPicture = Object().FindChild("Intact");
    damagedPicture = Object().FindChild("Damaged");
    ShowFixturePicture();
    ShowDamage(false);
    if (HealthBar* bar = GetHealthBar())
    {
        bar->barColor = bar->badColor;
        bar->fill = 1.f;
    }
}

void Barricade::ShowDamage(bool isDamaged)
{
    isShowingDamage = isDamaged;
    const float y = Position().y;
    for (auto [picture, isShown] : {std::pair{intactPicture, !isDamaged}, std::pair{damagedPicture, isDamaged}})
        if (picture)
        {
            picture->SetActive(isShown);
            GameUI::SetRenderLayer(*picture, y);
            // A figure standing inside the barricade's depth is behind its front rows, before its back.
            if (engine::GameObject* back = picture->FindChild("Back"))
                GameUI::SetRenderLayer(*back, y + BACK_ROWS_FRONT_Y);
            if (engine::GameObject* front = picture->FindChild("Front"))
                GameUI::SetRenderLayer(*front, y + FRONT_ROWS_FRONT_Y);
        }
}

void Barricade::CreateHealthBar()
{
    if (!GetHealthBar())
        Unit::CreateHealthBar();
    HealthBar* bar = GetHealthBar();
    if (!bar)
        return;
    const engine::WorldRect box = BoxBoundsFromTransform();
    float top = box.max.y;
    engine::WorldRect picture;
    if (const engine::Drawable* drawable = GetRenderer(); drawable && drawable->GetWorldBounds(picture))
        top = picture.max.y;
    bar->Object().GetTransform().SetPosition({box.Center().x, top + 2.5f, 0.f});
    bar->Object().GetTransform().SetLocalScale({0.6f, 0.6f, 0.6f});
    bar->Show(false);
}

void Barricade::Update()
{
    // Damage only goes one way within a life: a new Init brings the whole picture back.
    if (!isShowingDamage && !IsDead() && health <= maxHealth * damagedHealthFraction)
        ShowDamage(true);
    HealthBar* bar = GetHealthBar();
    if (!bar)
        return;
    if (IsDead())
    {
        bar->Show(false);
        return;
    }
    if (health == maxHealth || bar->IsShown())
        bar->SetBarAmount(health / maxHealth, 0.1f);
    else
        bar->Show(true);
}

void Barricade::Kill(bool isHeadShot, int dir, bool isSpearHeadShot)
{
    (void)isHeadShot;
    (void)dir;
    (void)isSpearHeadShot;
    if (!Object().IsActiveSelf())
        return;
    health = std::min(health, 0.f);
    if (GameUI* ui = GameUI::instance)
    {
        auto& list = ui->barricades;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (HealthBar* bar = GetHealthBar())
        bar->Show(false);
    const engine::Vec3 at = Position();
    Object().SetActive(false);
    PlaySoundAt("BarricadeDestroy", 1.f, 128, BattleServices::MIXER_GROUP::DEFAULT);
    BattleServices& services = GetBattleServices();
    if (!services.HasStoneParticleSystem())
        return;
    constexpr float MIDDLE_Y = (GameUI::BATTLEFIELD_TOP + GameUI::BATTLEFIELD_BOTTOM) / 2.f;
    engine::Random& random = engine::Random::Game();
    for (int i = 0; i < STONE_BURSTS; ++i)
    {
        const float u1 = random.Range(0.f, 1.f);
        const float u2 = random.Range(0.f, 1.f);
        services.EmitStoneParticles({at.x - 0.5f + u1, MIDDLE_Y, -0.5f - 6.f * u2}, random.Range(0, 2) + 1);
    }
}

std::unique_ptr<engine::Behaviour> Barricade::FromJson(engine::JsonReader& r)
{
    auto barricade = std::make_unique<Barricade>();
    barricade->type = r.Enum("unitType", std::span(UNIT_TYPE_NAMES), UnitType::BARRICADE);
    barricade->prefabType = r.Enum("prefabType", std::span(UNIT_TYPE_NAMES), barricade->type);
    barricade->maxHealth = r.Float("maxHealth", barricade->maxHealth);
    barricade->health = barricade->maxHealth;
    barricade->painSound = r.String("painSound", "");
    barricade->spawnSound = r.String("spawnSound", "");
    barricade->impactSound = r.String("impactSound", "ImpactStone");
    barricade->damagedHealthFraction = r.Float("damagedHealthFraction", barricade->damagedHealthFraction);
    if (!(barricade->maxHealth > 0.f))
        r.AddError("maxHealth", fmt::format("must be above 0, got {}", barricade->maxHealth));
    if (!(barricade->damagedHealthFraction >= 0.f && barricade->damagedHealthFraction <= 1.f))
        r.AddError("damagedHealthFraction",
                   fmt::format("expected a fraction of the maximum health in [0, 1], got {}",
                               barricade->damagedHealthFraction));
    return barricade;
}
