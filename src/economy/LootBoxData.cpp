/*
 * Counts stars into chests, and turns opened boxes into rewards drawn by weight. AwardStars fills
 * chests, CollectStarChests hands them to the shop's inventory as loot boxes, and OpenLootBox uses
 * one up and draws its contents. Drawing grants nothing: a LootBox only points at pool entries,
 * and a reward reaches the player when GiveToUser is called on an entry. The pool is built on
 * first need and the save record is loaded on first need, each guarded by its own flag.
 */
#include "economy/LootBoxData.h"

#include "economy/SkinData.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/data/Json.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/RecordClamp.h"
#include "platform/services/Analytics.h"
#include "shell/sound/SoundManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

LootBoxData::LootBoxSaveData LootBoxData::lootBoxSaveData;
// Boxes hold pointers into this vector, so it must not grow, shrink or be rebuilt while a box is
// in use.
std::vector<LootBoxData::LootBoxItem> LootBoxData::LootBoxItem::items;

// The pool's weights: every reward is as likely as 3000 divided by its worth in gems, so 10 gems come
// ten times as often as 100, and an item or a skin as often as a gem reward of its price. A box draws
// until it holds four different entries (two different gem entries may both be in it).

namespace
{

using LootBoxItem = LootBoxData::LootBoxItem;
using LootType = LootBoxItem::LootType;

constexpr int RARITY_NUMERATOR = 3000;
constexpr int GEM_REWARDS[] = {10, 20, 100};

std::string lastReportedDamage;

bool ReadCount(const engine::Json& record, std::string_view key, int& out, std::string& problem)
{
    const engine::Json* value = record.Find(key);
    if (!value)
        return true; // a missing count is 0
    // Written as a negated "less than" so that NaN fails as well, which keeps the cast below
    // within int. Fractions are cut off (7.9 reads as 7), and negative counts pass here for Load
    // to clamp.
    if (!value->IsNumber() || !(std::fabs(value->AsDouble()) < 2147483648.0))
    {
        problem = fmt::format("{}:{}:{}: field '{}': expected a count, got {}", LootBoxData::SAVE_KEY,
                              value->GetLine(), value->GetColumn(), key, value->TypeName());
        return false;
    }
    out = static_cast<int>(value->AsDouble());
    return true;
}

} // namespace

// ---- the pool

int LootBoxItem::GemCostToRarity(int gemCost)
{
    if (gemCost <= 0)
        return 0;
    // A price of 7 gives 428.57, rounded to 429. Prices above 6000 round to 0, a weight the loop
    // in GenerateItem never picks.
    return static_cast<int>(std::lround(static_cast<double>(RARITY_NUMERATOR) / gemCost));
}

void LootBoxItem::Init()
{
    if (isInit)
        return;
    isInit = true;
    items.clear();
    for (const int gems : GEM_REWARDS)
        items.push_back({LootType::GEM, gems, GemCostToRarity(gems)});
    ShopData::Load();
    for (const ShopData::ItemData& entry : ShopData::data.items)
    {
        // A box must not contain another box.
        if (entry.item == ShopData::Item::BASIC_LOOT_BOX)
            continue;
        LootBoxItem item{LootType::ITEM, 1, GemCostToRarity(entry.cost)};
        item.itemType = entry.item;
        items.push_back(item);
    }
    for (const auto& unit : Torvane::Skin::SKINABLE_UNIT_NAMES)
        if (const SkinData::SkinList* skins = SkinData::GetSkins(unit.value))
            for (const Torvane::Skin* skin : *skins)
            {
                if (skin->cost == 0)
                    continue;
                LootBoxItem item{LootType::SKIN, 1, GemCostToRarity(skin->cost)};
                item.skin = skin;
                items.push_back(item);
            }
    totalRarity = 0;
    for (const LootBoxItem& item : items)
        totalRarity += item.rarity;
}

const LootBoxItem* LootBoxItem::GenerateItem()
{
    Init();
    if (items.empty())
        return nullptr;
    // r picks a slot on a line where each entry is as long as its weight. The gem entries come
    // first with 300, 150 and 30, so r from 0 to 299 gives 10 gems, 300 to 449 gives 20, and 450
    // to 479 gives 100.
    const int r = static_cast<int>(std::floor(engine::Random::Game().Value() * static_cast<float>(totalRarity)));
    int sum = 0;
    for (const LootBoxItem& item : items)
    {
        sum += item.rarity;
        if (r < sum)
            return &item;
    }
    return &items.back(); // a draw of exactly 1
}

bool LootBoxItem::GiveToUser(const engine::GameObject* origin) const
{
    switch (lootType)
    {
    case LootType::GEM:
        ShopData::GiveGems(amount, {}, false, "Chest Gems", origin);
        return true;
    case LootType::ITEM:
        ShopData::GiveItem(itemType, 1, false);
        return true;
    case LootType::SKIN:
        if (!skin)
            return false;
        // Ownership is checked when the reward is granted, not when it is drawn, so a skin that
        // became owned in between is paid out in gems. The false returned then does not mean that
        // the player got nothing.
        if (SkinData::IsPurchased(skin))
        {
            ShopData::GiveGems(skin->cost, {}, true, "Chest Gems", origin);
            return false;
        }
        SkinData::Purchase(*skin, true);
        return true;
    }
    return false;
}

LootBoxData::LootBox::LootBox()
{
    LootBoxItem::Init();
    // A pool smaller than a box would never fill it: the box then holds the whole pool.
    const std::size_t wanted = std::min<std::size_t>(NUM_ITEMS, LootBoxItem::items.size());
    // An empty pool makes wanted 0, so the loop does not run and drawn is never null.
    while (items.size() < wanted)
    {
        const LootBoxItem* drawn = LootBoxItem::GenerateItem();
        // Entries are compared by address, which is what makes two gem amounts different rewards.
        // A repeat is thrown away and drawn again, so each further place goes by the weights of
        // the entries not yet in the box.
        if (std::find(items.begin(), items.end(), drawn) == items.end())
            items.push_back(drawn);
    }
}

// ---- save/load

bool LootBoxData::Load()
{
    if (isLoaded)
        return true;
    // Set before any work because Save calls Load: the Save below would otherwise recurse. It also
    // means that only the first call reports damage; later ones return true.
    isLoaded = true;
    lootBoxSaveData = {};
    if (!engine::PreferenceStore::instance)
        return true;
    if (!engine::Prefs().HasKey(SAVE_KEY))
    {
        Save();
        return true;
    }
    const std::string text = engine::Prefs().GetString(SAVE_KEY);
    engine::JsonResult parsed = engine::ParseJson(text, SAVE_KEY);
    std::string problem;
    // Filled apart from the live record and copied over only at the end, so a record with one good
    // and one bad field still leaves both counts at zero.
    LootBoxSaveData read;
    if (!parsed.IsOk())
        problem = parsed.error;
    else if (!parsed.value.IsObject())
        problem = fmt::format("{}: expected an object, got {}", SAVE_KEY, parsed.value.TypeName());
    else if (ReadCount(parsed.value, "lootBoxUnlockWithStars", read.lootBoxUnlockWithStars, problem))
        ReadCount(parsed.value, "lootBoxesToCollect", read.lootBoxesToCollect, problem);
    if (!problem.empty())
    {
        isRecordDamaged = true;
        const std::string message = fmt::format("{}; no stars and no star chests until it is saved again (the "
                                                "damaged record is then kept as '{}.damaged-<UTC time>')",
                                                problem, SAVE_KEY);
        if (message != lastReportedDamage)
            engine::LogError(message);
        lastReportedDamage = message;
        return false;
    }
    engine::RecordClamp clamp(SAVE_KEY);
    // Stars never stay at a full chest's worth (the twentieth fills a chest), and a count of chests
    // beyond any player's would overflow the next award and flood the screen when collected.
    clamp.Clamp("lootBoxUnlockWithStars", read.lootBoxUnlockWithStars, 0, CHEST_UNLOCK_WITH_STARS_AMOUNT - 1);
    clamp.Clamp("lootBoxesToCollect", read.lootBoxesToCollect, 0, MAX_STAR_CHESTS_TO_COLLECT);
    lootBoxSaveData = read;
    return true;
}

void LootBoxData::Save()
{
    // Without this, a Save before the first Load would write zeros over the stored counts.
    Load();
    if (!engine::PreferenceStore::instance)
        return;
    engine::PreferenceStore& store = engine::Prefs();
    if (isRecordDamaged)
    {
        // Has to precede SetString, which overwrites the same key.
        store.KeepKeyAside(SAVE_KEY);
        isRecordDamaged = false;
    }
    engine::Json record = engine::Json::Object();
    record.Set("lootBoxUnlockWithStars", lootBoxSaveData.lootBoxUnlockWithStars);
    record.Set("lootBoxesToCollect", lootBoxSaveData.lootBoxesToCollect);
    store.SetString(SAVE_KEY, engine::ToText(record));
    store.Flush();
}

// ---- stars

void LootBoxData::AwardStars(int amount)
{
    if (amount <= 0)
        return;
    Load();
    // Called before the stars are added, since the pop-up needs the old count. With 18 stars and 5
    // won it gets (18, 5); the sum of 23 then becomes one chest and 3 stars.
    if (starsAwardedPlayer)
        starsAwardedPlayer(lootBoxSaveData.lootBoxUnlockWithStars, amount);
    lootBoxSaveData.lootBoxUnlockWithStars += amount;
    engine::Analytics::ReportEvent("Award Stars", {{"stars", amount}});
    if (lootBoxSaveData.lootBoxUnlockWithStars >= CHEST_UNLOCK_WITH_STARS_AMOUNT)
    {
        lootBoxSaveData.lootBoxUnlockWithStars -= CHEST_UNLOCK_WITH_STARS_AMOUNT;
        lootBoxSaveData.lootBoxesToCollect += 1;
    }
    Save();
}

int LootBoxData::GetCurrentStars()
{
    Load();
    return lootBoxSaveData.lootBoxUnlockWithStars;
}

int LootBoxData::GetNumberOfStarChestsToCollect()
{
    Load();
    return lootBoxSaveData.lootBoxesToCollect;
}

void LootBoxData::CollectStarChests()
{
    Load();
    if (lootBoxSaveData.lootBoxesToCollect <= 0)
        return;
    // The count is handed over before it is zeroed.
    ShopData::GiveItem(ShopData::Item::BASIC_LOOT_BOX, lootBoxSaveData.lootBoxesToCollect, true);
    lootBoxSaveData.lootBoxesToCollect = 0;
    SoundManager::PlayRandomSound("Get_a_Star", {}, 1.f, false, 0, SoundManager::MIXER_GROUP::UI);
    Save();
}

// ---- boxes

bool LootBoxData::OpenLootBox()
{
    Load();
    // The box is used up before anything is drawn, so a failed call shows and reports nothing.
    if (!ShopData::ConsumeItem(ShopData::Item::BASIC_LOOT_BOX))
        return false;
    Save();
    engine::Analytics::ReportEvent("Open Chest");
    GenerateAndDisplayOpeningLootBox();
    return true;
}

LootBoxData::LootBox LootBoxData::GenerateAndDisplayOpeningLootBox()
{
    LootBox box;
    // The screen gets a reference to a local, so it must copy the box to keep it beyond the call.
    // The copied pointers stay good as long as the pool stands.
    if (lootBoxShower)
        lootBoxShower(box);
    engine::Analytics::ReportEvent("Open Loot Box");
    return box;
}

// ---- tests

void LootBoxData::ResetToProgramStart()
{
    // Clearing the pool leaves the pointers of earlier boxes dangling, so none may be used
    // afterwards. The preference store is not touched: the next Load reads whatever it holds.
    LootBoxItem::isInit = false;
    LootBoxItem::items.clear();
    LootBoxItem::totalRarity = 0;
    lootBoxSaveData = {};
    isLoaded = false;
    isRecordDamaged = false;
    lastReportedDamage.clear();
    starsAwardedPlayer = nullptr;
    lootBoxShower = nullptr;
    chestAwardedShower = nullptr;
}
