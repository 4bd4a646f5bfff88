#pragma once

#include "economy/ShopData.h"
#include "platform/core/Math.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiWidgets.h"

#include <array>
#include <vector>

namespace engine
{
class JsonReader;
class UiText;
} // namespace engine

/// The flying rewards of a screen with a gem counter (the shop): gems that burst from where a reward
/// came from and fly into the counter, each adding its worth to `ShopData::gemsToDisplay` as it lands,
/// and item pictures that fly into the item's card. Drawn over the whole screen (put it last in the
/// layout, on a full-screen rectangle); it takes no taps.
///
/// While one is awake it is the game's effect player (`ShopData::gemRewardEffectPlayer` and
/// `itemRewardEffectPlayer`); it stops being so when it goes. Runs on real time, so it plays over a
/// paused battle. Nothing allocates once its icons are reserved (at most `MAX_ICONS` at once).
class FlyingRewards final : public engine::UiGraphicOf<FlyingRewards>
{
public:
    /// Gem icons created per second of the flight.
    static constexpr float GEMS_PER_SECOND = 30.f;
    /// Seconds an icon bursts outward before it turns toward its landing place.
    static constexpr float BURST_SECONDS = 1.1f;
    /// Most icons in flight at once; a reward that would need more sends fewer, each worth more.
    static constexpr int MAX_ICONS = 160;

    /// The effect of the running screen, or null. Not owned.
    static inline FlyingRewards* instance = nullptr;

    /// How many gem icons a reward of `gems` flies as: one per gem below 100; otherwise
    /// ceil(GEMS_PER_SECOND x (1 + 14 x gems / 24000)). 0 for no reward.
    static int GemIconCount(int gems);

    /// Starts the flight of a reward that takes the counters from `fromGems` to `toGems`, bursting
    /// from `originPx` (screen pixels). The counters move only as the icons land; `Update` lands them.
    void StartGems(int fromGems, int toGems, engine::Vec2 originPx);
    /// Starts the flight of one `item` after `delaySeconds`, from a random point toward `targetPx`
    /// (twice as fast for a purchase).
    void StartItem(ShopData::Item item, float delaySeconds, bool isPurchase, engine::Vec2 targetPx);
    /// Lands everything in flight at once (the screen goes).
    void Finish();
    /// Icons in flight or waiting to start.
    int IconsInFlight() const { return static_cast<int>(icons.size()); }

    void Awake() override;
    void OnDestroy() override;
    /// Moves the icons on real time; lands those that arrive.
    void Update() override;
    void Draw(engine::Canvas& canvas) override;

    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // where things land, set by the screen (screen pixels)
    engine::Vec2 gemLandingPadPx{};           ///< the gem counter's middle
    engine::UiText* gemsText = nullptr;       ///< the counter's text, set to the balance when all have landed
    /// The landing place of an item's flight: the middle of its card; unset items land on the pad.
    std::array<engine::Vec2, ShopData::ITEM_COUNT> itemTargetsPx{};
    std::array<bool, ShopData::ITEM_COUNT> hasItemTarget{};
    /// The pictures the item icons draw (the cards' shapes), by item; empty draws a gold square.
    std::array<std::vector<engine::UiShapePart>, ShopData::ITEM_COUNT> itemShapes{};

private:
    struct Icon
    {
        bool isGem = true;
        ShopData::Item item = ShopData::Item::MINER_GOLD_RUSH;
        float worth = 0.f;      // gems added to the counters when it lands
        float delay = 0.f;      // seconds before it shows
        float age = 0.f;        // seconds since it showed
        float speed = 1.f;      // flight speed factor
        engine::Vec2 from{};    // where it started, pixels
        engine::Vec2 burst{};   // its burst velocity, pixels per second
        engine::Vec2 to{};      // where it lands
        engine::Vec2 position{};
    };

    void Land(const Icon& icon);
    static void PlayGems(int fromGems, int toGems, const engine::GameObject* origin);
    static void PlayItem(ShopData::Item item, float delaySeconds, bool isPurchase);

    std::vector<Icon> icons;
    int finalBalance = -1; // the balance the counter shows once every gem has landed
};

/// The gem counter of a screen outside the shop: eases its shown value a tenth of the way to the
/// balance each frame and shows it rounded, on the UiText of its object.
class GemsDisplay final : public engine::BehaviourOf<GemsDisplay>
{
public:
    void Awake() override;
    void Update() override;

    float shown = 0.f; ///< live: the value on screen
private:
    engine::UiText* text = nullptr;
    int lastShown = -1;
};

/// Registers the economy's behaviour kinds with the template loader ("FlyingRewards",
/// "GemsDisplay"). Safe to call more than once.
void RegisterEconomyBehaviours();
