#pragma once

#include "battle/Unit.h"
#include "units/BaseAIController.h"

#include <cstddef>

/// A Zavazezo's summoned minion: a small, quick fighter of its team that swings like any unit and
/// is counted, built and killed like one. It differs from the base unit only in its drag: it has no
/// guard, so it never takes a blocking drag.
class Minion final : public Unit
{
public:
    Minion();
    std::unique_ptr<engine::Behaviour> Clone() const override;

    /// Falling, stunned, stopping, standing, running; no blocking drag and no correction for the
    /// animation speed.
    void UpdateDrag() override;

    /// Reads the base template; errors name the field.
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

protected:
    /// A MinionAIController.
    std::unique_ptr<BaseAIController> CreateController() override;
};

/// The minion's controller: the base decision, unchanged (its memory is recycled like every
/// controller's, so a summon in the middle of a fight allocates nothing once warm).
class MinionAIController final : public BaseAIController
{
public:
    explicit MinionAIController(Minion& minion) : BaseAIController(minion) {}
};
