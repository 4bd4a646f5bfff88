#pragma once

#include "battle/Unit.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

#include <limits>
#include <memory>

namespace engine
{
class JsonReader;
class LightningBolt;
} // namespace engine

/// The Zad's conversion, a pooled effect ("ConversionChannel"): a spirit flies from the caster to
/// its victim, and once it reaches it, it settles on the victim's head and holds it: the victim is
/// being reaped (`Unit::isBeingReaped`), so it marches toward the horde and can neither fight, block
/// nor be steered. The hold ends after `convertTimeLimit` seconds, when the victim dies, or when the
/// caster dies; the victim is then let go and the effect goes back to its pool.
///
/// A child with a LightningBolt, when the template has one, draws a tether from the caster's hand
/// to the spirit while the caster lives.
class ConversionChannel final : public engine::BehaviourOf<ConversionChannel>
{
public:
    ConversionChannel() = default;
    ConversionChannel(const ConversionChannel& other);

    /// Starts a channel from `caster` to `target` at the caster's position. Precondition: the effect
    /// is active (just taken from its pool).
    void ChannelStart(Unit* caster, Unit* target);
    /// Lets the victim go (alive or dead) and puts the effect away.
    void ChannelFinish();
    /// The effect is out (active).
    bool IsChanneling() const;
    /// Where the spirit goes: the centre of the victim's box in x; its centre in y while travelling and
    /// its top once holding; the victim's draw depth.
    engine::Vec3 TargetPosition() const;
    /// The victim held or flown to, or null once it has died or come back as another unit.
    Unit* Target() const { return target.Get(); }
    /// The spirit has reached its victim and holds it.
    bool HasStartedReaping() const { return hasStartedReaping; }

    /// Each frame: finish (victim gone or dead, hold over), hold on the victim's head, or travel.
    void Update() override;

    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // ---- template state
    float repeatMoveRate = 1.f;   // travel speed, world units per second
    float convertTimeLimit = 5.f; // seconds a conversion holds its victim

    // ---- live state
    UnitRef caster;
    UnitRef target;
    bool hasStartedReaping = false;
    engine::Vec3 startChannelPosition;
    float timeConverted = 0.f; // game time the hold began
    float t = 0.f;             // seconds since the channel started
    float lastDistanceToTarget = std::numeric_limits<float>::max();

private:
    void Face(float direction);
    void UpdateTether();

    engine::LightningBolt* tether = nullptr; // found at the first start; may be null
    bool hasFoundParts = false;
};
