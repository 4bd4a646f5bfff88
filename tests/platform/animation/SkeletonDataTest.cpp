/*
 * Loads skeletons from fixture files and inline JSON and checks both outcomes: a good file gives
 * data whose bones, slots, skins and animations refer to each other by index, and a bad one gives
 * nullptr plus an error text. That text is checked for the source name, the JSON path of the
 * offending value and what was expected there, so rewording a loader message can break these
 * tests. Unknown keys are the milder case: they only produce log warnings, which a scoped capture
 * collects.
 */
#include "platform/animation/SkeletonData.h"

#include "platform/animation/Animation.h"
#include "platform/core/Log.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

using namespace engine;

namespace
{

std::string FixturePath(const std::string& name)
{
    return std::string(TORVANE_FIXTURES_DIR) + "/skeletons/" + name;
}

/// Collects warnings while alive and keeps them off standard error.
struct WarningCapture
{
    std::vector<std::string> lines;
    WarningCapture()
    {
        SetLogQuiet(true);
        // The sink is a captureless lambda, so the capture object travels through the context
        // pointer. It therefore has to stay at one address while it is alive. The text arrives as
        // a view and is copied into lines, because it may not outlive the call.
        SetLogSink(
            [](LogLevel level, std::string_view text, void* context)
            {
                if (level == LogLevel::WARNING)
                    static_cast<WarningCapture*>(context)->lines.emplace_back(text);
            },
            this);
    }
    // Removes the sink before the object goes, or the next log line would write into a dead
    // vector. No earlier sink or quiet setting is restored, so two captures must not overlap.
    ~WarningCapture()
    {
        SetLogSink(nullptr, nullptr);
        SetLogQuiet(false);
    }
};

} // namespace

TEST(SkeletonData, LoadsTheSoldierWithItsTreeSlotsSkinsEventsAndAnimations)
{
    std::string error;
    auto data = SkeletonData::LoadFromFile(FixturePath("soldier.json"), error);
    ASSERT_NE(data, nullptr) << error;
    EXPECT_TRUE(error.empty());

    // Bones keep file order and point at their parents by index.
    ASSERT_EQ(data->Bones().size(), 6u);
    // A parent of -1 marks a root. The Find...Index methods also answer -1 for an unknown name, so
    // a result has to be checked before it is used as an index.
    EXPECT_EQ(data->Bones()[0].parent, -1);
    EXPECT_EQ(data->Bones()[data->FindBoneIndex("hand")].parent, data->FindBoneIndex("upperarm"));
    EXPECT_FLOAT_EQ(data->Bones()[data->FindBoneIndex("torso")].rotationDegrees, 90.f);
    EXPECT_FLOAT_EQ(data->Bones()[data->FindBoneIndex("upperarm")].x, 0.5f);
    EXPECT_FLOAT_EQ(data->Bones()[data->FindBoneIndex("leg")].scaleX, 1.f);
    EXPECT_EQ(data->FindBoneIndex("tail"), -1);

    // Slots in draw order, with set-up attachments resolved to name indices.
    ASSERT_EQ(data->Slots().size(), 5u);
    EXPECT_EQ(data->Slots()[1].name, "leg");
    const SlotData& helm = data->Slots()[data->FindSlotIndex("helm")];
    // setupAttachment is an index into this slot's own attachmentNames, not into a list shared by
    // the skeleton, and is -1 for a slot that starts with nothing shown.
    EXPECT_EQ(helm.attachmentNames[static_cast<std::size_t>(helm.setupAttachment)], "helmPlain");
    EXPECT_EQ(data->Slots()[data->FindSlotIndex("root")].setupAttachment, -1);

    // Skins: the gold skin overrides two slots; attachments keep their vector shapes.
    ASSERT_NE(data->FindSkin("gold"), nullptr);
    EXPECT_EQ(data->FindSkin("silver"), nullptr);
    EXPECT_EQ(data->DefaultSkin().Name(), "default");
    const int bodySlot = data->FindSlotIndex("body");
    // An attachment is found in two steps: the slot's index first, then the name's index within
    // that slot. A name index taken from one slot means nothing in another.
    const Attachment* body =
        data->DefaultSkin().GetAttachment(bodySlot, data->FindAttachmentNameIndex(bodySlot, "body"));
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->shape.kind, ShapeKind::GROUP);
    ASSERT_EQ(body->shape.shapes.size(), 2u);
    EXPECT_EQ(body->shape.shapes[0].kind, ShapeKind::POLYGON);
    // The team tint is kept per shape inside a group, so one attachment can mix tinted and
    // untinted parts.
    EXPECT_TRUE(body->shape.shapes[0].isTeamTinted);
    EXPECT_EQ(body->shape.shapes[0].points.size(), 4u);
    EXPECT_EQ(body->shape.shapes[1].kind, ShapeKind::DISC);
    EXPECT_FALSE(body->shape.shapes[1].isTeamTinted);
    EXPECT_FLOAT_EQ(body->shape.shapes[1].radius, 0.15f);
    const int weaponSlot = data->FindSlotIndex("weapon");
    const Attachment* sword =
        data->DefaultSkin().GetAttachment(weaponSlot, data->FindAttachmentNameIndex(weaponSlot, "sword"));
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->shape.kind, ShapeKind::STROKE);
    EXPECT_FALSE(sword->shape.hasRoundCaps);
    EXPECT_EQ(sword->shape.to, Vec2(0.7f, 0.f));
    // A skin without this attachment answers null and raises no error, so callers have to check.
    EXPECT_EQ(
        data->DefaultSkin().GetAttachment(weaponSlot, data->FindAttachmentNameIndex(weaponSlot, "goldSword")),
        nullptr);
    EXPECT_EQ(data->Slots()[data->FindSlotIndex("leg")].color, Color::White());

    // Event keys start from the definition's defaults and may override them.
    const Animation* run = data->FindAnimation("Run");
    ASSERT_NE(run, nullptr);
    EXPECT_FLOAT_EQ(run->DurationSeconds(), 0.8f);
    ASSERT_EQ(run->Events().size(), 2u);
    EXPECT_EQ(run->Events()[0].Name(), "Sound");
    EXPECT_EQ(run->Events()[0].stringValue, "Step");
    EXPECT_FLOAT_EQ(run->Events()[0].floatValue, 1.f);
    EXPECT_FLOAT_EQ(run->Events()[1].floatValue, 0.5f);
    EXPECT_NE(data->FindAnimation("Attack"), nullptr);
    EXPECT_EQ(data->FindAnimation("Cheering"), nullptr);
}

TEST(SkeletonData, BrokenFixturesAreRejectedWithFilePathAndExpectation)
{
    // Each fixture lists fragments that must all appear somewhere in the message, in no fixed
    // order, so the wording between them is free to change. Indices in the paths count from zero:
    // bones[1].y is the second bone's y, and rotate[2] is the third key.
    struct Case
    {
        const char* file;
        std::vector<std::string> mustMention;
    };
    const Case cases[] = {
        {"unknown-bone-in-timeline.json",
         {"unknown-bone-in-timeline.json", "animations.Run.bones.tail", "unknown bone \"tail\""}},
        {"non-finite-number.json", {"non-finite-number.json", "bones[1].y", "expected a finite number"}},
        {"malformed.json", {"malformed.json", "malformed JSON", "line 4"}},
        {"key-out-of-order.json",
         {"key-out-of-order.json", "animations.Run.bones.leg.rotate[2].time", "time order"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::string error;
        EXPECT_EQ(SkeletonData::LoadFromFile(FixturePath(c.file), error), nullptr);
        for (const std::string& part : c.mustMention)
            EXPECT_NE(error.find(part), std::string::npos) << "missing \"" << part << "\" in: " << error;
    }
}

// Feeds one broken document per case to the loader. Each document is kept as small as its mistake
// allows, so that no other error can be reported in its place.
TEST(SkeletonData, BadValuesAreRejectedWithTheirJsonPath)
{
    struct Case
    {
        // Used only to label failures; the checks compare path and expectation.
        const char* what;
        const char* json;
        const char* path;
        const char* expectation;
    };
    // The path points at the narrowest wrong part. Colour [1, 2, 1] is blamed at color[1], since 2
    // lies outside [0, 1]. Curve [1.5, 0, 0.5, 1] is blamed at curve[0], since cx1 = 1.5 would
    // make time run backwards. A missing key is reported at the path it should have had. For a
    // duration of 0.5 with a key at 1, the message gives the least value that fits, "at least 1".
    const Case cases[] = {
        {"top level not an object", R"([1, 2])", "(top level)", "expected an object"},
        {"no bones", R"({"bones": []})", "bones", "at least one bone"},
        {"bones missing", R"({"slots": []})", "bones", "missing required key"},
        {"parent listed later", R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})",
         "bones[0].parent", "listed earlier"},
        {"duplicate bone", R"({"bones": [{"name": "a"}, {"name": "a"}]})", "bones[1].name", "used twice"},
        {"number as text", R"({"bones": [{"name": "a", "x": "1"}]})", "bones[0].x",
         "expected a finite number"},
        {"slot on unknown bone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "b"}]})",
         "slots[0].bone", "unknown bone \"b\""},
        {"set-up attachment no skin has",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachment": "x"}]})",
         "slots[0].attachment", "no skin has an attachment \"x\""},
        {"colour out of range",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": [1, 2, 1]}]})",
         "slots[0].color[1]", "[0, 1]"},
        {"skin for unknown slot", R"({"bones": [{"name": "a"}], "skins": {"default": {"s": {}}}})",
         "skins.default.s", "unknown slot"},
        {"unknown shape kind",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": {"default": {"s": {"x": {"kind": "sprite"}}}}})",
         "skins.default.s.x.kind", "\"stroke\", \"disc\", \"polygon\" or \"group\""},
        {"polygon of two points",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": {"default": {"s": {"x": {"kind": "polygon", "points": [[0, 0], [1, 0]]}}}}})",
         "skins.default.s.x.points", "at least 3 points"},
        {"stroke without width",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": {"default": {"s": {"x": {"kind": "group", "shapes": [{"kind": "stroke", "from": [0, 0], "to": [1, 0]}]}}}}})",
         "skins.default.s.x.shapes[0].width", "missing required key"},
        {"timeline on unknown slot",
         R"({"bones": [{"name": "a"}], "animations": {"A": {"slots": {"s": {}}}}})", "animations.A.slots.s",
         "unknown slot"},
        {"attachment key no skin has",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "animations": {"A": {"slots": {"s": {"attachment": [{"time": 0, "name": "x"}]}}}}})",
         "animations.A.slots.s.attachment[0].name", "no skin has an attachment \"x\""},
        {"unknown event",
         R"({"bones": [{"name": "a"}], "animations": {"A": {"events": [{"time": 0, "name": "Hit"}]}}})",
         "animations.A.events[0].name", "unknown event \"Hit\""},
        {"empty timeline",
         R"({"bones": [{"name": "a"}], "animations": {"A": {"bones": {"a": {"rotate": []}}}}})",
         "animations.A.bones.a.rotate", "at least one key"},
        {"key without time",
         R"({"bones": [{"name": "a"}], "animations": {"A": {"bones": {"a": {"rotate": [{"angle": 1}]}}}}})",
         "animations.A.bones.a.rotate[0].time", "missing required key"},
        {"negative time",
         R"({"bones": [{"name": "a"}], "animations": {"A": {"bones": {"a": {"rotate": [{"time": -1}]}}}}})",
         "animations.A.bones.a.rotate[0].time", ">= 0"},
        {"bezier running back in time",
         R"({"bones": [{"name": "a"}], "animations": {"A": {"bones": {"a": {"translate": [{"time": 0, "curve": [1.5, 0, 0.5, 1]}]}}}}})",
         "animations.A.bones.a.translate[0].curve[0]", "cx1 in [0, 1]"},
        {"unknown curve name",
         R"({"bones": [{"name": "a"}], "animations": {"A": {"bones": {"a": {"scale": [{"time": 0, "curve": "smooth"}]}}}}})",
         "animations.A.bones.a.scale[0].curve", "\"stepped\""},
        {"duration shorter than keys",
         R"({"bones": [{"name": "a"}], "animations": {"A": {"duration": 0.5, "bones": {"a": {"rotate": [{"time": 1}]}}}}})",
         "animations.A.duration", "at least 1"},
        {"event int past 32 bits",
         R"({"bones": [{"name": "a"}], "events": {"Hit": {"int": 18446744073709551615}}})", "events.Hit.int",
         "expected a 32-bit integer"},
        {"event int not an integer", R"({"bones": [{"name": "a"}], "events": {"Hit": {"int": 1.5}}})",
         "events.Hit.int", "expected an integer"},
    };
    // Beyond the limits: more bones or slots than a figure poses.
    std::string manyBones = R"({"bones": [{"name": "b0"})";
    std::string manySlots = R"({"bones": [{"name": "b"}], "slots": [{"name": "s0", "bone": "b"})";
    // Counting from 1 up to and including the limit, on top of the entry already in the string,
    // gives 256 + 1 = 257, one too many. Slots share the bone constant here, and the expected
    // texts spell out both numbers, so changing a limit means changing this test. Doubled braces
    // are fmt's way to write a single one.
    for (int i = 1; i <= SkeletonData::MAX_BONES; ++i)
    {
        manyBones += fmt::format(R"(, {{"name": "b{}", "parent": "b0"}})", i);
        manySlots += fmt::format(R"(, {{"name": "s{}", "bone": "b"}})", i);
    }
    manyBones += "]}";
    manySlots += "]}";
    // Case holds bare pointers, so the strings have to be finished before c_str() is taken and
    // must outlive the copies in the list below. Appending to them after this point could leave
    // the pointers dangling.
    const Case limits[] = {
        {"too many bones", manyBones.c_str(), "bones", "257 bones; a skeleton has at most 256"},
        {"too many slots", manySlots.c_str(), "slots", "257 slots; a skeleton has at most 256"},
    };
    WarningCapture quiet;
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(limits), std::end(limits));
    for (const Case& c : all)
    {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(SkeletonData::Load(c.json, "inline.json", error), nullptr);
        // rfind with position 0 can match only at the very start, so this checks that the message
        // begins with the source name.
        EXPECT_EQ(error.rfind("inline.json: ", 0), 0u) << error;
        // The added colon makes the path match to its end: "bones: " is not found in a message
        // about "bones[0].x: ", so an error reported too deep does not pass.
        EXPECT_NE(error.find(std::string(c.path) + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(c.expectation), std::string::npos) << error;
    }
}

// A misspelt key must not change the result: "rotation" is not the key the loader reads, so the
// bone keeps its default of 0 and not 30. The order of the warnings is checked too. The top-level
// key comes first although it stands after the bones in the text.
TEST(SkeletonData, UnknownKeysAreWarnedAboutAndTheRestStillLoads)
{
    WarningCapture warnings;
    std::string error;
    auto data =
        SkeletonData::Load(R"({"bones": [{"name": "a", "rotation": 30}], "colour": 1})", "typo.json", error);
    ASSERT_NE(data, nullptr) << error;
    EXPECT_FLOAT_EQ(data->Bones()[0].rotationDegrees, 0.f);
    ASSERT_EQ(warnings.lines.size(), 2u);
    EXPECT_NE(warnings.lines[0].find("typo.json: colour: unknown key"), std::string::npos)
        << warnings.lines[0];
    EXPECT_NE(warnings.lines[1].find("typo.json: bones[0].rotation: unknown key"), std::string::npos)
        << warnings.lines[1];
}

// With no duration given, the latest key of any kind counts: the rotate key is at 0.25 and the
// event at 0.75, so the animation lasts 0.75 s. Looking at bone timelines alone would cut the
// event off.
TEST(SkeletonData, DurationDefaultsToTheLastKeyAndAFileWithoutSkinsGetsAnEmptyDefault)
{
    std::string error;
    auto data = SkeletonData::Load(
        R"({"bones": [{"name": "a"}], "events": {"E": {}},
            "animations": {"A": {"bones": {"a": {"rotate": [{"time": 0.25}]}}, "events": [{"time": 0.75, "name": "E"}]}}})",
        "short.json", error);
    ASSERT_NE(data, nullptr) << error;
    EXPECT_FLOAT_EQ(data->FindAnimation("A")->DurationSeconds(), 0.75f);
    // The default skin exists even when the file has none, so DefaultSkin() can return a reference
    // without a null case.
    EXPECT_EQ(data->DefaultSkin().Name(), "default");
    EXPECT_TRUE(data->DefaultSkin().Attachments().empty());
}

// A file that cannot be opened is reported in the same way as bad content, by nullptr and an error
// text, so callers need only one check.
TEST(SkeletonData, AMissingFileIsReportedWithItsPath)
{
    std::string error;
    EXPECT_EQ(SkeletonData::LoadFromFile(FixturePath("no-such-skeleton.json"), error), nullptr);
    EXPECT_NE(error.find("no-such-skeleton.json: cannot open"), std::string::npos) << error;
}
