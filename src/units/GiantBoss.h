#pragma once

#include "units/Giant.h"

/// The boss giant that climbs out of the enemy statue on the boss level: a giant that keeps its
/// authored size wherever it stands in depth, and whose body stays on the field when it falls.
class GiantBoss final : public Giant
{
public:
    GiantBoss();
    std::unique_ptr<engine::Behaviour> Clone() const override;

    // virtual operations, in slot order
    /// The base frame update, then the skeleton back to `originalScale` (no depth scaling).
    void Update() override;
    /// Off its team, updates, bar and collider off, guard track emptied, static drag; its death sound
    /// and a death animation (head-shot ones for a head shot when it has them). It is never put back
    /// in the pool: the body stays.
    void Kill(bool isHeadShot, int dir, bool isSpearHeadShot) override;

    /// A boss giant from its template; errors name the field.
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);
};
