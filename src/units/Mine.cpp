#include "units/Mine.h"

#include "battle/GameUI.h"
#include "battle/Team.h"
#include "platform/Drawable.h"
#include "platform/JsonReader.h"
#include "units/Miner.h"

#include <algorithm>

Mine::Mine() = default;

Mine::Mine(const Mine& other) : engine::BehaviourOf<Mine>(other), gold(other.gold) {}

void Mine::Start()
{
    if (isSetUp)
        return;
    engine::GameObject& object = Object();
    std::vector<engine::Drawable*> sprites;
    object.GetComponentsInChildren<engine::Drawable>(sprites, true);
    for (engine::Drawable* sprite : sprites)
        sprite->sortingLayer = engine::SortingLayers::STAGE;
    const engine::Vec3 p = object.GetTransform().Position();
    GameUI::SetRenderLayer(object, p.y);
    startingGold = gold;
    goldToScale = object.FindChild("Gold");
    if (goldToScale)
        startingScale = goldToScale->GetTransform().LocalScale().x;
    miners.value.reserve(static_cast<std::size_t>(MAX_MINERS_PER_MINE) + 1);
    object.GetTransform().SetLocalScale(object.GetTransform().LocalScale() * GameUI::BattlefieldScale(p.y));
    isSetUp = true;
}

void Mine::UpdateMiners()
{
    std::vector<UnitRef>& list = miners.value;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const UnitRef& ref) {
                                  const auto* miner = static_cast<const Miner*>(ref.Get());
                                  if (!miner || !miner->ai)
                                      return true;
                                  const auto* controller = dynamic_cast<const MinerAIController*>(miner->ai);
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
    return {p.x + (isFirst ? -MINING_OFFSET : MINING_OFFSET) * dir, p.y, p.z};
}

int Mine::ExtractGold(int amount)
{
    const int taken = std::clamp(amount, 0, std::max(gold, 0));
    gold -= taken;
    if (goldToScale && startingGold > 0)
    {
        const float s = static_cast<float>(gold) / static_cast<float>(startingGold) * startingScale;
        goldToScale->GetTransform().SetLocalScale({s, s, 1.f});
    }
    if (gold <= 0)
        Object().SetActive(false);
    return taken;
}

std::unique_ptr<engine::Behaviour> Mine::FromJson(engine::JsonReader& r)
{
    auto mine = std::make_unique<Mine>();
    mine->gold = r.Int("gold", mine->gold);
    if (mine->gold < 0)
        r.AddError("gold", "must not be negative");
    return mine;
}
