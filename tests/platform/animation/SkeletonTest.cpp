/*
 * Checks a live skeleton built on loaded data: world transforms, mirroring, skins, attachments and
 * the return to the setup pose. A test loads the data, builds a Skeleton from it, changes bones or
 * slots and reads the result back. Setters on bones touch local values only, so
 * UpdateWorldTransform must run before world values are read. Slots show attachments that belong
 * to the data, which is why some tests compare addresses, and why the data is declared before the
 * skeleton and outlives it.
 */
#include "platform/animation/Skeleton.h"

#include "platform/animation/SkeletonData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;

namespace
{

// Uses EXPECT because an ASSERT can only stand in a function returning void. A failed load
// therefore comes back as null, and callers assert on the result before they use it.
std::unique_ptr<SkeletonData> LoadSoldier()
{
    std::string error;
    auto data =
        SkeletonData::LoadFromFile(std::string(TORVANE_FIXTURES_DIR) + "/skeletons/soldier.json", error);
    EXPECT_NE(data, nullptr) << error;
    return data;
}

/// Angle difference folded into (-180, 180], so 180 and -180 compare equal.
float AngleBetween(float a, float b)
{
    // fmod keeps the sign of the difference and leaves it strictly between -360 and 360, so a
    // single correction below is enough. For example 190 becomes -170, and -270 becomes 90.
    float d = std::fmod(a - b, 360.f);
    if (d > 180.f)
        d -= 360.f;
    // The equals sign sends -180 to 180, so a half turn has one form whichever way round it was
    // measured.
    if (d <= -180.f)
        d += 360.f;
    return d;
}

// Used for positions in world units and for angles in degrees alike.
constexpr float EPS = 1e-4f;

} // namespace

TEST(Skeleton, SetupPoseWorldTransformsFollowTheBoneTreePositionAndScale)
{
    auto data = LoadSoldier();
    ASSERT_NE(data, nullptr);
    Skeleton skeleton(*data);
    // The position is added after scaling: the hip, 1 up in its own units, lands at 3 + 2 * 1 = 5.
    skeleton.SetPosition(2.f, 3.f);
    skeleton.SetScale(2.f, 2.f);
    skeleton.UpdateWorldTransform();

    struct Case
    {
        const char* bone;
        float worldX, worldY, worldRotationDegrees;
    };
    // hip is 1 up; the torso points up, so the arm 0.5 along it sits at y 1.5 and points along +x.
    const Case cases[] = {
        {"root", 2.f, 3.f, 0.f},   {"hip", 2.f, 5.f, 0.f},      {"leg", 2.f, 5.f, -90.f},
        {"torso", 2.f, 5.f, 90.f}, {"upperarm", 2.f, 6.f, 0.f}, {"hand", 2.6f, 6.f, 0.f},
    };
    // Traced down the arm: the upperarm is 0.5 along the upward torso, so y is 5 + 2 * 0.5 = 6;
    // the hand is 0.3 further along +x, so x is 2 + 2 * 0.3 = 2.6.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bone);
        const Bone* bone = skeleton.FindBone(c.bone);
        ASSERT_NE(bone, nullptr);
        EXPECT_NEAR(bone->WorldX(), c.worldX, EPS);
        EXPECT_NEAR(bone->WorldY(), c.worldY, EPS);
        // Compared as a folded difference, since the same direction may come back a full turn away
        // from the number in the table.
        EXPECT_NEAR(AngleBetween(bone->WorldRotationDegrees(), c.worldRotationDegrees), 0.f, EPS);
        EXPECT_NEAR(bone->WorldScaleX(), 2.f, EPS);
    }
    EXPECT_EQ(skeleton.FindBone("tail"), nullptr);
}

TEST(Skeleton, FlipXMirrorsEveryBoneAboutTheSkeletonX)
{
    auto data = LoadSoldier();
    ASSERT_NE(data, nullptr);
    Skeleton skeleton(*data);
    // A position away from zero tells a mirror about the skeleton's own x from a mirror about the
    // world's x 0.
    skeleton.SetPosition(4.f, -3.f);
    skeleton.FindBone("upperarm")->SetRotationDegrees(-60.f); // make the pose asymmetric in y too
    skeleton.UpdateWorldTransform();
    // The same skeleton is flipped in place further down, so the unflipped values have to be
    // copied out first.
    std::vector<Vec2> unflipped;
    std::vector<float> unflippedRotations;
    const Bone& hand = *skeleton.FindBone("hand");
    for (int i = 0; i < skeleton.BoneCount(); ++i)
    {
        unflipped.push_back({skeleton.GetBone(i).WorldX(), skeleton.GetBone(i).WorldY()});
        unflippedRotations.push_back(skeleton.GetBone(i).WorldRotationDegrees());
    }
    // The point lies off the bone's axis, so it also catches a flip that turns the bone but leaves
    // its local y side unmirrored.
    const Vec2 tipUnflipped = hand.LocalToWorld({0.1f, 0.05f});

    skeleton.SetFlipX(true);
    skeleton.UpdateWorldTransform();
    for (int i = 0; i < skeleton.BoneCount(); ++i)
    {
        SCOPED_TRACE(skeleton.GetBone(i).Data().name);
        // Mirroring about x 4 sends x to 8 - x and leaves y alone.
        EXPECT_NEAR(skeleton.GetBone(i).WorldX(), 2.f * 4.f - unflipped[i].x, EPS);
        EXPECT_NEAR(skeleton.GetBone(i).WorldY(), unflipped[i].y, EPS);
        // A mirrored direction a becomes 180 - a. The leg at -90 is expected at 270, which is the
        // same direction, and AngleBetween folds the full turn away.
        EXPECT_NEAR(AngleBetween(skeleton.GetBone(i).WorldRotationDegrees(), 180.f - unflippedRotations[i]),
                    0.f, EPS);
    }
    const Vec2 tipFlipped = hand.LocalToWorld({0.1f, 0.05f});
    EXPECT_NEAR(tipFlipped.x, 8.f - tipUnflipped.x, EPS);
    EXPECT_NEAR(tipFlipped.y, tipUnflipped.y, EPS);
}

TEST(Skeleton, ABoneRotatedByHandMovesItsChildrenOnceWorldTransformsAreUpdated)
{
    auto data = LoadSoldier();
    ASSERT_NE(data, nullptr);
    Skeleton skeleton(*data);
    Bone& torso = *skeleton.FindBone("torso");
    const Bone& hand = *skeleton.FindBone("hand");
    const Bone& leg = *skeleton.FindBone("leg");

    torso.SetRotationDegrees(0.f); // lean the torso forward, flat along +x
    // UpdateWorldTransform has not been called yet, so this also shows that a new skeleton already
    // holds the world transforms of its setup pose.
    EXPECT_NEAR(hand.WorldX(), 0.3f, EPS) << "world transforms only change on UpdateWorldTransform";

    skeleton.UpdateWorldTransform();
    // With the torso flat the upperarm starts at (0.5, 1) and, keeping its local angle, now points
    // down. The hand 0.3 along it ends at (0.5, 0.7).
    EXPECT_NEAR(hand.WorldX(), 0.5f, EPS);
    EXPECT_NEAR(hand.WorldY(), 0.7f, EPS);
    EXPECT_NEAR(hand.WorldRotationDegrees(), -90.f, EPS);
    EXPECT_NEAR(leg.WorldRotationDegrees(), -90.f, EPS) << "a sibling branch does not move";

    // This resets local values only, so the update after it is needed before the hand reads as
    // back in place.
    skeleton.SetBonesToSetupPose();
    skeleton.UpdateWorldTransform();
    EXPECT_NEAR(hand.WorldX(), 0.3f, EPS);
    EXPECT_NEAR(hand.WorldY(), 1.5f, EPS);
}

TEST(Skeleton, SkinsSwapAttachmentsByNameAndFallBackToTheDefaultSkin)
{
    auto data = LoadSoldier();
    ASSERT_NE(data, nullptr);
    Skeleton skeleton(*data);
    const Skin& gold = *data->FindSkin("gold");
    const int helm = data->FindSlotIndex("helm");
    const int weapon = data->FindSlotIndex("weapon");
    // Kept as a pointer so that later checks can tell the default skin's helmet from gold's helmet
    // of the same name.
    const Attachment* plainDefault = skeleton.GetSlot(helm).GetAttachment();
    ASSERT_NE(plainDefault, nullptr);
    EXPECT_EQ(plainDefault->name, "helmPlain");

    ASSERT_TRUE(skeleton.SetSkin("gold"));
    // Skins are searched by slot index and attachment name index, so the default attachment's
    // nameIndex finds its counterpart in gold.
    EXPECT_EQ(skeleton.GetSlot(helm).GetAttachment(), gold.GetAttachment(helm, plainDefault->nameIndex))
        << "same attachment name, now from the gold skin";
    EXPECT_EQ(skeleton.FindSlot("body")->GetAttachment()->name, "body")
        << "gold has no body: default one stays";
    // Looking up by name falls back in the same way: with gold worn, helmIron is found in the
    // default skin.
    EXPECT_EQ(skeleton.GetAttachment("helm", "helmIron"),
              data->DefaultSkin().GetAttachment(helm, data->FindAttachmentNameIndex(helm, "helmIron")));

    EXPECT_FALSE(skeleton.SetSkin("silver"));
    EXPECT_EQ(&skeleton.GetSkin(), &gold) << "an unknown skin changes nothing";

    // goldSword exists only in the gold skin: the default skin hides it, gold shows it again.
    ASSERT_TRUE(skeleton.SetAttachment("weapon", "goldSword"));
    ASSERT_TRUE(skeleton.SetSkin("default"));
    // The slot shows nothing but still knows which name it was given, since wearing gold again
    // brings the sword back without another SetAttachment call.
    EXPECT_EQ(skeleton.GetSlot(weapon).GetAttachment(), nullptr);
    EXPECT_EQ(skeleton.GetSlot(helm).GetAttachment(), plainDefault);
    ASSERT_TRUE(skeleton.SetSkin("gold"));
    ASSERT_NE(skeleton.GetSlot(weapon).GetAttachment(), nullptr);
    EXPECT_EQ(skeleton.GetSlot(weapon).GetAttachment()->name, "goldSword");
}

TEST(Skeleton, ASetupAttachmentOnlyASkinOffersAppearsWhenThatSkinIsWorn)
{
    std::string error;
    // The slot names "crown" as its setup attachment, yet only the skin "king" defines one.
    // Loading must accept that, and the slot stays empty until the skin is worn.
    auto data = SkeletonData::Load(
        R"({"bones": [{"name": "root"}], "slots": [{"name": "crown", "bone": "root", "attachment": "crown"}],
            "skins": {"king": {"crown": {"crown": {"kind": "disc", "radius": 1}}}}})",
        "king.json", error);
    ASSERT_NE(data, nullptr) << error;
    Skeleton skeleton(*data);
    EXPECT_EQ(skeleton.FindSlot("crown")->GetAttachment(), nullptr) << "the default skin has no crown";
    // Changing the skin is enough to fill the slot; the setup pose is not applied again.
    ASSERT_TRUE(skeleton.SetSkin("king"));
    ASSERT_NE(skeleton.FindSlot("crown")->GetAttachment(), nullptr);
    EXPECT_FLOAT_EQ(skeleton.FindSlot("crown")->GetAttachment()->shape.radius, 1.f);
}

TEST(Skeleton, SetAttachmentReportsUnknownSlotsAndAttachmentsAndChangesNothing)
{
    auto data = LoadSoldier();
    ASSERT_NE(data, nullptr);
    Skeleton skeleton(*data);
    // Compared by address after each failed call, so even a swap to another attachment of the same
    // name would be noticed.
    const Attachment* before = skeleton.FindSlot("weapon")->GetAttachment();

    struct Case
    {
        const char* slot;
        const char* attachment;
        const char* expectedError;
    };
    // The expected texts are matched as parts of the message, so they pin down the slot and
    // attachment named in it without fixing the whole wording.
    const Case failures[] = {
        {"shield", "sword", "no slot \"shield\""},
        {"weapon", "axe", "slot \"weapon\" has no attachment \"axe\" in skin \"default\""},
        {"weapon", "goldSword",
         "slot \"weapon\" has no attachment \"goldSword\""},        // only the gold skin has it
        {"weapon", "helmPlain", "has no attachment \"helmPlain\""}, // belongs to another slot
    };
    for (const Case& c : failures)
    {
        SCOPED_TRACE(std::string(c.slot) + "/" + c.attachment);
        std::string error;
        EXPECT_FALSE(skeleton.SetAttachment(c.slot, c.attachment, &error));
        EXPECT_NE(error.find(c.expectedError), std::string::npos) << error;
        EXPECT_EQ(skeleton.FindSlot("weapon")->GetAttachment(), before);
    }

    EXPECT_TRUE(skeleton.SetAttachment("weapon", ""));
    EXPECT_EQ(skeleton.FindSlot("weapon")->GetAttachment(), nullptr);
    // A slot that is empty in the setup pose can still be given an attachment by name.
    EXPECT_TRUE(skeleton.SetAttachment("root", "StarEnemy"));
    EXPECT_EQ(skeleton.FindSlot("root")->GetAttachment()->name, "StarEnemy");
}

TEST(Skeleton, SetToSetupPoseRestoresBonesColoursAttachmentsAndDrawOrder)
{
    auto data = LoadSoldier();
    ASSERT_NE(data, nullptr);
    Skeleton skeleton(*data);
    // Each kind of state is moved away from its setup value first, so a reset that skipped one of
    // them would show below.
    skeleton.FindBone("leg")->SetRotationDegrees(12.f);
    skeleton.FindBone("hip")->SetPosition(1.f, 1.f);
    skeleton.FindSlot("body")->SetColor(Color::Black());
    skeleton.SetAttachment("helm", "helmIron");
    skeleton.SetAttachment("leg", "");

    skeleton.SetSlotsToSetupPose();
    // The two resets are separate: resetting slots must leave a bone posed by hand as it is.
    EXPECT_FLOAT_EQ(skeleton.FindBone("leg")->RotationDegrees(), 12.f) << "slots only";
    EXPECT_EQ(skeleton.FindSlot("body")->GetColor(), Color::White());
    EXPECT_EQ(skeleton.FindSlot("helm")->GetAttachment()->name, "helmPlain");
    EXPECT_EQ(skeleton.FindSlot("leg")->GetAttachment()->name, "leg");
    // The root slot has no attachment in its setup pose, so a reset leaves it empty.
    EXPECT_EQ(skeleton.FindSlot("root")->GetAttachment(), nullptr);

    skeleton.SetToSetupPose();
    // Now the bones go back as well: the leg to its setup angle of -90 and the hip to (0, 1).
    EXPECT_FLOAT_EQ(skeleton.FindBone("leg")->RotationDegrees(), -90.f);
    EXPECT_FLOAT_EQ(skeleton.FindBone("hip")->X(), 0.f);
    EXPECT_FLOAT_EQ(skeleton.FindBone("hip")->Y(), 1.f);
    // In the setup order the five slots are drawn by ascending index.
    EXPECT_EQ(skeleton.DrawOrder(), (std::vector<int>{0, 1, 2, 3, 4}));
}
