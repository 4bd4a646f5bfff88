#include "units/BaseAIController.h"

#include "platform/Physics2D.h"
#include "platform/Random.h"

BaseAIController::BaseAIController(Unit& driven)
    : unit(&driven), safetyOffset(engine::Random::Game().Range(0.f, 1.f) * 3.f)
{
}

engine::Vec2 BaseAIController::GetTargetAttackSpot(const Unit& t, const Unit& u) const
{
    const engine::Vec3 q = t.Position();
    const engine::Vec3 p = u.Position();
    float x = q.x;
    if (const engine::Rigidbody2D* body = t.Body())
    {
        const float vx = body->Velocity().x;
        const bool isRunningAway = (vx < 0.f) == (q.x - p.x < 0.f) && vx != 0.f;
        if (isRunningAway)
            x += 0.8f * vx;
    }
    const float s = p.x - x < 0.f ? -1.f : 1.f;
    const float y = t.type == UnitType::BARRICADE ? p.y : q.y;
    return {x + u.attackRangeMultiplier * s * u.attackRange * 0.7f, y};
}
