/*
 * Holds a heap of gold and the short list of miners allowed to work it. Start records the full
 * amount and finds the heap's children; until then no miner gets a spot. Reservations are pruned
 * on demand against each miner's controller, so one that moves to another mine frees its place
 * without telling this one. ExtractGold lowers the gold, and the heap's scale and picture follow
 * from what is left compared with the start.
 */
#include "units/Mine.h"

#include "battle/GameUI.h"
#include "battle/Team.h"
#include "platform/data/JsonReader.h"
#include "platform/draw/Drawable.h"
#include "units/Miner.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

Mine::Mine() = default;

// Copies the base and the gold alone. Set-up state starts afresh, so the copy runs its own Start
// and finds its own children instead of pointing at the other mine's heap.
Mine::Mine(const Mine& other) : engine::BehaviourOf<Mine>(other), gold(other.gold) {}

void Mine::Start()
{
    // A second run would scale the mine again and record the gold left as the starting amount.
    if (isSetUp)
        return;
    engine::GameObject& object = Object();
    std::vector<engine::Drawable*> sprites;
    object.GetComponentsInChildren<engine::Drawable>(sprites, true);
    // The mine draws among the figures, by depth alone, as they do (sorting order 0): a miner in front
    // of the heap covers it, one behind is covered.
    for (engine::Drawable* sprite : sprites)
    {
        sprite->sortingLayer = engine::SortingLayers::STAGE;
        sprite->orderInLayer = 0;
    }
    const engine::Vec3 p = object.GetTransform().Position();
    GameUI::SetRenderLayer(object, p.y);
    startingGold = gold;
    goldToScale = object.FindChild("Gold");
    if (goldToScale)
    {
        startingScale = goldToScale->GetTransform().LocalScale().x;
        for (int i = 0; i < HEAP_STAGES; ++i)
        {
            char name[8];
            // format_to_n adds no terminator and reports the length it wanted, so the view is
            // built from that length, capped at the buffer.
            const auto written = fmt::format_to_n(name, sizeof name, "Heap{}", i + 1);
            heapPictures.value[static_cast<std::size_t>(i)] =
                goldToScale->FindChild(std::string_view(name, std::min(written.size, sizeof name)));
        }
    }
    miners.value.reserve(static_cast<std::size_t>(MAX_MINERS_PER_MINE) + 1);
    // Has to follow the recording of `startingGold` and the picture lookup, since it reads both.
    ShowHeapStage();
    object.GetTransform().SetLocalScale(object.GetTransform().LocalScale() * GameUI::BattlefieldScale(p.y));
    isSetUp = true;
}

void Mine::UpdateMiners()
{
    std::vector<UnitRef>& list = miners.value;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const UnitRef& ref) {
                                  // The cast holds because ReserveSpotForMiner, the one place that
                                  // adds entries, takes a Miner.
                                  const auto* miner = static_cast<const Miner*>(ref.Get());
                                  if (!miner || !miner->ai)
                                      return true;
                                  const MinerAIController* controller = miner->MinerController();
                                  // A miner that has reserved must therefore point its
                                  // controller's `currentMine` here before the next prune, or it
                                  // loses the spot.
                                  return !controller || controller->currentMine != this;
                              }),
               list.end());
}

bool Mine::HasSpaceForMiner(const Miner& miner)
{
    if (!isSetUp)
        return false;
    UpdateMiners();
    return static_cast<int>(miners.value.size()) < MAX_MINERS_PER_MINE || MinerAlreadyHasSpot(miner);
}

bool Mine::MinerAlreadyHasSpot(const Miner& miner) const
{
    for (const UnitRef& ref : miners.value)
        if (ref.Get() == &miner)
            return true;
    return false;
}

bool Mine::ReserveSpotForMiner(Miner& miner)
{
    if (!HasSpaceForMiner(miner))
        return false;
    if (!MinerAlreadyHasSpot(miner))
        miners.value.emplace_back(&miner);
    return true;
}

void Mine::RelinquishSpotForMiner(const Miner& miner)
{
    UpdateMiners();
    std::vector<UnitRef>& list = miners.value;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const UnitRef& ref) { return ref.Get() == &miner; }),
               list.end());
}

engine::Vec3 Mine::GetMiningSpotForMiner(const Miner& miner) const
{
    const engine::Vec3 p = ObjectTransform().Position();
    const float dir = miner.team ? static_cast<float>(miner.team->direction) : 1.f;
    const Unit* first = miners.value.empty() ? nullptr : miners.value.front().Get();
    const bool isFirst = first && first->id == miner.id && first == &miner;
    // For a mine at x 10 and direction 1, the first miner stands at 9 and the other at 11;
    // direction -1 swaps them.
    return {p.x + (isFirst ? -MINING_OFFSET : MINING_OFFSET) * dir, p.y, p.z};
}

int Mine::ExtractGold(int amount)
{
    // Asking for 50 with 30 left takes 30; a negative amount takes nothing.
    const int taken = std::clamp(amount, 0, std::max(gold, 0));
    gold -= taken;
    if (goldToScale && startingGold > 0)
    {
        // Linear in the gold left: 1250 of 2500 with a starting scale of 0.8 gives 0.4.
        const float s = static_cast<float>(gold) / static_cast<float>(startingGold) * startingScale;
        goldToScale->GetTransform().SetLocalScale({s, s, 1.f});
    }
    ShowHeapStage();
    if (gold <= 0)
        Object().SetActive(false);
    return taken;
}

int Mine::HeapStage() const
{
    if (startingGold <= 0)
        return 0;
    // Whole numbers: 4 x gold against 3 x, 2 x and 1 x the start, so the quarters fall exactly.
    const long long left = 4LL * gold;
    const long long start = startingGold;
    // The comparisons are strict, so an exact quarter falls to the emptier picture: 1875 of 2500
    // gives 7500 against 7500 and moves on to stage 1.
    if (left > 3 * start)
        return 0;
    if (left > 2 * start)
        return 1;
    if (left > start)
        return 2;
    return 3;
}

void Mine::ShowHeapStage()
{
    const int stage = HeapStage();
    for (int i = 0; i < HEAP_STAGES; ++i)
        if (engine::GameObject* picture = heapPictures.value[static_cast<std::size_t>(i)])
            picture->SetActive(i == stage);
}

std::unique_ptr<engine::Behaviour> Mine::FromJson(engine::JsonReader& r)
{
    auto mine = std::make_unique<Mine>();
    mine->gold = r.Int("gold", mine->gold);
    if (mine->gold < 0)
        r.AddError("gold", "must not be negative");
    return mine;
}
