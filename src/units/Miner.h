#pragma once

#include "battle/Unit.h"
#include "units/BaseAIController.h"

#include <string>
#include <vector>

namespace engine
{
class GameObject;
}
class Mine;

/// The worker: walks to a gold mine, swings its pickaxe (each swing's "Mine" event takes up to
/// `amountMinedPerHit` gold into its bag), runs home when the bag is full and drops the gold at its
/// wall, where it becomes the team's. Campaign upgrades grow the bag ("miner_bag") and the swing
/// speed ("miner_pickaxe") on the player's side; Miner Gold Rush grows both while it runs.
class MinerAIController;

class Miner final : public Unit
{
public:
    Miner();
    std::unique_ptr<engine::Behaviour> Clone() const override;

    // virtual operations, in slot order
    /// The pickaxe strike (the swing's "Mine" event): gold from the nearest mine in reach into the bag.
    void Mine() override;
    /// Puts the authored bag and rate back, runs the base Init, then applies the player's upgrades
    /// or the level's enemy miner factors; the bag starts empty.
    void Init(Team* team) override;
    /// The base step, the Gold Rush effect, the bag gauge, and the drop-off within 1 of the wall.
    void FixedUpdate() override;
    /// Running (slower drag for the team's controlled unit, blocking drag when guarding), stopping,
    /// standing. No correction for the animation speed.
    void UpdateDrag() override;
    /// The base kill; the bag gauge and the Gold Rush effect go out.
    void Kill(bool isHeadShot, int dir, bool isSpearHeadShot) override;
    /// False when stunned or dead or attacking; while mid-swing only a garrison order (not the
    /// player's unit) may move it.
    bool CanRun() const override;
    /// The skin's pickaxe by the "miner_pickaxe" level and its bag by "miner_bag".
    void SetSlotsFromCampaignData(engine::Skeleton& skeleton) override;
    /// The same pictures of `skin` at `level`, for a preview.
    void SetSlotsForSkinSelect(engine::Skeleton& skeleton, const Torvane::Skin& skin, int level) override;

    // mining
    /// Orders a swing at `mine` (null does nothing): faces it (unless the player drives), and unless
    /// the bag is full plays a mining swing at the current mining speed.
    void MineGold(::Mine* mine);
    /// 3D distance from the figure to `mine` is at most 1.5.
    bool CanMine(const ::Mine& mine) const;
    /// Gold the bag holds now: `bagSize`, more under Miner Gold Rush.
    int BagCapacity() const;
    bool IsBagFull() const { return goldInBag >= BagCapacity(); }
    /// Track 0 plays a mining swing before 90 % of its end.
    bool IsMining() const;
    /// The miner's controller when it is a MinerAIController (it is unless something replaced it),
    /// else null. Mines ask it every step: the answer is kept while `ai` stays the same.
    const MinerAIController* MinerController() const;
    /// Hands the bag to the team: gold, effect, sound, popup, achievement; the bag is emptied.
    void DropOffGold();


    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // ---- template state
    int amountMinedPerHit = 25;
    int bagSize = 100;
    float userControlledMiningMultiplier = 1.5f;
    float minerBagUpgradePercentagePerLevel = 0.3f;
    float minerMiningRateUpgradePercentagePerLevel = 0.3f;
    float miningRate = 1.f;                  // time scale of the mining swing
    std::vector<std::string> mineAnimations;
    std::vector<std::string> bagUpgrades;    // carried; the skins hold the looks by level
    std::vector<std::string> pickAxeUpgrades; // carried; the skins hold the looks by level

    // ---- live state
    ::Mine* targetMine = nullptr;            // the mine last ordered to mine
    int goldInBag = 0;
    int originalBagSize = 0;                 // authored values, saved at the first Init
    float originalMiningRate = 1.f;
    engine::GameObject* hustleParticleEffect = nullptr; // child "HustleParticleEffect", optional
    engine::GameObject* goldCollectedBar = nullptr;     // child "GoldCollectedBar", optional
    float goldBarFill = 0.f;                 // the bag gauge's fill, 0 to 1

protected:
    /// A MinerAIController.
    std::unique_ptr<BaseAIController> CreateController() override;

private:
    mutable FreshOnCopy<const BaseAIController*> controllerSeen; // the `ai` the answer below is for
    mutable FreshOnCopy<const MinerAIController*> minerController;
    bool IsGoldRushActive() const;
};

/// The miner's controller: keeps a spot at the best mine, walks to it and swings, and sends the
/// miner home with a full bag (or with gold when it passes near the wall).
class MinerAIController final : public BaseAIController
{
public:
    explicit MinerAIController(Miner& miner);

    /// One physics step: choose the mine, go home with gold, or walk to the spot and mine. A miner
    /// with no mine to work (or under a garrison order) fights like any unit but keeps no formation:
    /// strike, close in, or walk to its waypoint.
    void Update() override;
    /// The approach rule without a turn limit: full speed in x until within 0.5, y only near (or
    /// with `adjustYEarly`).
    void RunToTarget(Unit& unit, engine::Vec2 point, bool adjustYEarly) override;
    /// Drops an empty mine; finds a mine when the miner has none in reach (a later mine replaces the
    /// best one when within 120 % of its distance) and reserves a spot there.
    void UpdateMineTarget();

    Miner& miner;
    bool isMining = true;
    ::Mine* currentMine = nullptr;           // the mine at which it holds a spot
    bool isAbleToMine = true;
};
