/*
 * Supplies what the minion adds to the base unit: its own drag rule, plus the copy, controller and
 * template hooks.
 */
#include "units/Minion.h"

#include "platform/animation/AnimationState.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/JsonReader.h"
#include "units/KindSupport.h"

using kinds::Now;
using kinds::TRACK_BODY;

Minion::Minion() = default;

std::unique_ptr<engine::Behaviour> Minion::Clone() const
{
    return std::make_unique<Minion>(*this);
}

std::unique_ptr<BaseAIController> Minion::CreateController()
{
    return std::make_unique<MinionAIController>(*this);
}

// The first matching case wins, so a fall outranks a stun and a stun outranks the run timer.
// Otherwise 0.05 s after the last run command gives runningDrag, 0.5 s stoppingDrag and 2 s
// staticDrag.
void Minion::UpdateDrag()
{
    const float now = Now();
    float drag;
    if (IsFalling())
    {
        // Lying still after a knock-back, then braking as it gets up.
        const engine::TrackEntry* fall = Current(TRACK_BODY);
        // A null entry takes the braking value too.
        drag = fall && fall->AnimationTime() < 0.8f ? 0.f : 4.f;
    }
    else if (IsStunned())
        drag = runningDrag;
    else if (now - lastRunCommand >= 0.1f)
        drag = now - lastRunCommand > 1.f ? staticDrag : stoppingDrag;
    else
        drag = runningDrag;
    SetDrag(drag);
}

std::unique_ptr<engine::Behaviour> Minion::FromJson(engine::JsonReader& reader)
{
    auto unit = std::make_unique<Minion>();
    unit->ReadTemplate(reader);
    return unit;
}
