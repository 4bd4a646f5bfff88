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

/// The minion's controller: the base decision, unchanged. Minions are summoned in the middle of a
/// fight and every new life makes a new controller, so the memory of the controllers of lives that
/// ended is kept and handed to the next ones: once as many minions have lived at once as the battle
/// will see, a summon allocates nothing.
class MinionAIController final : public BaseAIController
{
public:
    explicit MinionAIController(Minion& minion) : BaseAIController(minion) {}

    /// Memory of an earlier controller when there is one, else new memory. Precondition: `size` is
    /// that of a MinionAIController.
    static void* operator new(std::size_t size);
    /// Keeps the memory for the next controller.
    static void operator delete(void* memory) noexcept;

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };
    static inline FreeBlock* freeBlocks = nullptr; // memory of ended lives' controllers
};
