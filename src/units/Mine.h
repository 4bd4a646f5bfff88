#pragma once

#include "battle/Unit.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

#include <array>
#include <memory>
#include <vector>

namespace engine
{
class JsonReader;
}
class Miner;

/// A gold mine on the battlefield: a heap of gold that shrinks as miners strike it, hidden when empty.
/// The heap (child "Gold") also steps through its pictures "Heap1" .. "Heap4" as the gold runs down:
/// Heap1 while more than three quarters is left, Heap2 above a half, Heap3 above a quarter, Heap4 below.
/// At most `MAX_MINERS_PER_MINE` miners hold a spot at once: the first to reserve works on the side
/// of its home, the next on the far side. The battle driver lists the mines in `GameUI::mines`.
class Mine final : public engine::BehaviourOf<Mine>
{
public:
    static inline int MAX_MINERS_PER_MINE = 2;
    /// Distance in x from the mine's centre to each mining spot (world units).
    static inline float MINING_OFFSET = 1.f;

    Mine();
    Mine(const Mine& other);

    /// First set-up: sprites on the "Stage" layer, draw depth from y, the starting gold and heap
    /// scale recorded, the spot list made, and the mine scaled by the depth scale at its y.
    void Start() override;

    // spots
    /// Drops every listed miner that has died, lost its controller or now works at another mine.
    void UpdateMiners();
    /// Whether `miner` may hold a spot here: false before set-up; true when a spot is free or it
    /// already holds one.
    bool HasSpaceForMiner(const Miner& miner);
    bool MinerAlreadyHasSpot(const Miner& miner) const;
    /// Lists `miner` when there is space and it is not listed yet; true when it now holds a spot.
    bool ReserveSpotForMiner(Miner& miner);
    /// Takes `miner` off the list.
    void RelinquishSpotForMiner(const Miner& miner);
    /// Where `miner` stands to mine: the first listed miner on its home side of the mine, every
    /// other (or an unlisted) miner on the far side; the mine's y and depth.
    engine::Vec3 GetMiningSpotForMiner(const Miner& miner) const;

    // gold
    /// Takes up to `amount` gold (never below 0), shrinks the heap and shows the picture for what is
    /// left, hides the mine when it is empty, and returns what was taken.
    int ExtractGold(int amount);
    /// Index (0 = full .. 3 = nearly empty) of the heap picture for the gold left now.
    int HeapStage() const;
    /// Number of heap pictures a mine steps through.
    static constexpr int HEAP_STAGES = 4;
    bool HasGold() const { return gold > 0; }
    /// The miners holding spots, in reservation order (for tests and the HUD; valid until changed).
    int MinerCount() const { return static_cast<int>(miners.value.size()); }

    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // ---- template state
    int gold = 2500;                          // gold left

    // ---- live state
    int startingGold = 0;                     // gold at set-up
    float startingScale = 1.f;                // the heap's x scale at set-up
    engine::GameObject* goldToScale = nullptr; // child "Gold": the heap that shrinks
    bool isSetUp = false;

private:
    /// Shows the heap picture of HeapStage() and hides the others.
    void ShowHeapStage();

    FreshOnCopy<std::vector<UnitRef>> miners; // spot holders, in reservation order
    FreshOnCopy<std::array<engine::GameObject*, HEAP_STAGES>> heapPictures; // "Gold/Heap1" ..; not owned
};
