/*
 * Moves a conversion effect from its caster to its victim and marks the victim as reaped while it
 * is held. ChannelStart resets what the last run left on the reused object, Update travels or
 * holds, and ChannelFinish clears the mark and switches the object off. Both units are kept as
 * UnitRefs and looked up anew each frame, since either may die in between.
 */
#include "endless_deads/ConversionChannel.h"

#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonHost.h"
#include "platform/data/JsonReader.h"
#include "platform/draw/LightningBolt.h"
#include "units/KindSupport.h"

#include <cmath>

// The spirit travels from where the caster stood toward the victim at `repeatMoveRate`, following it
// as it moves. The first frame its distance to the victim grows again, it has passed it: it settles on
// the victim's head and the hold begins. Travel and hold are measured in game time, so a paused game
// holds the victim where it is.

using engine::Vec3;
using kinds::Now;

// Copies the two template settings only. Live state starts fresh, and the tether is left unset so
// that a copy finds its own child and not the source's.
ConversionChannel::ConversionChannel(const ConversionChannel& other)
    : engine::BehaviourOf<ConversionChannel>(other), repeatMoveRate(other.repeatMoveRate),
      convertTimeLimit(other.convertTimeLimit)
{
}

void ConversionChannel::ChannelStart(Unit* newCaster, Unit* newTarget)
{
    // Searched once per object; the flag, not the pointer, records this, so an effect without a
    // bolt does not search at every start.
    if (!hasFoundParts)
    {
        tether = Object().GetComponentInChildren<engine::LightningBolt>(true);
        hasFoundParts = true;
    }
    caster = UnitRef(newCaster);
    target = UnitRef(newTarget);
    // Without a caster the spirit sets out from where the effect already is.
    startChannelPosition = newCaster ? newCaster->Position() : Object().GetTransform().Position();
    Object().GetTransform().SetPosition(startChannelPosition);
    hasStartedReaping = false;
    t = 0.f;
    timeConverted = 0.f;
    // The largest float, so the first frame's distance can never count as having grown.
    lastDistanceToTarget = std::numeric_limits<float>::max();
    UpdateTether();
}

bool ConversionChannel::IsChanneling() const
{
    return Object().IsActiveSelf();
}

void ConversionChannel::ChannelFinish()
{
    // A victim that died is let go too: its object comes back from the pool as a new unit, which must
    // not start its life being dragged.
    if (Unit* victim = target.GetEvenIfDead())
        victim->isBeingReaped = false;
    // Dropped only after the mark is cleared, because the victim is reached through this
    // reference.
    target = UnitRef();
    caster = UnitRef();
    hasStartedReaping = false;
    Object().SetActive(false);
}

Vec3 ConversionChannel::TargetPosition() const
{
    // A dead victim still gives a position here; with no unit at all the effect stays where it is.
    Unit* victim = target.GetEvenIfDead();
    if (!victim)
        return Object().GetTransform().Position();
    const engine::WorldRect box = victim->BoxBoundsFromTransform();
    const float y = hasStartedReaping ? box.max.y : box.Center().y;
    float depth = victim->Position().z;
    if (engine::SkeletonHost* host = victim->GetSkeletonHost())
        depth = host->SkeletonObject().GetTransform().Position().z;
    return {box.Center().x, y, depth};
}

void ConversionChannel::Face(float direction)
{
    engine::Transform& transform = Object().GetTransform();
    // The magnitude is taken before the sign is applied, so repeated calls do not flip the effect
    // back and forth: -2 facing right becomes 2 and stays 2.
    const Vec3 scale = transform.LocalScale();
    transform.SetLocalScale({std::fabs(scale.x) * (direction < 0.f ? -1.f : 1.f), scale.y, scale.z});
}

void ConversionChannel::UpdateTether()
{
    if (!tether)
        return;
    const Unit* from = caster.Get();
    tether->Object().SetActive(from != nullptr);
    if (!from)
        return;
    const engine::WorldRect box = from->BoxBoundsFromTransform();
    const Vec3 here = Object().GetTransform().Position();
    // Starts three quarters up the caster's box: from 1 to 3 in height, that is 1 + 0.75 * 2 =
    // 2.5.
    tether->Strike({box.Center().x, box.min.y + 0.75f * (box.max.y - box.min.y)}, {here.x, here.y});
}

void ConversionChannel::Update()
{
    Unit* victim = target.Get();
    const float now = Now();
    if (!victim || (hasStartedReaping && now - timeConverted > convertTimeLimit))
    {
        ChannelFinish();
        return;
    }
    engine::Transform& transform = Object().GetTransform();
    const Vec3 goal = TargetPosition();
    const Vec3 here = transform.Position();
    // Measured before this frame's move and without depth, so an overshoot is noticed on the frame
    // after it happens.
    const float d = std::hypot(goal.x - here.x, goal.y - here.y);
    if (hasStartedReaping)
    {
        Face(static_cast<float>(victim->directionFacing));
        transform.SetPosition(goal);
    }
    else
    {
        Face(goal.x < startChannelPosition.x ? -1.f : 1.f);
        if (d > lastDistanceToTarget)
        {
            hasStartedReaping = true;
            timeConverted = now;
            victim->isBeingReaped = true;
            // Asked for again instead of using `goal`: with hasStartedReaping now set, the answer
            // moves from the centre of the box to its top.
            transform.SetPosition(TargetPosition());
        }
        else
        {
            // The place is worked out from the start point each frame, along the line to where the
            // victim is now. Towards (3, 4) from the origin at speed 1, t = 2 gives (1.2, 1.6).
            // Travel is not capped at the length, and that overshoot is what makes the distance
            // grow and begins the hold. A zero length would divide by zero, so the goal is used
            // directly.
            const float dx = goal.x - startChannelPosition.x;
            const float dy = goal.y - startChannelPosition.y;
            const float length = std::hypot(dx, dy);
            const float travel = repeatMoveRate * t;
            const Vec3 next = length > 0.f ? Vec3{startChannelPosition.x + dx / length * travel,
                                                  startChannelPosition.y + dy / length * travel, goal.z}
                                           : goal;
            transform.SetPosition(next);
        }
    }
    lastDistanceToTarget = d;
    // Advanced after the move, so the first frame is drawn at the start point.
    t += engine::Time::FrameTime();
    UpdateTether();
}

std::unique_ptr<engine::Behaviour> ConversionChannel::FromJson(engine::JsonReader& r)
{
    auto channel = std::make_unique<ConversionChannel>();
    channel->repeatMoveRate = r.Float("repeatMoveRate", channel->repeatMoveRate);
    channel->convertTimeLimit = r.Float("convertTimeLimit", channel->convertTimeLimit);
    // Written as a negated "above" so that NaN is rejected along with zero and negative values.
    if (!(channel->repeatMoveRate > 0.f) || !(channel->convertTimeLimit > 0.f))
        r.AddError("repeatMoveRate and convertTimeLimit must be above 0");
    return channel;
}
