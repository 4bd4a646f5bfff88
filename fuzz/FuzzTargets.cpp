// The fuzz targets. Each builds what its reader needs once (a quiet log, the game's data folder, the
// behaviour registry, an in-memory store), then per input: read, check what a reader promises, and
// tear down what the read made so that the next input starts from the same state.

#include "FuzzTargets.h"

#include "battle/Level.h"
#include "battle/Unit.h"
#include "campaign/CampaignData.h"
#include "economy/AchievementsData.h"
#include "economy/LootBoxData.h"
#include "economy/ShopData.h"
#include "economy/SkinData.h"
#include "endless_deads/EndlessDeadsData.h"
#include "tournament/TournamentData.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonData.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/RecordSerializer.h"
#include "platform/data/Templates.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace fuzz
{

namespace
{

/// A broken promise: says which and stops the process, which the fuzzer keeps as a crash input.
[[noreturn]] void Broken(const char* target, const std::string& what)
{
    std::fprintf(stderr, "fuzz target %s: %s\n", target, what.c_str());
    std::abort();
}

std::string_view Text(const std::uint8_t* data, std::size_t size)
{
    // A view of the caller's bytes, not a copy: it has no terminating zero and is valid only while
    // the input is.
    return {reinterpret_cast<const char*>(data), size};
}

/// Once per process: no log output (the readers report every fault they find), the game's own data
/// folder (levels name its statues and scenery), every behaviour kind a template may name.
void SetUpOnce()
{
    // The static initializer does the work on the first call, and later calls only pass it. The
    // loop is reset here as well, so the first input starts from the state that later ones are
    // left with.
    static const bool isSetUp = []
    {
        engine::SetLogQuiet(true);
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        RegisterBattleBehaviours();
        engine::FrameLoop::Reset();
        return true;
    }();
    (void)isSetUp;
}

/// An in-memory store the record targets write their input into.
engine::PreferenceStore& Store()
{
    // One store serves the whole process and keeps its contents between inputs, so a target must
    // write its own keys before it loads. The instance pointer is set again on each call because
    // the data classes are given no store of their own.
    static engine::PreferenceStore store(":memory:");
    engine::PreferenceStore::instance = &store;
    return store;
}

void RunJson(const std::uint8_t* data, std::size_t size)
{
    const engine::JsonResult parsed = engine::ParseJson(Text(data, size), "fuzz.json");
    if (!parsed.IsOk())
    {
        // A search limited to position 0 tests for a prefix: the name passed to the parser must
        // open the message, not merely appear in it.
        if (parsed.error.rfind("fuzz.json:", 0) != 0)
            Broken("json", "an error that does not name the file: " + parsed.error);
        return;
    }
    // What the parser accepts, the writer writes back as text the parser reads to the same value.
    for (const bool isPretty : {false, true})
        for (const bool isAsciiOnly : {false, true})
        {
            // All four layouts are tried. The parsed values are compared and not the texts, since
            // the input's own spacing and escapes need not survive.
            const std::string written = engine::ToText(parsed.value, isPretty, isAsciiOnly);
            const engine::JsonResult again = engine::ParseJson(written, "written.json");
            if (!again.IsOk())
                Broken("json", "the writer's text does not parse: " + again.error);
            if (!(again.value == parsed.value))
                Broken("json", "the writer's text reads back as another value: " + written.substr(0, 200));
        }
}

void RunLevel(const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    const engine::JsonResult parsed = engine::ParseJson(Text(data, size), "Levels/Fuzz.json");
    if (!parsed.IsOk())
        return;
    {
        // The inner scope ends the level's life before the frame loop is reset below.
        Level level;
        std::vector<std::string> errors;
        const bool isRead = Level::ReadFromJson(parsed.value, "Levels/Fuzz.json", level, errors);
        // Either mismatch is a fault: a level accepted with errors listed, or one refused without
        // a reason.
        if (isRead != errors.empty())
            Broken("level", "the result and the error list disagree");
        if (isRead)
            for (const TeamVariables* team : {&level.friendlyTeam, &level.enemyTeam})
            {
                // Everything a team may field counts towards the limit, and the enemy's
                // desperation group is added to its side alone. With 10 starting units, two groups
                // of 5 and a desperation group of 4, the enemy comes to 24 where the friendly side
                // would come to 20.
                std::size_t units = team->startingUnits.size();
                if (team == &level.enemyTeam)
                    units += level.desperationSpawnGroup.units.size();
                for (const SpawnGroup& group : team->spawnGroups)
                {
                    units += group.units.size();
                    // Written as a negated comparison so that NaN fails it along with negative
                    // times; isfinite then catches infinity.
                    if (!(group.time >= 0.f) || !std::isfinite(group.time))
                        Broken("level", "a spawn group with a time that is no count of seconds");
                }
                if (units > static_cast<std::size_t>(Level::MAX_UNITS_PER_TEAM))
                    Broken("level", "a team beyond the unit limit was accepted");
                if (team->statueHealth <= 0)
                    Broken("level", "a statue without health was accepted");
            }
        // Runs for refused levels too, because reading may have made a statue before it met the
        // fault.
        for (TeamVariables* team : {&level.friendlyTeam, &level.enemyTeam})
            if (team->statue)
                engine::GameObject::Destroy(team->statue);
    }
    engine::FrameLoop::Reset();
}

void RunTemplate(const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    const engine::JsonResult parsed = engine::ParseJson(Text(data, size), "Units/Fuzz.json");
    if (!parsed.IsOk())
        return;
    static constexpr std::string_view CALLER_KEYS[] = {"prefabType"};
    std::vector<std::string> errors;
    engine::GameObject* made =
        engine::Templates::FromJson(parsed.value, "Units/Fuzz.json", "Fuzz", &errors, CALLER_KEYS);
    // An object and an empty error list must come together, as must null and at least one error.
    if ((made == nullptr) == errors.empty())
        Broken("template", "the result and the error list disagree");
    if (made)
        engine::GameObject::Destroy(made);
    engine::FrameLoop::Reset();
}

void RunSkeleton(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    const std::unique_ptr<engine::SkeletonData> skeletonData =
        engine::SkeletonData::Load(std::string(Text(data, size)), "fuzz.json", error);
    if (!skeletonData)
    {
        // Unlike the JSON target, this one asks only that a message exists, not that it names the
        // file.
        if (error.empty())
            Broken("skeleton", "refused without a message");
        return;
    }
    // Whatever loads, poses: every animation at its start, middle and end, looping and not.
    engine::Skeleton skeleton(*skeletonData);
    if (skeleton.BoneCount() > engine::SkeletonData::MAX_BONES)
        Broken("skeleton", "a skeleton beyond the bone limit was accepted");
    for (const auto& animation : skeletonData->Animations())
        for (const float share : {0.f, 0.5f, 1.f, 1.5f})
        {
            // Only the share of 1.5 loops. A two-second animation is applied at 0, 1 and 2 seconds
            // without looping, then at 3 seconds with it. The resulting pose is not compared with
            // anything; what is sought is a crash while posing.
            animation->Apply(skeleton, animation->DurationSeconds() * share, share > 1.f, 1.f);
            skeleton.UpdateWorldTransform();
        }
}

void RunInputScript(const std::uint8_t* data, std::size_t size)
{
    engine::InputScript script;
    std::string error;
    if (!script.Parse(Text(data, size), "fuzz.txt", error))
    {
        if (error.rfind("fuzz.txt:", 0) != 0)
            Broken("input", "an error that does not name the file and line: " + error);
        return;
    }
    if (script.Events().size() > static_cast<std::size_t>(engine::InputScript::MAX_EVENTS))
        Broken("input", "a script beyond the event limit was accepted");
    // Play it: ten seconds at ten frames a second, and the rest at once.
    engine::Input input;
    // The bound is inclusive: 101 frames feed the times 0.0 to 10.0 seconds.
    for (int frame = 0; frame <= 100; ++frame)
    {
        input.BeginFrame(0.1f);
        script.Feed(input, static_cast<float>(frame) * 0.1f);
    }
    input.BeginFrame(0.1f);
    // A time far past the tenth second makes the events still waiting arrive in a single call,
    // instead of stepping through a script that may be very long.
    script.Feed(input, 1e30f);
}

void RunCampaignRecord(const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    engine::PreferenceStore& store = Store();
    // The raw bytes go in as the stored text, so Load meets them just as it would a damaged save.
    store.SetString("campaign0", Text(data, size));
    CampaignData::Load();
    // Whatever was stored, the game plays a level, a difficulty and upgrades it knows.
    if (CampaignData::level < 1 || CampaignData::level > static_cast<int>(CampaignData::levels.size()))
        Broken("campaign", "a level outside the campaign");
    if (CampaignData::difficulty < 0 || CampaignData::difficulty > 2)
        Broken("campaign", "a difficulty outside 0 to 2");
    // The times are tested as "not at least zero", which also refuses NaN; a plain "less than
    // zero" would let it through.
    if (CampaignData::upgradePoints < 0 || !(CampaignData::time >= 0.f) || !(CampaignData::totalTime >= 0.f))
        Broken("campaign", "negative points or times");
    // A copy: the upgrade queries read the record again, which refills the map.
    const auto upgrades = CampaignData::upgrades;
    // Level 0 and the maximum for that key are both allowed.
    for (const auto& [key, upgradeLevel] : upgrades)
        if (upgradeLevel < 0 || upgradeLevel > CampaignData::GetUpgradeMaxLevel(key))
            Broken("campaign", "an upgrade beyond its levels: " + key);
}

void RunAchievementsRecord(const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    Store().SetString(AchievementsData::SAVE_KEY, Text(data, size));
    AchievementsData::Load();
    // The answers are not looked at. Asking about each type checks that the queries survive
    // whatever Load accepted.
    for (int i = 0; i < AchievementsData::ACHIEVEMENT_TYPE_COUNT; ++i)
        AchievementsData::IsUnlocked(static_cast<AchievementsData::AchievementType>(i));
}

void RunShopRecord(const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    // The inventory (obscured, as the game keeps it) and the pending reward, from the same bytes.
    engine::PreferenceStore& store = Store();
    // Written through the obscuring setter so that the inventory's reader gets the fuzzer's own
    // text back. Raw bytes under this key would mostly test the decoding and seldom reach the
    // record.
    store.SetObscuredString(ShopData::ITEMS_KEY, Text(data, size));
    store.SetString(ShopData::REDEEM_KEY, Text(data, size));
    // Cleared before Load so that the inventory left by the previous input does not pass for this
    // one's.
    ShopData::isLoaded = false;
    ShopData::Load();
    if (ShopData::gems < 0)
        Broken("shop", "a negative gem balance");
    for (const auto& [item, count] : ShopData::inventory)
        if (count < 0)
            Broken("shop", "a negative count of " + item);
}

void RunTournamentRecord(const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    Store().SetString("tournament", Text(data, size));
    TournamentData::Load();
    if (TournamentData::difficulty < 0 || TournamentData::difficulty > 2)
        Broken("tournament", "a difficulty outside 0 to 2");
}

void RunEndlessRecord(const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    engine::PreferenceStore& store = Store();
    store.SetString(EndlessDeadsData::UNITS_KEY, Text(data, size));
    store.SetString(EndlessDeadsData::UNITS_SEEN_KEY, Text(data, size));
    // There is no Load call here: the copies are taken from the static members after both keys are
    // written, and the checks work on those copies. The seen list is taken for the sake of the
    // read alone and has no rule checked.
    const EndlessDeadsData::Units units = EndlessDeadsData::_units;
    const EndlessDeadsData::UnitsSeen seen = EndlessDeadsData::_unitsSeen;
    // Kinds are compared as integers because a stored number can lie outside the enumerators; 0 to
    // UNIT_TYPE_COUNT - 1 is accepted.
    for (const UnitType kind : units.units)
        if (static_cast<int>(kind) < 0 || static_cast<int>(kind) >= UNIT_TYPE_COUNT)
            Broken("endless", "a unit kind outside the kinds");
    for (const float loss : units.healthLoss)
        if (!std::isfinite(loss))
            Broken("endless", "a health loss that is no number");
    (void)seen;
}

void RunSkinsRecord(const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    engine::PreferenceStore& store = Store();
    store.SetString(SkinData::SAVE_KEY, Text(data, size));
    // Drops what the previous input left in memory, so that Load starts as it would in a new
    // process.
    SkinData::ResetToProgramStart();
    SkinData::Load();
    // Every skinnable kind wears a skin of its own list (or none), and what is saved reads back and
    // saves as the same text.
    for (const UnitType unit : {UnitType::RURIDUZUZE, UnitType::ARCHER, UnitType::ZOVUVAZI, UnitType::ZAVAZEZO,
                                UnitType::MINER})
    {
        const Torvane::Skin& worn = SkinData::GetCurrentSkin(unit);
        // The empty skin is recognised by its address, so None must keep returning the same
        // object. It is exempt because it belongs to no kind in particular.
        if (&worn != &SkinData::None() && Torvane::Skin::GetTypeFromSkinnableUnit(worn.unit) != unit)
            Broken("skins", "a unit wears another kind's skin");
        SkinData::IsPurchased(&worn);
    }
    // The first save, not the input, is the reference, as loading may drop or mend parts of a bad
    // record. The reset between the saves is essential: without it the second save could write out
    // what was still in memory and prove nothing about reading.
    SkinData::Save();
    const std::string saved = store.GetString(SkinData::SAVE_KEY);
    SkinData::ResetToProgramStart();
    SkinData::Load();
    SkinData::Save();
    if (store.GetString(SkinData::SAVE_KEY) != saved)
        Broken("skins", "a saved record reads back as another: " + saved.substr(0, 200));
}

void RunLootBoxRecord(const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    engine::PreferenceStore& store = Store();
    store.SetString(LootBoxData::SAVE_KEY, Text(data, size));
    LootBoxData::ResetToProgramStart();
    LootBoxData::Load();
    const int stars = LootBoxData::GetCurrentStars();
    const int chests = LootBoxData::GetNumberOfStarChestsToCollect();
    // The upper bound is exclusive: a full set of stars has to show up as a chest, not as stars.
    if (stars < 0 || stars >= LootBoxData::CHEST_UNLOCK_WITH_STARS_AMOUNT)
        Broken("lootbox", "stars outside a chest's worth");
    if (chests < 0 || chests > LootBoxData::MAX_STAR_CHESTS_TO_COLLECT)
        Broken("lootbox", "a count of star chests beyond the limit");
    // The largest award lands on what was read without overflowing.
    LootBoxData::AwardStars(LootBoxData::STARS_FOR_COMPLETING_CAMPAIGN);
    // The count may stay the same, as when it is already at the limit, but must not fall; a fall
    // would be a sign of overflow.
    if (LootBoxData::GetNumberOfStarChestsToCollect() < chests)
        Broken("lootbox", "an award lost a chest");
}

/// A record with a field of every kind the serializer reads.
struct EveryField
{
    enum class Kind
    {
        FIRST,
        SECOND,
    };
    // A friend defined in the class is found through the type of its argument, so the serializer
    // can call it for Kind without naming EveryField. The value passed is unused.
    friend constexpr std::span<const engine::EnumName<Kind>> JsonEnumNames(Kind)
    {
        return KIND_NAMES;
    }
    static constexpr engine::EnumName<Kind> KIND_NAMES[] = {{Kind::FIRST, "FIRST"}, {Kind::SECOND, "SECOND"}};

    struct Inner
    {
        float health = 1.f;
        int count = 0;
        // One list of names and fields serves both directions: the visitor passed in decides
        // whether a field is read or written. The strings are the keys in the text.
        template <class V> void Visit(V& v)
        {
            v("health", health);
            v("count", count);
        }
    };

    // The plain fields have initial values, so one that the text leaves out is still written as a
    // definite value when the record is saved.
    bool flag = false;
    int level = 1;
    std::int64_t timestamp = 0;
    std::uint8_t small = 0;
    float time = 0.f;
    double exact = 0.0;
    std::string text;
    Kind kind = Kind::FIRST;
    engine::Vec2 point;
    engine::Vec3 position;
    Inner inner;
    std::vector<Inner> history;
    std::vector<Kind> kinds;
    std::map<std::string, int> upgrades;
    // Combines enum keys with nested lists, so names have to be converted on the key side too.
    std::map<Kind, std::vector<std::string>> byKind;

    template <class V> void Visit(V& v)
    {
        // A member missing from this list would be neither read nor saved, and the target would no
        // longer cover its kind.
        v("flag", flag);
        v("level", level);
        v("timestamp", timestamp);
        v("small", small);
        v("time", time);
        v("exact", exact);
        v("text", text);
        v("kind", kind);
        v("point", point);
        v("position", position);
        v("inner", inner);
        v("history", history);
        v("kinds", kinds);
        v("upgrades", upgrades);
        v("byKind", byKind);
    }
};

void RunRecord(const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    EveryField record;
    std::string error;
    // Refusal is an acceptable outcome for arbitrary bytes; the promises below concern accepted
    // records only.
    if (!engine::RecordFromText(Text(data, size), record, error, "record"))
        return;
    // A record read once saves and reads back unchanged.
    const std::string saved = engine::RecordToText(record);
    // A fresh object, so that a field lost in saving shows up as its initial value instead of
    // being hidden by the old one.
    EveryField again;
    if (!engine::RecordFromText(saved, again, error, "saved"))
        Broken("record", "a saved record does not read back: " + error);
    // The two saved texts are compared, which covers every visited field without needing an
    // equality operator on the record.
    if (engine::RecordToText(again) != saved)
        Broken("record", "a saved record reads back as another: " + saved.substr(0, 200));
}

// Each entry holds the name FindTarget looks for, the function to run on an input, and the seed
// folders, separated by spaces. Names must stay unique, since the search stops at the first match.
constexpr Target TARGETS[] = {
    {"json", &RunJson, "assets tests/fixtures/json"},
    {"level", &RunLevel, "assets/Levels tests/fixtures/levels bench/data/Levels docs/examples"},
    {"template", &RunTemplate, "assets/Units assets/Effects assets/Fixtures assets/Layouts tests/fixtures/templates"},
    {"skeleton", &RunSkeleton, "assets/Skeletons tests/fixtures/skeletons"},
    {"input", &RunInputScript, "fuzz/seeds/input"},
    {"campaign", &RunCampaignRecord, "tests/fixtures/campaign"},
    {"achievements", &RunAchievementsRecord, "tests/fixtures/economy"},
    {"record", &RunRecord, "fuzz/seeds/record tests/fixtures/campaign"},
    {"shop", &RunShopRecord, "fuzz/seeds/shop"},
    {"tournament", &RunTournamentRecord, "fuzz/seeds/tournament"},
    {"endless", &RunEndlessRecord, "fuzz/seeds/endless"},
    {"skins", &RunSkinsRecord, "fuzz/seeds/skins"},
    {"lootbox", &RunLootBoxRecord, "fuzz/seeds/lootbox"},
};

} // namespace

std::span<const Target> Targets()
{
    // The span refers to the static table, so it stays valid for the whole run.
    return TARGETS;
}

const Target* FindTarget(std::string_view name)
{
    // The match is exact and case-sensitive. An unknown name gives null, which the caller has to
    // check before use.
    for (const Target& target : TARGETS)
        if (target.name == name)
            return &target;
    return nullptr;
}

} // namespace fuzz
