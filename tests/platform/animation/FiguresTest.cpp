// The authored unit figures under assets/Skeletons: what the battle code relies on (names, event
// timing, loops, poses) and that a battle's worth of them animates and draws without allocating.

#include "AllocationCounter.h"
#include "EngineFixture.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/SkeletonData.h"
#include "platform/animation/SkeletonRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/draw/Drawable.h"
#include "platform/draw/LightningBolt.h"
#include "platform/draw/ParticleEmitter.h"
#include "RecordingCanvas.h"

#include "CountingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace engine;

namespace
{
class FiguresTest : public EngineTest
{
protected:
    void SetUp() override
    {
        // The folder is set before the cache is cleared, so figures loaded from here on are read
        // from the assets and not taken from an earlier test's data.
        EngineTest::SetUp();
        Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        SkeletonAnimation::ClearDataCache();
    }
    void TearDown() override
    {
        // The base is torn down while the cached skeleton data still exist, and the cache is
        // emptied afterwards. Keep that order: skeletons refer to their data and do not own them.
        EngineTest::TearDown();
        SkeletonAnimation::ClearDataCache();
        Assets::SetDataFolder("");
    }

    // The reference points at data held by the SkeletonAnimation cache. The caller does not free
    // it and must not keep it beyond the test, since TearDown clears the cache.
    static const SkeletonData& Load(const char* name)
    {
        std::string error;
        const SkeletonData* data = SkeletonAnimation::LoadData(name, &error);
        if (!data)
            ADD_FAILURE() << name << ": " << error;
        static SkeletonData* never = nullptr;
        return data ? *data : *never;
    }

    /// The world position of a bone with `animation` applied at `seconds` (null: the set-up pose).
    static Vec2 BoneAt(const SkeletonData& data, const char* animation, float seconds, const char* bone)
    {
        // Each call builds its own skeleton, so it starts from the set-up pose and calls with
        // different times do not influence one another.
        Skeleton skeleton(data);
        if (animation)
        {
            const Animation* a = data.FindAnimation(animation);
            EXPECT_NE(a, nullptr) << animation;
            if (a)
                a->Apply(skeleton, seconds, false, 1.f);
        }
        // Apply sets the bones' local values; the world positions read below are worked out from
        // them here, so this call must come after Apply.
        skeleton.UpdateWorldTransform();
        const Bone* b = skeleton.FindBone(bone);
        EXPECT_NE(b, nullptr) << bone;
        // A missing bone has already been recorded as a failure; the default vector just lets the
        // caller carry on.
        return b ? Vec2{b->WorldX(), b->WorldY()} : Vec2{};
    }
};

const char* const FIGURES[] = {"Humanoid", "Giant", "Minion"};

// The names the unit templates and the battle code use. docs/figures.md lists each with its purpose.
struct NameList
{
    const char* skeleton;
    std::vector<const char*> animations;
    std::vector<const char*> slots;
    std::vector<std::pair<std::string, std::string>> attachments; // slot, attachment
};

/// Upgrade levels: "sword1".."sword4" and the like.
std::vector<std::pair<std::string, std::string>> Numbered(const char* slot, const char* stem, int first,
                                                          int last)
{
    std::vector<std::pair<std::string, std::string>> out;
    // Both ends are included: slot "helm" with stem "helm" from 0 to 3 gives helm0, helm1, helm2
    // and helm3. If last is below first the result is empty.
    for (int i = first; i <= last; ++i)
        out.emplace_back(slot, std::string(stem) + std::to_string(i));
    return out;
}

// Contract adds these to the list of all three figures, so a name put here must exist in each of
// them.
const std::vector<const char*> COMMON_ANIMATIONS = {"Cheering",
                                                    "Control-Unit1",
                                                    "UnitSelected",
                                                    "Death",
                                                    "Death2",
                                                    "Death-Headshot",
                                                    "Death-Headshot-Forward",
                                                    "Death-Headshot-Spear",
                                                    "Death-Headshot-Zovuvazi-Spear",
                                                    "Death-Headshot-Forward-Spear",
                                                    "Idle"};
// Used for the humanoid. The giant and the minion have no bag, quiver or arrow slot in their lists
// and spell out their shorter ones in Contract.
const std::vector<const char*> FIXED_SLOTS = {"root", "Swoosh", "Arrow1", "helm", "weapon", "bag", "Quiver1"};

// Builds one list per figure: first its own names, then the numbered upgrade levels, and at the
// end what all figures share. The lists are made afresh on each call.
std::vector<NameList> Contract()
{
    std::vector<NameList> lists;
    NameList humanoid{"Humanoid",
                      {"Stand",
                       "Stand2",
                       "Run",
                       "Run2",
                       "Attack1",
                       "Attack2",
                       "Attack3",
                       "Attack-SecondLine",
                       "Block",
                       "Guard",
                       "Stand-Blocking",
                       "Run-Blocking",
                       "Block-Attack",
                       "Jump-Attack",
                       "Jump-Attack2",
                       "Fall",
                       "Death3",
                       "Idle2",
                       "Mine1",
                       "Mine2",
                       "Dudidari-Hold",
                       "Dudidari-Run",
                       "Dudidari-Walk",
                       "Dudidari-Walk2",
                       "Dudidari-Attack",
                       "Dudidari-Attack2",
                       "Spear-Attack1",
                       "Spear-Attack2",
                       "Zovuvazi-Block",
                       "Zovuvazi-Block-Attack2",
                       "Spear-Throw",
                       "Mage-Attack",
                       "Mage-Stun",
                       "Mage-Summon",
                       "Healer-Heal",
                       "Healer-Cast"},
                      FIXED_SLOTS,
                      {{"weapon", "spearsword"},
                       {"weapon", "healstaff"},
                       {"helm", "healerhood"},
                       {"helm", "minercap"},
                       {"helm", "archerhood"},
                       {"Swoosh", "swoosh"}}};
    // The ranges add up to 40 slot and attachment pairs, from the four swords to the three
    // shields. With the six written out above and the two ring attachments added at the end, the
    // humanoid has 48 pairs to check.
    for (auto more : {Numbered("weapon", "sword", 1, 4), Numbered("weapon", "pickaxe", 1, 3),
                      Numbered("weapon", "spear", 1, 3), Numbered("weapon", "bow", 1, 3),
                      Numbered("weapon", "staff", 1, 3), Numbered("helm", "helm", 0, 3),
                      Numbered("helm", "spearhelm", 0, 3), Numbered("helm", "magehat", 0, 3),
                      Numbered("bag", "bag", 1, 3), Numbered("Quiver1", "quiver", 1, 3),
                      Numbered("Arrow1", "arrow", 1, 3), Numbered("Arrow1", "shield", 1, 3)})
        humanoid.attachments.insert(humanoid.attachments.end(), more.begin(), more.end());
    lists.push_back(humanoid);

    NameList giant{"Giant",
                   {"Giant-Stand", "Giant-Walk", "Giant-Attack", "Giant-Attack2", "Giant-Stomp"},
                   {"root", "Swoosh", "helm", "weapon"},
                   {{"Swoosh", "swoosh"}}};
    for (auto more : {Numbered("weapon", "club", 1, 3), Numbered("helm", "helm", 0, 2)})
        giant.attachments.insert(giant.attachments.end(), more.begin(), more.end());
    lists.push_back(giant);

    lists.push_back(
        NameList{"Minion",
                 {"Stand", "Run", "Attack1", "Attack2", "Fall"},
                 {"root", "Swoosh", "helm", "weapon"},
                 {{"weapon", "dagger"}, {"weapon", "claws"}, {"helm", "helm0"}, {"Swoosh", "swoosh"}}});
    // The loop takes the lists by reference, because the shared names must land in the stored
    // lists and not in copies.
    for (NameList& list : lists)
    {
        list.animations.insert(list.animations.end(), COMMON_ANIMATIONS.begin(), COMMON_ANIMATIONS.end());
        list.attachments.emplace_back("root", "Starwdropshadow");
        list.attachments.emplace_back("root", "StarEnemy");
    }
    return lists;
}

// Looks up the slot, then the name within that slot, then the default skin's entry. A missing slot
// gives -1 and skips the name lookup. A known name is not enough: the default skin itself must
// hold an attachment for it.
bool HasAttachment(const SkeletonData& data, const char* slot, const char* name)
{
    const int slotIndex = data.FindSlotIndex(slot);
    const int nameIndex = slotIndex < 0 ? -1 : data.FindAttachmentNameIndex(slotIndex, name);
    return nameIndex >= 0 && data.DefaultSkin().GetAttachment(slotIndex, nameIndex) != nullptr;
}

// Times come in the order in which the animation stores its events. An animation without the event
// gives an empty list, which the tests on stray events rely on.
std::vector<float> EventTimes(const Animation& animation, const char* eventName)
{
    std::vector<float> times;
    for (const Event& e : animation.Events())
        if (e.Name() == eventName)
            times.push_back(e.timeSeconds);
    return times;
}
} // namespace

TEST_F(FiguresTest, EveryFigureLoadsWithoutErrorsOrWarnings)
{
    std::vector<std::string> complaints;
    // The sink is a lambda without captures, so it reaches the vector through the context pointer.
    // Anything not logged at INFO level counts as a complaint.
    SetLogSink(
        [](LogLevel level, std::string_view text, void* ctx)
        {
            if (level != LogLevel::INFO)
                static_cast<std::vector<std::string>*>(ctx)->emplace_back(text);
        },
        &complaints);
    // SetUp has emptied the data cache, so each figure is really loaded here and its warnings
    // reach the sink.
    for (const char* name : FIGURES)
    {
        std::string error;
        EXPECT_NE(SkeletonAnimation::LoadData(name, &error), nullptr) << name << ": " << error;
    }
    // The sink must be taken off before complaints goes out of scope, as it holds a pointer to
    // that vector. The complaints are reported after that.
    SetLogSink(nullptr, nullptr);
    for (const std::string& line : complaints)
        ADD_FAILURE() << line;
}

TEST_F(FiguresTest, EveryAnimationSlotAndAttachmentTheBattleNamesIsInItsFigure)
{
    // Missing names are reported with EXPECT, so one run lists all that a figure lacks instead of
    // stopping at the first.
    for (const NameList& list : Contract())
    {
        const SkeletonData& data = Load(list.skeleton);
        for (const char* animation : list.animations)
            EXPECT_NE(data.FindAnimation(animation), nullptr)
                << list.skeleton << " lacks animation " << animation;
        for (const char* slot : list.slots)
            EXPECT_GE(data.FindSlotIndex(slot), 0) << list.skeleton << " lacks slot " << slot;
        for (const auto& [slot, attachment] : list.attachments)
            EXPECT_TRUE(HasAttachment(data, slot.c_str(), attachment.c_str()))
                << list.skeleton << " lacks attachment " << attachment << " on " << slot;
        // These two bones are asked of all three figures, including those without an arrow slot in
        // their list.
        EXPECT_GE(data.FindBoneIndex("minerarm4"), 0)
            << list.skeleton << ": arrows and spears start at this hand";
        EXPECT_GE(data.FindBoneIndex("bone3"), 0) << list.skeleton << ": the bow aim turns this bone";
    }
}

TEST_F(FiguresTest, EveryNameTheFiguresPageListsIsInThatFigure)
{
    // docs/figures.md is what the battle code is written against: a stale page would send it after
    // animations or attachments that are not there.
    std::ifstream page(TORVANE_ASSETS_DIR "/../docs/figures.md");
    ASSERT_TRUE(page.good());
    // Null means that the current part of the page belongs to no figure, and its rows are skipped.
    // That is also the state before the first heading.
    const SkeletonData* data = nullptr;
    std::string figure;
    std::string line;
    int checked = 0;
    while (std::getline(page, line))
    {
        // rfind with position 0 tests for a prefix. A deeper heading such as "### Notes" does not
        // match, so it leaves the current figure in place.
        if (line.rfind("## ", 0) == 0)
        {
            figure = line.substr(3);
            // A heading that is not exactly a figure's name sets data back to null; otherwise the
            // tables under it would be checked against the figure before it.
            data = std::find(std::begin(FIGURES), std::end(FIGURES), figure) != std::end(FIGURES)
                       ? &Load(figure.c_str())
                       : nullptr;
            continue;
        }
        if (!data || line.rfind("| ", 0) != 0)
            continue;
        std::vector<std::string> cells;
        // Starts behind the leading bar and cuts a cell at each further bar; text after the last
        // bar is dropped. The row | "Run" | 0.8 | gives the two cells "Run", still in its quotes,
        // and 0.8.
        for (std::size_t at = 1; at < line.size();)
        {
            const std::size_t next = line.find('|', at);
            if (next == std::string::npos)
                break;
            std::string cell = line.substr(at, next - at);
            // A cell of blanks comes out empty: the first erase removes everything, and then npos
            // + 1 wraps to 0, so the second has nothing left to remove.
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            cells.push_back(cell);
            at = next + 1;
        }
        // The table is told by its number of columns and the first cell's opening mark: six and a
        // quote for animations, five and a backtick for slots. Heading and separator rows have
        // neither mark and fall through. Changing the page's columns means changing these counts.
        if (cells.size() == 6 && cells[0].size() > 2 && cells[0].front() == '"')
        {
            // Drops the marks at both ends: "Run" in quotes is 5 characters long, so 3 characters
            // from position 1 are kept. The size check above ensures that there is something
            // between them.
            const std::string animation = cells[0].substr(1, cells[0].size() - 2);
            EXPECT_NE(data->FindAnimation(animation), nullptr) << figure << " lacks the listed " << animation;
            ++checked;
        }
        else if (cells.size() == 5 && cells[0].size() > 2 && cells[0].front() == '`')
        {
            const std::string slot = cells[0].substr(1, cells[0].size() - 2);
            EXPECT_GE(data->FindSlotIndex(slot), 0) << figure << " lacks the listed slot " << slot;
            // The fourth column lists the slot's attachments, separated by commas. Blanks after a
            // comma are removed below, while the end of the cell has been trimmed already.
            std::stringstream names(cells[3]);
            std::string name;
            while (std::getline(names, name, ','))
            {
                name.erase(0, name.find_first_not_of(' '));
                if (name == "-")
                    continue;
                std::string skin = "default";
                // A name may carry its skin in brackets. For "helm1 (red skin)" the bracket is
                // found at 5, so the skin starts at 7 and is 10 - 7 = 3 characters long, "red".
                // The skin must be read before the name is cut down to "helm1".
                if (const std::size_t open = name.find(" ("); open != std::string::npos)
                {
                    skin = name.substr(open + 2, name.find(" skin)") - open - 2);
                    name = name.substr(0, open);
                }
                const Skin* worn = data->FindSkin(skin);
                // Fatal, because the skin is used right below. It ends the whole test, so later
                // rows stay unchecked until the page or the figure is put right.
                ASSERT_NE(worn, nullptr) << figure << " lacks the listed skin " << skin;
                const int slotIndex = data->FindSlotIndex(slot);
                EXPECT_NE(worn->GetAttachment(slotIndex, data->FindAttachmentNameIndex(slotIndex, name)),
                          nullptr)
                    << figure << " lacks the listed " << name << " on " << slot << " in " << skin;
                ++checked;
            }
        }
    }
    // If the headings or columns changed shape, no row would be recognised and the loop would pass
    // without testing anything.
    EXPECT_GT(checked, 0) << "the page's tables were not found";
}

TEST_F(FiguresTest, BlowsAndStrikesRaiseTheirEventsWhileTheAnimationStillCountsAsAnAttack)
{
    struct Case
    {
        const char* skeleton;
        const char* animation;
        const char* event;
        float earliestSeconds; // strictly after
        float latestFraction;  // of the duration, strictly before: the unit stops counting as attacking there
    };
    // Swordsman, spearman, mage and healer attacks stop counting at 0.8 of the end, casts at 0.9; a mining
    // swing is re-queued past 0.85; bow "Hit" spawns the arrow just after the release at 0.575.
    const Case cases[] = {
        {"Humanoid", "Attack1", "Hit", 0.1f, 0.8f},
        {"Humanoid", "Attack2", "Hit", 0.1f, 0.8f},
        {"Humanoid", "Attack3", "Hit", 0.1f, 0.8f},
        {"Humanoid", "Attack-SecondLine", "Hit", 0.1f, 0.8f},
        {"Humanoid", "Block-Attack", "Hit", 0.1f, 0.8f},
        {"Humanoid", "Jump-Attack", "Hit", 0.2f, 0.8f},
        {"Humanoid", "Jump-Attack2", "Hit", 0.2f, 0.8f},
        {"Humanoid", "Spear-Attack1", "Hit", 0.1f, 0.8f},
        {"Humanoid", "Spear-Attack2", "Hit", 0.1f, 0.8f},
        {"Humanoid", "Zovuvazi-Block-Attack2", "Hit", 0.1f, 0.8f},
        {"Humanoid", "Spear-Throw", "Hit", 0.2f, 0.95f},
        {"Humanoid", "Mage-Attack", "Hit", 0.1f, 0.8f},
        {"Humanoid", "Mage-Stun", "Hit", 0.2f, 0.9f},
        {"Humanoid", "Mage-Summon", "Hit", 0.2f, 0.9f},
        {"Humanoid", "Healer-Heal", "Hit", 0.1f, 0.8f},
        {"Humanoid", "Mine1", "Mine", 0.2f, 0.85f},
        {"Humanoid", "Mine2", "Mine", 0.2f, 0.85f},
        {"Humanoid", "Dudidari-Attack", "Hit", 0.575f, 0.7f},
        {"Humanoid", "Dudidari-Attack2", "Hit", 0.575f, 0.7f},
        {"Giant", "Giant-Attack", "Hit", 0.3f, 0.8f},
        {"Giant", "Giant-Attack2", "Hit", 0.3f, 0.8f},
        {"Giant", "Giant-Stomp", "Hit", 0.3f, 0.8f},
        {"Minion", "Attack1", "Hit", 0.1f, 0.8f},
        {"Minion", "Attack2", "Hit", 0.1f, 0.8f},
    };
    for (const Case& c : cases)
    {
        const Animation* a = Load(c.skeleton).FindAnimation(c.animation);
        ASSERT_NE(a, nullptr) << c.animation;
        const std::vector<float> times = EventTimes(*a, c.event);
        // Fatal, since times[0] is read next. Two events would land the blow twice, and none would
        // make it do nothing.
        ASSERT_EQ(times.size(), 1u) << c.animation << ": exactly one " << c.event << " per swing";
        EXPECT_GT(times[0], c.earliestSeconds) << c.animation << ": after the wind-up";
        // The limit grows with the animation's length. Were Attack1 0.5 s long, its "Hit" would
        // have to lie after 0.1 s and before 0.8 × 0.5 = 0.4 s. Lengthening or shortening an
        // animation can therefore break this without moving the event.
        EXPECT_LT(times[0], c.latestFraction * a->DurationSeconds()) << c.animation;
    }
}

TEST_F(FiguresTest, OnlyBlowsAndCastsRaiseHitAndOnlySwingsRaiseMine)
{
    // A stray "Hit" in a stand, run or death would deal damage; a stray "Mine" would take gold.
    const std::set<std::string> blows = {
        "Attack1",         "Attack2",          "Attack3",       "Attack-SecondLine", "Block-Attack",
        "Jump-Attack",     "Jump-Attack2",     "Spear-Attack1", "Spear-Attack2",     "Zovuvazi-Block-Attack2",
        "Spear-Throw",     "Mage-Attack",      "Mage-Stun",     "Mage-Summon",       "Healer-Heal",
        "Dudidari-Attack", "Dudidari-Attack2", "Giant-Attack",  "Giant-Attack2",     "Giant-Stomp"};
    // Goes through all animations in the data, not a fixed list, so a newly added one is covered
    // at once. A new attack has to be entered in blows, or its "Hit" fails here.
    for (const char* name : FIGURES)
        for (const auto& a : Load(name).Animations())
        {
            // The set is shared by all figures and goes by name alone. It permits a "Hit" but does
            // not demand one; the test before this one checks that the event is there.
            if (!blows.contains(a->Name()))
            {
                EXPECT_TRUE(EventTimes(*a, "Hit").empty()) << name << " " << a->Name();
            }
            if (a->Name() != "Mine1" && a->Name() != "Mine2")
            {
                EXPECT_TRUE(EventTimes(*a, "Mine").empty()) << name << " " << a->Name();
            }
        }
}

TEST_F(FiguresTest, RunsAndWalksPlayAFootstepOnEveryStride)
{
    struct Case
    {
        const char* skeleton;
        const char* animation;
    };
    const Case cases[] = {{"Humanoid", "Run"},           {"Humanoid", "Run2"},
                          {"Humanoid", "Run-Blocking"},  {"Humanoid", "Dudidari-Run"},
                          {"Humanoid", "Dudidari-Walk"}, {"Humanoid", "Dudidari-Walk2"},
                          {"Giant", "Giant-Walk"},       {"Minion", "Run"}};
    for (const Case& c : cases)
    {
        const Animation* a = Load(c.skeleton).FindAnimation(c.animation);
        ASSERT_NE(a, nullptr) << c.animation;
        int footsteps = 0;
        // Every "Sound" event is counted, whatever it plays, so another sound added to a run fails
        // both the name check and the count of two.
        for (const Event& e : a->Events())
            if (e.Name() == "Sound")
            {
                EXPECT_TRUE(e.stringValue == "FootstepGrass" || e.stringValue == "Step")
                    << c.animation << " plays " << e.stringValue;
                EXPECT_GE(e.floatValue, 0.f) << c.animation;
                ++footsteps;
            }
        EXPECT_EQ(footsteps, 2) << c.animation << ": one per foot";
    }
}

TEST_F(FiguresTest, LoopsEndInThePoseTheyStartIn)
{
    struct Case
    {
        const char* skeleton;
        const char* animation;
    };
    const Case cases[] = {{"Humanoid", "Stand"},
                          {"Humanoid", "Stand2"},
                          {"Humanoid", "Run"},
                          {"Humanoid", "Run2"},
                          {"Humanoid", "Block"},
                          {"Humanoid", "Guard"},
                          {"Humanoid", "Stand-Blocking"},
                          {"Humanoid", "Run-Blocking"},
                          {"Humanoid", "Cheering"},
                          {"Humanoid", "Dudidari-Hold"},
                          {"Humanoid", "Dudidari-Run"},
                          {"Humanoid", "Dudidari-Walk"},
                          {"Humanoid", "Dudidari-Walk2"},
                          {"Humanoid", "Zovuvazi-Block"},
                          {"Giant", "Giant-Stand"},
                          {"Giant", "Giant-Walk"},
                          {"Giant", "Cheering"},
                          {"Minion", "Stand"},
                          {"Minion", "Run"},
                          {"Minion", "Cheering"}};
    for (const Case& c : cases)
    {
        const SkeletonData& data = Load(c.skeleton);
        const Animation* a = data.FindAnimation(c.animation);
        ASSERT_NE(a, nullptr) << c.animation;
        Skeleton start(data);
        Skeleton end(data);
        a->Apply(start, 0.f, false, 1.f);
        // Not looped on purpose: a looping Apply could wrap the full duration back to 0 and
        // compare the first pose with itself.
        a->Apply(end, a->DurationSeconds(), false, 1.f);
        for (int i = 0; i < start.BoneCount(); ++i)
        {
            const Bone& s = start.GetBone(i);
            const Bone& e = end.GetBone(i);
            // Angles are compared as plain numbers, so a bone that ends a full turn further on, at
            // 360 instead of 0, counts as different.
            EXPECT_NEAR(s.RotationDegrees(), e.RotationDegrees(), 1e-3f)
                << c.animation << " " << s.Data().name;
            EXPECT_NEAR(s.X(), e.X(), 1e-4f) << c.animation << " " << s.Data().name;
            EXPECT_NEAR(s.Y(), e.Y(), 1e-4f) << c.animation << " " << s.Data().name;
        }
    }
}

TEST_F(FiguresTest, DeathsEndOnTheGroundAndAFallGetsBackUp)
{
    for (const char* name : FIGURES)
    {
        const SkeletonData& data = Load(name);
        // The head's height in the set-up pose is the measure for the limits below, so they fit
        // the giant as well as the minion. A head standing at 1.5 must end below 0.6.
        const float standingHeadY = BoneAt(data, nullptr, 0.f, "head").y;
        for (const auto& a : data.Animations())
        {
            // Picks the deaths by prefix, so "Death2" and "Death-Headshot" are included and
            // further ones are covered without a list.
            if (a->Name().rfind("Death", 0) != 0)
                continue;
            const float headY = BoneAt(data, a->Name().c_str(), a->DurationSeconds(), "head").y;
            EXPECT_LT(headY, 0.4f * standingHeadY) << name << " " << a->Name() << ": the body lies down";
            EXPECT_GT(headY, 0.f) << name << " " << a->Name() << ": not under the ground";
        }
        // The giant's list does not ask for a "Fall", so a figure without one is passed over here.
        // Where it is required, the test of the battle's names reports it missing.
        if (const Animation* fall = data.FindAnimation("Fall"))
        {
            // the fall's drag switches at 0.8 s: down until then, up by the end
            EXPECT_LT(BoneAt(data, "Fall", 0.75f, "head").y, 0.4f * standingHeadY) << name;
            EXPECT_NEAR(BoneAt(data, "Fall", fall->DurationSeconds(), "head").y, standingHeadY, 0.02f)
                << name;
        }
    }
}

TEST_F(FiguresTest, BowDrawPullsTheStringHandBackAndTheReleaseSpawnsOneArrow)
{
    const SkeletonData& data = Load("Humanoid");
    for (const char* bow : {"Dudidari-Attack", "Dudidari-Attack2"})
    {
        // draw power 0 → time 0, full draw → 0.46 s
        const Vec2 rest = BoneAt(data, bow, 0.f, "backarm3");
        const Vec2 drawn = BoneAt(data, bow, 0.46f, "backarm3");
        EXPECT_LT(drawn.x, rest.x - 0.3f) << bow << ": the string hand comes back to the face";
        EXPECT_GT(BoneAt(data, bow, 0.46f, "minerarm4").x, 0.35f) << bow << ": the bow hand is out in front";

        Skeleton skeleton(data);
        AnimationState state(data);
        // Counts the "Hit" events the state reports; the comparison's true adds 1 and its false
        // adds 0. The state is given a bare pointer, so the listener has to stay alive while the
        // state is updated.
        struct Hits final : AnimationListener
        {
            int count = 0;
            void OnEvent(const TrackEntry&, const Event& e) override { count += e.Name() == "Hit"; }
        } hits;
        state.AddListener(&hits);
        TrackEntry* entry = state.SetAnimation(1, bow, false);
        // Jumps straight to the release instead of playing the draw. The "Hit" lies strictly after
        // 0.575 s, as the table of blows demands, so it is still to come.
        entry->SetTrackTime(0.575f); // the release starts here
        const int arrowSlot = data.FindSlotIndex("Arrow1");
        // The arrow is put on by hand, so that the empty slot after Apply can only be the
        // animation's doing.
        skeleton.SetAttachment("Arrow1", "arrow1");
        state.Update(0.f);
        state.Apply(skeleton);
        EXPECT_EQ(skeleton.GetSlot(arrowSlot).GetAttachment(), nullptr)
            << bow << ": the nocked arrow leaves the bow";
        // Thirty steps of 1/60 s are half a second and take the track from 0.575 to about 1.075 s.
        // The loop makes no Apply call, so the event must be raised by Update. The count has to be
        // exactly 1.
        for (int i = 0; i < 30; ++i)
            state.Update(1.f / 60.f);
        EXPECT_EQ(hits.count, 1) << bow;
    }
}

TEST_F(FiguresTest, ArmOnlyRunKeepsTheArmsAndLeavesTheLegsToTheRun)
{
    const SkeletonData& data = Load("Humanoid");
    const std::string_view arm[] = {"arm"};
    // "arm" is found inside both "minerarm1" and "backarm1", so this one fragment covers the front
    // and the back arm. A leg or hip bone whose name contained it would be taken along, and the
    // last two checks guard against that.
    auto armsOnly = data.FindAnimation("Run")->CopyWithBonesNamed("RunWithOnlyArms", arm);
    EXPECT_TRUE(armsOnly->HasBoneTimeline(data.FindBoneIndex("minerarm1")));
    EXPECT_TRUE(armsOnly->HasBoneTimeline(data.FindBoneIndex("backarm1")));
    EXPECT_FALSE(armsOnly->HasBoneTimeline(data.FindBoneIndex("legFront1")));
    EXPECT_FALSE(armsOnly->HasBoneTimeline(data.FindBoneIndex("hip")));
}

TEST_F(FiguresTest, FiguresStandAtTheirSizesWithTheSelectionRingAroundTheFeet)
{
    struct Case
    {
        const char* skeleton;
        float minHeight;
        float maxHeight;
    };
    const Case cases[] = {
        {"Humanoid", 1.4f, 1.9f}, {"Giant", 2.6f, 3.8f}, {"Minion", 0.6f, 1.3f}}; // the minion's horns count
    for (const Case& c : cases)
    {
        GameObject* o = GameObject::Create(c.skeleton);
        auto a = std::make_unique<SkeletonAnimation>();
        // The name is set before the component is handed over, because the skeleton has to be
        // there straight after AddBehaviour. The move gives up ownership, so the code goes on with
        // the returned pointer.
        a->skeletonName = c.skeleton;
        auto* animation = static_cast<SkeletonAnimation*>(o->AddBehaviour(std::move(a)));
        auto* renderer = o->AddComponent<SkeletonRenderer>();
        ASSERT_TRUE(animation->HasSkeleton()) << c.skeleton;

        WorldRect bounds;
        // Poses the skeleton by hand, as no frame runs in this test; the bounds are read from that
        // pose.
        animation->Pose();
        ASSERT_TRUE(renderer->GetWorldBounds(bounds)) << c.skeleton;
        const float high = bounds.max.y;
        EXPECT_NEAR(bounds.min.y, 0.f, 0.15f) << c.skeleton << ": feet on the ground";
        EXPECT_GT(high, c.minHeight) << c.skeleton;
        EXPECT_LT(high, c.maxHeight) << c.skeleton;

        // Height and width are kept from before the ring is attached, because the second
        // GetWorldBounds call overwrites bounds.
        const float wide = bounds.max.x - bounds.min.x;
        // With the ring on, the box must reach below 0 while its top stays where it was. A ring
        // drawn too high or as tall as the figure would fail one of the two.
        animation->Skeleton().SetAttachment("root", "Starwdropshadow");
        ASSERT_TRUE(renderer->GetWorldBounds(bounds));
        EXPECT_NEAR(bounds.max.y, high, 1e-3f) << c.skeleton << ": the ring lies on the ground, under the head";
        EXPECT_LT(bounds.min.y, 0.f) << c.skeleton << ": the ring goes round the feet";
        EXPECT_GE(bounds.max.x - bounds.min.x, wide * 0.5f) << c.skeleton;
    }
}

// ---------------------------------------------------------------------------------------------------

namespace
{


/// Plays what a unit would: a run, an attack now and then, the guard on track 1, picked by pointer.
class Soldier final : public BehaviourOf<Soldier>
{
public:
    // Looks the animations up once and keeps the pointers, so that Update can switch animations
    // without searching by name. It needs a SkeletonAnimation on the same object.
    void Start() override
    {
        animation = Object().GetComponent<SkeletonAnimation>();
        const SkeletonData& data = animation->Data();
        // The giant has no "Run" or "Attack1" in its list, so its own walk and attack stand in for
        // them.
        run = data.FindAnimation(data.FindAnimation("Run") ? "Run" : "Giant-Walk");
        attack = data.FindAnimation(data.FindAnimation("Attack1") ? "Attack1" : "Giant-Attack");
        // Stays null for a figure without a "Block"; Update tests for that and leaves track 1
        // alone.
        block = data.FindAnimation("Block");
        animation->State().SetAnimation(0, *run, true);
    }
    void Update() override
    {
        AnimationState& state = animation->State();
        // The counter goes up before the test, so the first attack starts on the 40th update and
        // not on the first. The run is queued behind the attack, as the attack does not loop.
        if (++frames % 40 == 0)
        {
            state.SetAnimation(0, *attack, false);
            state.AddAnimation(0, *run, true, 0.f);
        }
        // The guard goes on at updates 90, 180 and so on and off halfway between, at 135 and 225.
        // The first switch-off, at 45, comes before any guard has been set.
        if (block && frames % 90 == 0)
            state.SetAnimation(1, *block, true);
        if (block && frames % 90 == 45)
            state.SetEmptyAnimation(1, 0.2f);
    }

private:
    SkeletonAnimation* animation = nullptr;
    const Animation* run = nullptr;
    const Animation* attack = nullptr;
    const Animation* block = nullptr;
    int frames = 0;
};
} // namespace

TEST_F(FiguresTest, HundredFiguresTwentyEmittersAndBoltsAllocateNothingPerFrameOnceWarm)
{
    for (int i = 0; i < 100; ++i)
    {
        GameObject* o = GameObject::Create("unit");
        // Places the units 0.3 apart, from x = 0 to 29.7, with y and z stepping from -3 down to
        // -3.49 and starting over after 50 units.
        o->GetTransform().SetPosition({0.3f * static_cast<float>(i),
                                       -3.f - 0.01f * static_cast<float>(i % 50),
                                       -3.f - 0.01f * static_cast<float>(i % 50)});
        // Odd units are mirrored through a negative x scale, so drawing both ways round is part of
        // what is measured.
        o->GetTransform().SetLocalScale({i % 2 ? -1.f : 1.f, 1.f, 1.f});
        auto a = std::make_unique<SkeletonAnimation>();
        // The remainder spreads the 100 units over the figures: 34 humanoids, 33 giants and 33
        // minions.
        a->skeletonName = FIGURES[i % 3];
        o->AddBehaviour(std::move(a));
        auto* renderer = o->AddComponent<SkeletonRenderer>();
        renderer->teamColor = i % 2 ? Color{0.8f, 0.2f, 0.2f, 1.f} : Color{0.2f, 0.3f, 0.9f, 1.f};
        // Soldier's Start fetches the SkeletonAnimation from its object, so that component has
        // been added before.
        o->AddComponent<Soldier>();
    }
    for (int i = 0; i < 20; ++i)
    {
        GameObject* o = GameObject::Create("sparks");
        // The object is inactive while the emitter's fields are filled in and is switched on at
        // the end, so the emitter does not start with half of its settings.
        o->SetActive(false);
        auto* e = o->AddComponent<ParticleEmitter>();
        e->capacity = 40;
        e->isLooping = true;
        e->ratePerSecond = 30.f;
        e->bursts = {{0.f, 10}};
        // Shape goes by i % 2 and space by i % 3, so any six emitters in a row cover all
        // combinations of the two.
        e->shape = i % 2 ? ParticleShape::STREAK : ParticleShape::DISC;
        e->isWorldSpace = i % 3 != 0;
        o->SetActive(true);
    }
    for (int i = 0; i < 5; ++i)
    {
        GameObject* o = GameObject::Create("bolt");
        o->AddComponent<LightningBolt>()->lifetimeSeconds = 0.f;
    }
    CountingCanvas canvas;
    // One frame updates the objects and then draws them, so both halves fall under the allocation
    // count.
    auto frame = [&]
    {
        FrameLoop::RunFrames(1);
        DrawSystem::DrawAll(canvas);
    };
    for (int i = 0; i < 240; ++i) // warm up: pools and buffers reach their working sizes
        frame();
    // Counting starts once the scene is warm. In the 300 frames that follow the soldiers go on
    // switching between run, attack and guard, so changes of animation are measured and not just
    // steady playing.
    alloc_counter::Start();
    for (int i = 0; i < 300; ++i)
        frame();
    // The counter is stopped before its result is compared, so anything gtest allocates for a
    // failure message is not counted.
    EXPECT_EQ(alloc_counter::Stop(), 0u);
    // Without this check a scene in which nothing was drawn could pass with zero allocations.
    EXPECT_GT(canvas.Calls(), 0);
}
