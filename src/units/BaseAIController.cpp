#include "units/BaseAIController.h"

#include "platform/Random.h"

BaseAIController::BaseAIController(Unit& driven)
    : unit(&driven), safetyOffset(engine::Random::Game().Range(0.f, 1.f) * 3.f)
{
}
