#pragma once

#include "platform/data/JsonEnum.h"

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class GameObject;
class Json;
class Routine;
struct WebResponse;
} // namespace engine

/// Gems, the item inventory, the item catalogue and the pending reward redemption.
///
/// Gems are the game's one currency: battles won, chests, the welcome gift and rewarded adverts give
/// them; battle items, skins, chest timers and tournament timers take them. The inventory counts the
/// battle items the player owns (and the unopened basic loot boxes), keyed by the item's value name.
///
/// Everything is class-level state that lives for the process once `Load` has run. Every change is
/// saved at once and the preference store flushed. Stored records:
///   "items"                 (obscured) {"gems": N, "inventory": {"MINER_GOLD_RUSH": 2, ...}}
///   "intensifyItemToRedeem" {"email", "transactionId", "itemId", "hasBeenRedeemed"}, only while a
///                           redemption exists
/// A damaged "items" record (not readable, not an object, no "gems") reads as no gems and an empty
/// inventory; it is logged and, at the next save, kept under a key of its own
/// ("items.damaged-<UTC time>") instead of being overwritten. A single bad inventory entry is dropped
/// and the others are kept; inventory names this build doesn't know are kept and written back.
///
/// An object of this class is the packaged "ShopData" asset: the gem reward bounds, the catalogue and
/// the offers. The one the game uses is `data`, read by `Load`.
///
/// Main thread only.
class ShopData
{
public:
    /// The kinds of item: nine battle items (spells) and the unopened loot box. The value names are
    /// also the inventory keys.
    enum class Item
    {
        MINER_GOLD_RUSH = 0,
        RURIDUZUZE_RAGE = 1,
        DUDIDARI_RAIN = 2,
        ZOVUVAZI_MADNESS = 3,
        SPAWN_ZEZAZ = 4,
        STATUE_TURRET = 5,
        GOLDEN_ZOVUVAZI = 6,
        THE_ELITE = 7,
        THE_ANCIENT_GIANT = 8,
        BASIC_LOOT_BOX = 9,
    };

    /// Number of item kinds.
    static constexpr int ITEM_COUNT = 10;

    /// Every item with its stored name, in value order.
    static constexpr std::array<engine::EnumName<Item>, ITEM_COUNT> ITEM_NAMES = {{
        {Item::MINER_GOLD_RUSH, "MINER_GOLD_RUSH"},
        {Item::RURIDUZUZE_RAGE, "RURIDUZUZE_RAGE"},
        {Item::DUDIDARI_RAIN, "DUDIDARI_RAIN"},
        {Item::ZOVUVAZI_MADNESS, "ZOVUVAZI_MADNESS"},
        {Item::SPAWN_ZEZAZ, "SPAWN_ZEZAZ"},
        {Item::STATUE_TURRET, "STATUE_TURRET"},
        {Item::GOLDEN_ZOVUVAZI, "GOLDEN_ZOVUVAZI"},
        {Item::THE_ELITE, "THE_ELITE"},
        {Item::THE_ANCIENT_GIANT, "THE_ANCIENT_GIANT"},
        {Item::BASIC_LOOT_BOX, "BASIC_LOOT_BOX"},
    }};

    /// Name table for records and readers.
    friend constexpr std::span<const engine::EnumName<Item>> JsonEnumNames(Item) { return ITEM_NAMES; }

    /// The order of the item cards in the shop (the turret before the Zezaz).
    static constexpr std::array<Item, ITEM_COUNT> shopOrder = {
        Item::MINER_GOLD_RUSH, Item::RURIDUZUZE_RAGE,   Item::DUDIDARI_RAIN, Item::ZOVUVAZI_MADNESS,
        Item::STATUE_TURRET,   Item::SPAWN_ZEZAZ,       Item::GOLDEN_ZOVUVAZI, Item::THE_ELITE,
        Item::THE_ANCIENT_GIANT, Item::BASIC_LOOT_BOX};

    /// The stored name of `item` ("MINER_GOLD_RUSH").
    static std::string_view ItemName(Item item) { return ITEM_NAMES[static_cast<int>(item)].name; }

    /// One entry of the catalogue (authored).
    struct ItemData
    {
        Item item = Item::MINER_GOLD_RUSH;
        int cost = 0;                    ///< gems; above 0
        std::string title;               ///< localisation key
        std::string description;         ///< localisation key
        std::string image;               ///< name of the item's picture (see `ItemPictures`)
        bool showEvenIfHaveNone = false; ///< the battle's item bar shows its card with none owned
        bool isInGameSpell = true;       ///< a battle item: in the item shop and the battle's item bar
    };

    /// What an offer gives.
    enum class OfferType
    {
        GEMS = 0,
        ITEMS = 1,
    };
    static constexpr std::array<engine::EnumName<OfferType>, 2> OFFER_TYPE_NAMES = {{
        {OfferType::GEMS, "GEMS"},
        {OfferType::ITEMS, "ITEMS"},
    }};

    /// An offer of the offer wall (authored): `num` gems or items, drawn with weight `chanceMultiplier`.
    struct Offer
    {
        OfferType type = OfferType::GEMS;
        int num = 0;
        int chanceMultiplier = 0;
        Item item = Item::MINER_GOLD_RUSH; ///< for ITEMS offers: which item
    };
    using ItemOffer = Offer;

    /// A reward bought elsewhere and waiting to be confirmed by the outside rewards service.
    struct IntensifyItemToRedeem
    {
        std::string email;
        std::string transactionId;
        std::string itemId;
        bool hasBeenRedeemed = false;

        bool operator==(const IntensifyItemToRedeem&) const = default;

        /// The stored fields in their order (for `engine::RecordToJson` and `RecordFromJson`).
        template <class V> void Visit(V& v)
        {
            v("email", email);
            v("transactionId", transactionId);
            v("itemId", itemId);
            v("hasBeenRedeemed", hasBeenRedeemed);
        }
    };

    /// Plays the flying-gems effect of a reward: the counters on screen go from `fromGems` to
    /// `toGems`, the gems starting at `origin` (a screen object; null: the middle of the screen). The
    /// player adds each arriving gem's worth to `gemsToDisplay`. Installed by the screens that have a
    /// gem counter; without one `gemsToDisplay` jumps to the new balance at once.
    using GemRewardEffectPlayer = void (*)(int fromGems, int toGems, const engine::GameObject* origin);
    /// Plays the flying-item effect of one `item` after `delaySeconds`; `isPurchase` flies twice as
    /// fast. Without a player nothing is shown.
    using ItemRewardEffectPlayer = void (*)(Item item, float delaySeconds, bool isPurchase);

    // the packaged asset ---------------------------------------------------------------------------

    int minGemsPerLevel = 2;          ///< fewest gems a won battle gives
    int maxGemsPerFinishedLevel = 10; ///< most gems a won battle gives
    int gemsForWatchingAd = 0;        ///< gems per rewarded advert in the gem shop
    int lootBoxCostBasic = 150;       ///< gem price of a basic loot box
    std::vector<ItemData> items;      ///< the catalogue, in file order
    std::vector<Offer> gemOffers;     ///< GEMS offers of the offer wall
    std::vector<Offer> itemOffers;    ///< ITEMS offers of the offer wall
    std::vector<int> gemPacks;        ///< gem amounts of the packs the gem shop shows (none are sold)

    // constants --------------------------------------------------------------------------------------

    /// Name of the packaged asset.
    static constexpr std::string_view ASSET_NAME = "ShopData";
    /// Preference-store keys.
    static constexpr std::string_view ITEMS_KEY = "items";
    static constexpr std::string_view REDEEM_KEY = "intensifyItemToRedeem";
    /// Gems of the one-time welcome gift of the first shop visit.
    static constexpr int WELCOME_GIFT_GEMS = 40;
    /// The game-services event of a won battle's gems.
    static constexpr std::string_view BATTLE_WON_EVENT = "BattleWonGems";
    /// Seconds a redemption request may take, connection included.
    static inline double redemptionTimeoutSeconds = 20.0;

    // state ------------------------------------------------------------------------------------------

    static inline int gems = 0;             ///< the balance (saved)
    static inline float gemsToDisplay = 0.f; ///< the balance as the counters show it; lags during effects
    /// Item counts by the item's value name (saved); a missing key means 0. May hold names of other
    /// builds, which are kept.
    static inline std::map<std::string, int, std::less<>> inventory;
    static inline bool isLoaded = false; ///< `Load` has run in this process
    /// The pending redemption (saved while it exists).
    static inline std::optional<IntensifyItemToRedeem> intensifyItemToRedeem;
    /// The packaged asset; read by `Load`. Holds the class defaults (and no catalogue) until then.
    static ShopData data;
    /// Effect players (screens install them; null: no effect).
    static inline GemRewardEffectPlayer gemRewardEffectPlayer = nullptr;
    static inline ItemRewardEffectPlayer itemRewardEffectPlayer = nullptr;

    // the asset --------------------------------------------------------------------------------------

    /// Reads the asset from the parsed `document`. On a problem returns false with one message per
    /// problem in `errors` (file, position and field path) and leaves `result` unchanged. Unknown
    /// members are logged as warnings. Checks: bounds 0 or more with min <= max, costs above 0, each
    /// item at most once, offers with a type matching their list, `num` above 0, weights 0 or more.
    static bool ReadAsset(const engine::Json& document, std::string_view fileName, ShopData& result,
                          std::vector<std::string>& errors);

    // save/load --------------------------------------------------------------------------------------

    /// Once per run (later calls do nothing): reads the asset, the pending redemption and the "items"
    /// record. Without a record saves an empty one. Returns false when a stored record was damaged
    /// (logged; see the class comment), or when no preference store is set: the gems and items then
    /// live in memory only for the run.
    static bool Load();
    /// Writes "items" (obscured), then "intensifyItemToRedeem" when a redemption exists, and flushes
    /// the store. Does nothing before `Load`.
    static void Save();

    // gems -------------------------------------------------------------------------------------------

    /// Adds `amount` gems (0 does nothing at all): reports the analytics event `analyticsEventName`
    /// (when given) with the amount and the game-services event `googlePlayEvent` (when given), saves,
    /// and with `hasAnimation` plays the flying-gems effect from the old to the new balance at
    /// `origin`; without it `gemsToDisplay` moves at once. Loads first.
    static void GiveGems(int amount, std::string_view googlePlayEvent = {}, bool hasAnimation = false,
                         std::string_view analyticsEventName = {}, const engine::GameObject* origin = nullptr);
    /// Takes `amount` gems, never below 0; the counters snap to the balance; saves. Loads first.
    static void SpendGems(int amount);
    /// The balance. Loads first.
    static int GetGems();
    /// Whether the balance covers `amount`. Loads first.
    static bool CanAfford(int amount) { return GetGems() >= amount; }
    /// The battle-win reward: a whole number from `minGemsPerLevel` to `maxGemsPerFinishedLevel`
    /// (the top only when the random draw is exactly 1), halved (rounded down) in Zaruduz Urizu; given
    /// at once without animation under the game-services event `BATTLE_WON_EVENT` and the analytics
    /// name "Gems". Returns the amount, which the win screen shows. The two arguments (seconds the
    /// battle took, its difficulty) are accepted and do not change the amount.
    static int GenerateGems(int levelFinishTime, int difficulty);
    /// The welcome gift of the first shop visit: `WELCOME_GIFT_GEMS` gems with animation and
    /// "hasSeenShopWelcome" set, once per installation. Returns whether it was given now.
    static bool GiveWelcomeGift(const engine::GameObject* origin = nullptr);
    /// Whether the welcome gift is still to come ("hasSeenShopWelcome" is not 1).
    static bool IsWelcomeGiftDue();

    // items ------------------------------------------------------------------------------------------

    /// Adds `count` of `item` (negative counts are ignored); for BASIC_LOOT_BOX reports "Chest
    /// Received"; with `hasAnimation`, `count` flying-item effects with a random start delay of 0.4 to
    /// 0.8 s; saves. Loads first.
    static void GiveItem(Item item, int count, bool hasAnimation = false);
    /// Buys one `item`: unless `isFree`, nothing happens when the balance is below its cost (or it has
    /// no catalogue entry); otherwise the cost is taken and one flying-item effect plays. The item is
    /// added and the record saved. Returns whether it was bought.
    static bool BuyItem(Item item, bool isFree);
    /// Buys the item whose value name is `itemName` with gems; an unknown name does nothing.
    static bool BuyItemButton(std::string_view itemName);
    /// Uses one `item` from the inventory: false when it has none (nothing changes); otherwise the
    /// spend events are reported, one is taken, the record saved, true. Loads first.
    static bool ConsumeItem(Item item);
    /// How many of `item` the inventory holds (0 when none). Loads first.
    static int GetNumberOfItemInInventory(Item item);
    /// The first catalogue entry of `item`, or null. Loads first. Valid until the asset is read again.
    static const ItemData* GetItemData(Item item);
    /// The gem price of a basic loot box.
    static int GetLootBoxCost();
    /// A random offer of the list of `offerType` (ITEMS: `itemOffers`, else `gemOffers`), drawn by
    /// weight; null for an empty list or all-zero weights. Valid until the asset is read again.
    static const Offer* GetOffer(OfferType offerType);

    // reward redemption ------------------------------------------------------------------------------

    /// Starts a pending redemption of `itemId` bought in transaction `transactionId` (empty e-mail,
    /// not redeemed) and saves.
    static void IntensifyRedeemItem(std::string_view itemId, std::string_view transactionId);
    /// Sets the pending redemption's e-mail and saves; nothing without one.
    static void IntensifySetEmail(std::string_view email);
    /// Marks the pending redemption redeemed and saves; nothing without one.
    static void IntensifyFinalizeRequest();
    /// Sends the pending redemption to the rewards service and waits for the reply without blocking
    /// a frame (start it with `engine::Routines::Start`). An HTTPS POST of {"authtoken", "email",
    /// "transaction_id", "transaction_platform"} as ASCII JSON to the service's "/reward/add", through
    /// `engine::WebRequest::instance` (certificates checked; the body, which holds the token, is never
    /// logged). A reply with a 2xx status and a "confirmation_id" marks the redemption redeemed; any
    /// other outcome (no reply, a bad status line, another status, no JSON, no id) leaves it pending
    /// and is logged. Nothing is sent without a pending redemption, a requester, or a usable service
    /// setting (`RewardsService`). The reply is handled when it arrives, even if the routine has been
    /// stopped by then.
    static engine::Routine ItensifyRequest();
    /// Handles the service's reply to a redemption (the second half of `ItensifyRequest`). Returns
    /// whether the redemption was confirmed.
    static bool HandleRedemptionReply(const engine::WebResponse& response);
    /// Whether a redemption waits (exists and is not redeemed).
    static bool HasPendingRedemption();
    /// The platform name sent with a redemption.
    static std::string_view getPlatform() { return "android"; }

    // tests ------------------------------------------------------------------------------------------

    /// Puts every class-level field back to its program-start value (the effect players too).
    static void ResetToProgramStart();

private:
    static void SnapDisplayedGems();
    static bool ReadItemsRecord();
    static void ReadRedeemRecord();
    static void ReportSpendEvents(const ItemData& itemData);

    static inline bool isItemsRecordDamaged = false; // the stored "items" is kept aside at the next save
};
