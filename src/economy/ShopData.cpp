/*
 * Keeps the player's gems and items in memory, reads and writes them through the preference store,
 * and sells from a price list loaded from a JSON asset. GiveGems, BuyItem, ConsumeItem and similar
 * calls run Load first, so callers need no set-up; each then changes the static state and calls
 * Save. Two gem values run side by side: gems is the real balance, and gemsToDisplay is what
 * counters show, which may lag while a reward effect plays. The effect players are optional hooks,
 * and the balance is right without them. A pending reward redemption is kept in a record of its
 * own beside the items.
 */
#include "economy/ShopData.h"

#include "campaign/CampaignData.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/JsonReader.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/RecordClamp.h"
#include "platform/data/RecordSerializer.h"
#include "platform/services/Analytics.h"
#include "platform/services/GameServices.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

// The "items" record, as written: {"gems": <int>, "inventory": {<item name>: <count>, ...}} with the
// inventory in name order. Reading, member by member:
//   - text that is no JSON object, or has no "gems", or a "gems" that is not a number: the whole
//     record is untrustworthy and reads as no gems and an empty inventory;
//   - "gems" below 0 reads as 0 (RecordClamp says so in the log);
//   - "inventory" that is not an object reads as empty (the gems are kept);
//   - an entry that is not a number is dropped, a count below 0 reads as 0; the others are kept.
// Numbers are truncated toward zero. A damaged record is never overwritten: the next save first moves
// it to "items.damaged-<UTC time>", so a player's gems can still be recovered from it by hand.

ShopData ShopData::data;

namespace
{

constexpr std::string_view HAS_SEEN_WELCOME_KEY = "hasSeenShopWelcome";
constexpr std::string_view GEMS_ANALYTICS_NAME = "Gems";
constexpr std::string_view SPENT_ANALYTICS_NAME = "Gems Spent";
// Start delay of a flying item: 0.4 s plus up to this much more.
constexpr float ITEM_EFFECT_DELAY_SECONDS = 0.4f;
constexpr float ITEM_EFFECT_DELAY_SPREAD_SECONDS = 0.4f;

/// The analytics name and game-services event of using an item; empty for items that report none.
struct ItemUseEvent
{
    std::string_view analyticsName;
    std::string_view googlePlayEvent;
};

// Indexed by the numeric value of Item, so the rows must stay in the order of the enum. A new item
// in the middle of the enum needs its row at the same place, or each later item reports its
// neighbour's events.
constexpr ItemUseEvent ITEM_USE_EVENTS[ShopData::ITEM_COUNT] = {
    {"Miner Gold Rush", "ItemMinerGoldRushUsed"},     // MINER_GOLD_RUSH
    {"Ruriduzuze Rage", "ItemRuriduzuzeRageUsed"},    // RURIDUZUZE_RAGE
    {"Dudidari Rain", "ItemDudidariRainUsed"},        // DUDIDARI_RAIN
    {"Zovuvazi Madness", "ItemZovuvaziMadnessUsed"},  // ZOVUVAZI_MADNESS
    {{}, {}},                                         // SPAWN_ZEZAZ
    {"Turret Power", "ItemTurretPowerUsed"},          // STATUE_TURRET
    {"Golden Zovuvazi", "ItemGoldenZovuvaziUsed"},    // GOLDEN_ZOVUVAZI
    {"Summon The Elite", "ItemSummonTheEliteUsed"},   // THE_ELITE
    {"Ziraziz The Great", "ItemZirazizTheGreatUsed"}, // THE_ANCIENT_GIANT
    {{}, {}},                                         // BASIC_LOOT_BOX
};

/// A stored number truncated toward zero into an int; false for a value an int can't hold.
bool TruncateToInt(const engine::Json& value, int& out)
{
    // On false, out keeps the value it had. The comparison is negated so that NaN, for which every
    // comparison is false, is refused too. 12.9 gives 12 and -0.7 gives 0, while 3000000000 is
    // refused because the cast would be undefined. The limit is symmetric, so -2147483648 is
    // refused although an int could hold it.
    if (!value.IsNumber())
        return false;
    const double number = value.AsDouble();
    if (!(std::fabs(number) < 2147483648.0))
        return false;
    out = static_cast<int>(number);
    return true;
}

// Damage reports of Load are logged once per distinct problem: tests and screens load again after a
// reset, and the same line over and over says nothing new.
std::string lastReportedDamage;

void ReportDamage(const std::string& message)
{
    // Only the latest message is remembered, so a repeat is dropped just when no other problem was
    // reported in between.
    if (message == lastReportedDamage)
        return;
    lastReportedDamage = message;
    engine::LogWarning(message);
}

void ReadItemData(engine::JsonReader& entry, ShopData::ItemData& out)
{
    // Fallbacks for the optional flags come from a default ItemData, so the member initialisers
    // stay the one place to change them.
    const ShopData::ItemData defaults;
    out.item = entry.RequireEnum("item", std::span(ShopData::ITEM_NAMES));
    out.cost = entry.RequireInt("cost");
    out.title = entry.RequireString("title");
    out.description = entry.RequireString("description");
    out.image = entry.String("image", "");
    out.showEvenIfHaveNone = entry.Bool("showEvenIfHaveNone", defaults.showEvenIfHaveNone);
    out.isInGameSpell = entry.Bool("isInGameSpell", defaults.isInGameSpell);
    if (out.cost <= 0)
        entry.AddError("cost", fmt::format("expected a price above 0 gems, got {}", out.cost));
}

// Reads one weighted offer list. Each entry names its own type, which must agree with the list it
// stands in. A bad entry doesn't end the loop, so one run can report the problems of several
// entries.
void ReadOffers(engine::JsonReader& root, std::string_view key, ShopData::OfferType expected,
                std::vector<ShopData::Offer>& out)
{
    for (engine::JsonReader& entry : root.Array(key))
    {
        ShopData::Offer offer;
        offer.type = entry.RequireEnum("type", std::span(ShopData::OFFER_TYPE_NAMES));
        offer.num = entry.RequireInt("num");
        offer.chanceMultiplier = entry.Int("chanceMultiplier", 1);
        if (expected == ShopData::OfferType::ITEMS)
            offer.item = entry.RequireEnum("item", std::span(ShopData::ITEM_NAMES));
        if (offer.type != expected)
            entry.AddError("type", fmt::format("expected {} in '{}'",
                                               engine::NameOfEnum(std::span<const engine::EnumName<ShopData::OfferType>>(ShopData::OFFER_TYPE_NAMES), expected),
                                               key));
        if (offer.num <= 0)
            entry.AddError("num", fmt::format("expected an amount above 0, got {}", offer.num));
        // Zero is allowed: it keeps an offer in the file while GetOffer can't draw it. An absent
        // weight counts as 1.
        if (offer.chanceMultiplier < 0)
            entry.AddError("chanceMultiplier",
                           fmt::format("expected a weight of 0 or more, got {}", offer.chanceMultiplier));
        out.push_back(offer);
    }
}

} // namespace

// the asset --------------------------------------------------------------------------------------------

bool ShopData::ReadAsset(const engine::Json& document, std::string_view fileName, ShopData& result,
                         std::vector<std::string>& errors)
{
    // Everything is read into a local ShopData and moved to result only when no error was found,
    // so a bad document leaves result exactly as it was.
    engine::JsonReader reader(document, fileName);
    ShopData read;
    const ShopData defaults;
    read.minGemsPerLevel = reader.Int("minGemsPerLevel", defaults.minGemsPerLevel);
    read.maxGemsPerFinishedLevel = reader.Int("maxGemsPerFinishedLevel", defaults.maxGemsPerFinishedLevel);
    read.gemsForWatchingAd = reader.Int("gemsForWatchingAd", defaults.gemsForWatchingAd);
    read.lootBoxCostBasic = reader.Int("lootBoxCostBasic", defaults.lootBoxCostBasic);
    // GenerateGems relies on these two checks: with a minimum of 0 or more and a maximum no lower
    // than it, a won level can't take gems away and the range it draws from isn't reversed.
    if (read.minGemsPerLevel < 0)
        reader.AddError("minGemsPerLevel", fmt::format("expected 0 or more gems, got {}", read.minGemsPerLevel));
    if (read.maxGemsPerFinishedLevel < read.minGemsPerLevel)
        reader.AddError("maxGemsPerFinishedLevel",
                        fmt::format("expected at least minGemsPerLevel ({}), got {}", read.minGemsPerLevel,
                                    read.maxGemsPerFinishedLevel));
    if (read.gemsForWatchingAd < 0)
        reader.AddError("gemsForWatchingAd",
                        fmt::format("expected 0 or more gems, got {}", read.gemsForWatchingAd));
    if (read.lootBoxCostBasic <= 0)
        reader.AddError("lootBoxCostBasic",
                        fmt::format("expected a price above 0 gems, got {}", read.lootBoxCostBasic));

    std::array<bool, ITEM_COUNT> isListed{};
    for (engine::JsonReader& entry : reader.RequireArray("items"))
    {
        ItemData itemData;
        ReadItemData(entry, itemData);
        // A reference into the table, tested before it is set: the first entry of an item passes,
        // and a second one finds true and is reported.
        bool& listed = isListed[static_cast<std::size_t>(itemData.item)];
        if (listed)
            entry.AddError("item", fmt::format("{} is listed twice", ItemName(itemData.item)));
        listed = true;
        read.items.push_back(std::move(itemData));
    }
    ReadOffers(reader, "gemOffers", OfferType::GEMS, read.gemOffers);
    ReadOffers(reader, "itemOffers", OfferType::ITEMS, read.itemOffers);
    for (engine::JsonReader& pack : reader.Array("gemPacks"))
    {
        const int num = pack.RequireInt("num");
        if (num <= 0)
            pack.AddError("num", fmt::format("expected an amount above 0, got {}", num));
        read.gemPacks.push_back(num);
    }

    reader.WarnUnknownKeys();
    // Warnings are logged here whether or not the document is accepted, while errors are handed
    // back for the caller to log, as Load does.
    for (const std::string& warning : reader.GetWarnings())
        engine::LogWarning(warning);
    if (reader.HasErrors())
    {
        errors = reader.GetErrors();
        return false;
    }
    errors.clear();
    result = std::move(read);
    return true;
}

// save/load --------------------------------------------------------------------------------------------

bool ShopData::Load()
{
    // Later calls return true even if the first one returned false, so only the first result tells
    // whether the stored record could be used.
    if (isLoaded)
        return true;
    // The counters snap to the real balance whenever a new screen opens.
    engine::SceneManager::AddSceneBuiltListener(&ShopData::SnapDisplayedGems);
    // Set before the work below, because Save does nothing while this is false and the first-run
    // Save further down would then write no record.
    isLoaded = true;

    // If the asset can't be used, data keeps its default values: the item list is empty, but
    // GenerateGems still has its default limits and the balance is still read below.
    engine::JsonResult asset = engine::Assets::LoadJson(ASSET_NAME);
    std::vector<std::string> errors;
    if (!asset.IsOk())
        engine::LogError(fmt::format("{}; the shop has no items to sell", asset.error));
    else if (!ReadAsset(asset.value, "ShopData.json", data, errors))
    {
        for (const std::string& error : errors)
            engine::LogError(error);
        engine::LogError("ShopData.json is not usable; the shop has no items to sell");
    }

    // Without a store (a headless battle in a test) the gems and items live in memory only.
    if (!engine::PreferenceStore::instance)
    {
        engine::LogWarning("No preference store: gems and items are kept in memory only this session");
        return false;
    }
    // Read ahead of the early return below, so a pending redemption is found even when there is no
    // items record yet.
    ReadRedeemRecord();
    // A missing key is a first run, not damage: an empty record is written and Load succeeds. A
    // key whose text doesn't read back goes to ReadItemsRecord and is treated as damaged.
    if (!engine::Prefs().HasKey(ITEMS_KEY))
    {
        Save();
        return true;
    }
    return ReadItemsRecord();
}

bool ShopData::ReadItemsRecord()
{
    // Cleared first, so that a damaged record leaves an empty balance and inventory and not the
    // values of an earlier load.
    gems = 0;
    gemsToDisplay = 0.f;
    inventory.clear();
    // A record that fails its checksum (edited by hand, damaged) reads as the empty text here.
    const std::string text = engine::Prefs().GetObscuredString(ITEMS_KEY);
    engine::JsonResult parsed = engine::ParseJson(text, ITEMS_KEY);
    std::string problem;
    // Points into parsed, which therefore has to outlive each use of it below. It is known to be
    // set once problem is empty.
    const engine::Json* gemsMember = nullptr;
    // The checks run from the outside in, and the first failure names the problem. Empty text is
    // tested ahead of the parse result so that the log speaks of a damaged record and not of a
    // syntax error.
    if (text.empty())
        problem = fmt::format("{}: the record does not read back (damaged or edited by hand)", ITEMS_KEY);
    else if (!parsed.IsOk())
        problem = parsed.error;
    else if (!parsed.value.IsObject())
        problem = fmt::format("{}: expected an object, got {}", ITEMS_KEY, parsed.value.TypeName());
    else if (gemsMember = parsed.value.Find("gems"); !gemsMember)
        problem = fmt::format("{}: field 'gems' is missing", ITEMS_KEY);
    else if (int stored = 0; !TruncateToInt(*gemsMember, stored))
        problem = fmt::format("{}:{}:{}: field 'gems': expected a number of gems, got {}", ITEMS_KEY,
                              gemsMember->GetLine(), gemsMember->GetColumn(), gemsMember->TypeName());
    if (!problem.empty())
    {
        // Tells the next Save to move the stored text aside before it writes. Without this flag
        // the empty state in memory would replace the only copy of the player's gems.
        isItemsRecordDamaged = true;
        ReportDamage(fmt::format("{}; no gems and no items until it is saved again (the damaged record "
                                 "is then kept as '{}.damaged-<UTC time>')",
                                 problem, ITEMS_KEY));
        return false;
    }

    engine::RecordClamp clamp(ITEMS_KEY);
    // The result needs no check, as the same member already passed this conversion above. A stored
    // -5 arrives here as -5 and is raised to 0 by the clamp.
    TruncateToInt(*gemsMember, gems);
    clamp.AtLeast("gems", gems, 0);
    gemsToDisplay = static_cast<float>(gems);

    // An absent inventory is accepted silently and reads as empty.
    if (const engine::Json* stock = parsed.value.Find("inventory"))
    {
        if (!stock->IsObject())
            engine::LogWarning(fmt::format("{}:{}:{}: field 'inventory': expected an object, got {}; the "
                                           "inventory reads as empty",
                                           ITEMS_KEY, stock->GetLine(), stock->GetColumn(), stock->TypeName()));
        else
            for (const engine::JsonMember& member : stock->Members())
            {
                int count = 0;
                if (!TruncateToInt(member.value, count))
                {
                    engine::LogWarning(fmt::format("{}:{}:{}: field 'inventory.{}': expected a count, got {}; "
                                                   "the entry is dropped",
                                                   ITEMS_KEY, member.value.GetLine(), member.value.GetColumn(),
                                                   member.key, member.value.TypeName()));
                    continue;
                }
                clamp.AtLeast(fmt::format("inventory.{}", member.key), count, 0);
                // Names aren't compared with ITEM_NAMES: an entry for an item this program doesn't
                // know stays in the inventory and is written back by Save, so it isn't lost. If a
                // name comes twice, the later count wins.
                inventory.insert_or_assign(member.key, count);
            }
    }
    return true;
}

void ShopData::ReadRedeemRecord()
{
    // Starts from no redemption, so a missing or unreadable record leaves nothing pending. Save
    // writes this record only when one is set, so unreadable text stays in the store until a new
    // redemption replaces it.
    intensifyItemToRedeem.reset();
    if (!engine::Prefs().HasKey(REDEEM_KEY))
        return;
    IntensifyItemToRedeem record;
    std::string error;
    if (engine::RecordFromText(engine::Prefs().GetString(REDEEM_KEY), record, error, REDEEM_KEY))
        intensifyItemToRedeem = std::move(record);
    else
        ReportDamage(fmt::format("{}; no reward redemption is pending", error));
}

void ShopData::Save()
{
    // Before Load the members hold zeros, and saving them would wipe the player's record. Without
    // a store there is nowhere to write, and the changes stay in memory.
    if (!isLoaded || !engine::PreferenceStore::instance)
        return;
    engine::PreferenceStore& store = engine::Prefs();
    if (isItemsRecordDamaged)
    {
        // Must come before SetObscuredString, which writes to the same key. Clearing the flag then
        // makes this happen once per damaged record and not at every save.
        store.KeepKeyAside(ITEMS_KEY);
        isItemsRecordDamaged = false;
    }
    engine::Json record = engine::Json::Object();
    record.Set("gems", gems);
    engine::Json stock = engine::Json::Object();
    for (const auto& [name, count] : inventory)
        stock.Set(name, count);
    record.Set("inventory", std::move(stock));
    store.SetObscuredString(ITEMS_KEY, engine::ToText(record));
    // An empty optional leaves the stored redemption as it is and doesn't erase it.
    if (intensifyItemToRedeem)
        store.SetString(REDEEM_KEY, engine::RecordToText(*intensifyItemToRedeem));
    store.Flush();
}

void ShopData::SnapDisplayedGems()
{
    // Also cuts short what a reward effect has yet to add: the full balance is shown at once.
    gemsToDisplay = static_cast<float>(gems);
}

// gems -------------------------------------------------------------------------------------------------

void ShopData::GiveGems(int amount, std::string_view googlePlayEvent, bool hasAnimation,
                        std::string_view analyticsEventName, const engine::GameObject* origin)
{
    // A negative amount is allowed and takes gems away, down to 0 at the least.
    if (amount == 0)
        return;
    Load();
    // Kept so that the counters move by the real change and not by the amount asked for. With 30
    // gems and an amount of -50, the balance goes to 0 and the counter drops by 30, while the
    // events still report -50.
    const int before = gems;
    // A balance near the top of an int stays there instead of wrapping round to a debt.
    gems = static_cast<int>(std::clamp<long long>(static_cast<long long>(gems) + amount, 0, INT32_MAX));
    if (!analyticsEventName.empty())
        engine::Analytics::ReportEvent(analyticsEventName, {{"amount", amount}});
    if (!googlePlayEvent.empty())
        engine::GameServices::ReportEvent(googlePlayEvent, amount);
    // Saved before the effect starts, so the reward is kept even if the screen closes while the
    // icons are still flying.
    Save();
    // The effect player is left to move gemsToDisplay as its icons land. Otherwise the change is
    // added and not snapped, because an earlier reward may still be in flight: with 100 shown, 50
    // flying and 10 given here, the counter goes to 110 and reaches 160 when the flight lands.
    // Setting it to the balance of 160 would count the 50 twice.
    if (hasAnimation && gemRewardEffectPlayer)
        gemRewardEffectPlayer(before, gems, origin);
    else
        gemsToDisplay += static_cast<float>(gems - before);
}

void ShopData::SpendGems(int amount)
{
    Load();
    // Spending more than the balance ends at 0 and reports no failure, so a caller that must
    // refuse has to compare with GetGems first. A negative amount counts as 0 and can't add gems.
    gems = std::max(0, gems - std::max(0, amount));
    gemsToDisplay = static_cast<float>(gems);
    Save();
}

int ShopData::GetGems()
{
    Load();
    return gems;
}

int ShopData::GenerateGems(int levelFinishTime, int difficulty)
{
    (void)levelFinishTime;
    (void)difficulty;
    Load();
    const float r = engine::Random::Game().Value();
    const int low = data.minGemsPerLevel;
    const int high = data.maxGemsPerFinishedLevel;
    // With limits of 10 and 20 and r = 0.57, this is floor(5.7 + 10) = 15. The clamp below keeps
    // the draw within the limits whatever the rounding does.
    const int drawn = static_cast<int>(std::floor(r * static_cast<float>(high - low) + static_cast<float>(low)));
    int amount = std::max(low, std::min(high, drawn));
    // Integer division rounds down: 15 becomes 7, and 1 becomes 0, in which case GiveGems returns
    // without saving or reporting.
    if (CampaignData::IsInEndlessDeadsMode())
        amount /= 2;
    GiveGems(amount, BATTLE_WON_EVENT, false, GEMS_ANALYTICS_NAME, nullptr);
    return amount;
}

bool ShopData::IsWelcomeGiftDue()
{
    // Without a store the gift is never due, since nothing could record that it had been given.
    return engine::PreferenceStore::instance && engine::Prefs().GetInt(HAS_SEEN_WELCOME_KEY, 0) != 1;
}

bool ShopData::GiveWelcomeGift(const engine::GameObject* origin)
{
    if (!IsWelcomeGiftDue())
        return false;
    // The flag goes down before the gems, in the same flush, so a crash can't give the gift twice.
    engine::Prefs().SetInt(HAS_SEEN_WELCOME_KEY, 1);
    GiveGems(WELCOME_GIFT_GEMS, "ShopWelcomeGift", true, "Shop Welcome Gift", origin);
    engine::Prefs().Flush();
    return true;
}

// items ------------------------------------------------------------------------------------------------

void ShopData::GiveItem(Item item, int count, bool hasAnimation)
{
    if (count <= 0)
        return;
    Load();
    // Creates the entry at 0 if the player has never had this item. The reference goes straight
    // into the inventory that Save writes.
    int& owned = inventory[std::string(ItemName(item))];
    owned = static_cast<int>(std::min<long long>(static_cast<long long>(owned) + count, INT32_MAX));
    if (item == Item::BASIC_LOOT_BOX)
        engine::Analytics::ReportEvent("Chest Received", {{"chests", count}});
    if (hasAnimation && itemRewardEffectPlayer)
        for (int i = 0; i < count; ++i)
            itemRewardEffectPlayer(item,
                                   ITEM_EFFECT_DELAY_SECONDS +
                                       ITEM_EFFECT_DELAY_SPREAD_SECONDS * engine::Random::Looks().Value(),
                                   false);
    Save();
}

// Buys one item, or hands it over when isFree is set. A free item skips the price lookup, so it
// works even for an item the asset doesn't list, and it plays no effect. A paid one fails, with
// nothing changed, if it isn't listed or costs more than the balance; a price equal to the balance
// is accepted.
bool ShopData::BuyItem(Item item, bool isFree)
{
    Load();
    if (!isFree)
    {
        const ItemData* itemData = GetItemData(item);
        if (!itemData || gems < itemData->cost)
            return false;
        gems -= itemData->cost;
        gemsToDisplay = static_cast<float>(gems);
    }
    int& owned = inventory[std::string(ItemName(item))];
    owned = static_cast<int>(std::min<long long>(static_cast<long long>(owned) + 1, INT32_MAX));
    if (!isFree && itemRewardEffectPlayer)
        itemRewardEffectPlayer(item, 0.f, true);
    // The only save of the purchase, made after both changes, so the payment and the item are
    // written together.
    Save();
    return true;
}

bool ShopData::BuyItemButton(std::string_view itemName)
{
    Item item{};
    // An unknown name is refused here, before anything is loaded or charged.
    if (!engine::EnumFromName(std::span<const engine::EnumName<Item>>(ITEM_NAMES), itemName, item))
        return false;
    return BuyItem(item, false);
}

bool ShopData::ConsumeItem(Item item)
{
    Load();
    const auto found = inventory.find(ItemName(item));
    // An entry may stand at 0, because using the last item keeps its entry, so finding the name
    // isn't enough.
    if (found == inventory.end() || found->second <= 0)
        return false;
    // An item the asset doesn't list can still be used, but it reports nothing, as there is no
    // price to report.
    if (const ItemData* itemData = GetItemData(item))
        ReportSpendEvents(*itemData);
    found->second -= 1;
    Save();
    return true;
}

// Called when an item is used, not when it is bought. The amount is the current list price, even
// for an item that was a gift.
void ShopData::ReportSpendEvents(const ItemData& itemData)
{
    engine::Analytics::ReportEvent(SPENT_ANALYTICS_NAME, {{"gems", itemData.cost}});
    const ItemUseEvent& use = ITEM_USE_EVENTS[static_cast<int>(itemData.item)];
    // The analytics name alone decides: a row without one skips the game-services event too.
    if (use.analyticsName.empty())
        return;
    engine::Analytics::ReportEvent(use.analyticsName, {{"gems", itemData.cost}});
    engine::GameServices::ReportEvent(use.googlePlayEvent, itemData.cost);
}

int ShopData::GetNumberOfItemInInventory(Item item)
{
    Load();
    // Looked up with find and not operator[], which would add an entry of 0 that the next Save
    // writes out.
    const auto found = inventory.find(ItemName(item));
    return found == inventory.end() ? 0 : found->second;
}

const ShopData::ItemData* ShopData::GetItemData(Item item)
{
    Load();
    // The pointer returned leads into data.items, so it mustn't be kept across
    // ResetToProgramStart, which replaces data.
    for (const ItemData& itemData : data.items)
        if (itemData.item == item)
            return &itemData;
    return nullptr;
}

int ShopData::GetLootBoxCost()
{
    Load();
    // BuyItem doesn't use this price; it charges the cost in the item's own entry.
    return data.lootBoxCostBasic;
}

// Draws an offer with a chance in proportion to its weight. The result points into data, and it is
// null if the list is empty or all its weights are 0.
const ShopData::Offer* ShopData::GetOffer(OfferType offerType)
{
    Load();
    const std::vector<Offer>& offers = offerType == OfferType::ITEMS ? data.itemOffers : data.gemOffers;
    int total = 0;
    for (const Offer& offer : offers)
        total += std::max(0, offer.chanceMultiplier);
    if (total <= 0)
        return nullptr;
    // Drawn from the Looks generator, apart from the Game one that GenerateGems uses, so showing
    // an offer doesn't shift the gem draws.
    const int x = engine::Random::Looks().Range(0, total);
    int sum = 0;
    for (const Offer& offer : offers)
    {
        sum += std::max(0, offer.chanceMultiplier);
        // The first running sum above x wins. With weights 2, 0 and 3, x = 1 picks the first offer
        // (2 > 1), and x = 2 picks the third (2 > 2 fails twice, then 5 > 2). The comparison is
        // strict so that a weight of 0 can't win, as it never raises the sum.
        if (sum > x)
            return &offer;
    }
    return nullptr;
}

// reward redemption ------------------------------------------------------------------------------------

void ShopData::IntensifyRedeemItem(std::string_view itemId, std::string_view transactionId)
{
    Load();
    // A fresh record replaces any earlier one, finished or not, so the email of a former
    // redemption isn't carried over. IntensifySetEmail and IntensifyFinalizeRequest work on this
    // record and do nothing until it exists.
    IntensifyItemToRedeem record;
    record.itemId = itemId;
    record.transactionId = transactionId;
    intensifyItemToRedeem = std::move(record);
    Save();
}

void ShopData::IntensifySetEmail(std::string_view email)
{
    Load();
    if (!intensifyItemToRedeem)
        return;
    intensifyItemToRedeem->email = email;
    Save();
}

void ShopData::IntensifyFinalizeRequest()
{
    Load();
    if (!intensifyItemToRedeem)
        return;
    // The record is marked and kept, not reset: Save skips an empty optional, so a reset would
    // leave the unfinished record in the store, to be pending again after the next start.
    intensifyItemToRedeem->hasBeenRedeemed = true;
    Save();
}

bool ShopData::HasPendingRedemption()
{
    Load();
    return intensifyItemToRedeem && !intensifyItemToRedeem->hasBeenRedeemed;
}

// tests ------------------------------------------------------------------------------------------------

void ShopData::ResetToProgramStart()
{
    // Resets memory only; the preference store isn't touched. With isLoaded false, the next call
    // that needs the data loads it again, and the effect players have to be set anew.
    gems = 0;
    gemsToDisplay = 0.f;
    inventory.clear();
    isLoaded = false;
    intensifyItemToRedeem.reset();
    data = ShopData();
    gemRewardEffectPlayer = nullptr;
    itemRewardEffectPlayer = nullptr;
    isItemsRecordDamaged = false;
    lastReportedDamage.clear();
}
