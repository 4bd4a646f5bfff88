#include "units/GiantBoss.h"

#include "battle/HealthBar.h"
#include "battle/Team.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/SkeletonHost.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics2D.h"

namespace
{
const std::string* RandomEntry(const std::vector<std::string>& list)
{
    if (list.empty())
        return nullptr;
    return &list[static_cast<std::size_t>(engine::Random::Game().Range(0, static_cast<int>(list.size())))];
}
} // namespace

GiantBoss::GiantBoss() = default;

std::unique_ptr<engine::Behaviour> GiantBoss::Clone() const
{
    return std::make_unique<GiantBoss>(*this);
}

void GiantBoss::Update()
{
    // The base update scales the figure by depth; the boss is as big at the back as at the front.
    Giant::Update();
    if (engine::SkeletonHost* host = GetSkeletonHost(); host && &host->SkeletonObject() != &Object())
        host->SkeletonObject().GetTransform().SetLocalScale(originalScale);
}

void GiantBoss::Kill(bool isHeadShot, int dir, bool isSpearHeadShot)
{
    (void)isSpearHeadShot; // a spear does not throw a giant back
    if (team)
        team->RemoveUnit(this);
    SetEnabled(false);
    health = 0.f;
    if (HealthBar* bar = GetHealthBar())
        bar->Show(false);
    if (engine::BoxCollider2D* box = BoxCollider())
        box->SetEnabled(false);
    if (engine::AnimationState* state = GetAnimationState())
        state->ClearTrack(1);
    SetAnimationTimeScale(1.f);
    SetDrag(staticDrag);
    PlaySoundAt(deathSound, 1.5f, 100, BattleServices::MIXER_GROUP::DUCK1);
    const std::string* chosen = nullptr;
    if (isHeadShot && !headShotDeathAnimations.empty())
    {
        // A front death for a blow that travels the way the boss faces: it falls forward.
        const bool isBlowAlongFacing = (dir == 1) != IsSkeletonFlipped();
        chosen = isBlowAlongFacing ? &headShotFrontDeathAnimation : RandomEntry(headShotDeathAnimations);
    }
    else
        chosen = RandomEntry(deathAnimations);
    if (chosen)
        PlayAnimation(*chosen, false, 1.f, 0, false);
}

std::unique_ptr<engine::Behaviour> GiantBoss::FromJson(engine::JsonReader& r)
{
    auto boss = std::make_unique<GiantBoss>();
    boss->ReadGiantTemplate(r);
    return boss;
}
