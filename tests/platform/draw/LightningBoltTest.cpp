/*
 * Follows a lightning bolt from strike to fade by advancing its time by hand and recording what it
 * draws. While alive it draws two polylines, a wide glow and then a thinner core, whose kinks
 * change at a set rate and whose alpha falls with age. Once its lifetime is over it draws nothing
 * and has no bounds until it is struck again or its object is switched off and on.
 */
#include "platform/draw/LightningBolt.h"

#include "EngineFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

using namespace engine;

namespace
{
using LightningBoltTest = EngineTest;

// The object stands at (2, 1) but the strike runs from (0, 0) to (0, 4), so the end point checks
// also show that Strike takes world positions. Ten jitters per second make a period of 0.1 s.
LightningBolt* MakeBolt()
{
    GameObject* o = GameObject::Create("bolt");
    o->GetTransform().SetPosition({2.f, 1.f, 0.f});
    auto* bolt = o->AddComponent<LightningBolt>();
    bolt->lifetimeSeconds = 0.5f;
    bolt->jitterPerSecond = 10.f;
    bolt->segmentCount = 8;
    bolt->Strike({0.f, 0.f}, {0.f, 4.f});
    return bolt;
}

std::vector<RecordingCanvas::Command> Draw(LightningBolt& bolt)
{
    RecordingCanvas canvas;
    bolt.Draw(canvas);
    return canvas.Commands();
}
} // namespace

TEST_F(LightningBoltTest, JaggedLineMeetsBothEndsGlowUnderCore)
{
    LightningBolt* bolt = MakeBolt();
    const auto drawn = Draw(*bolt);
    // Later lines index both commands, so the test must stop here if either is absent.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].kind, RecordingCanvas::Kind::POLYLINE);
    EXPECT_GT(drawn[0].size, drawn[1].size) << "the wide glow is drawn first, the core over it";
    const auto& points = drawn[1].points;
    // Eight segments have nine points.
    ASSERT_EQ(points.size(), 9u);
    EXPECT_NEAR(points.front().x, 0.f, 1e-5f);
    EXPECT_NEAR(points.front().y, 0.f, 1e-5f);
    EXPECT_NEAR(points.back().x, 0.f, 1e-5f);
    EXPECT_NEAR(points.back().y, 4.f, 1e-5f);
    float largestKink = 0.f;
    for (const Vec2& p : points)
    {
        // The strike runs along x = 0, so a point's x is its whole sideways displacement.
        EXPECT_LE(std::fabs(p.x), bolt->jitterWorld + 1e-5f) << "kinks stay within the jitter";
        largestKink = std::max(largestKink, std::fabs(p.x));
    }
    EXPECT_GT(largestKink, 0.f) << "the bolt is jagged, not straight";
}

TEST_F(LightningBoltTest, KinksChangeAFewTimesASecondNotEveryFrame)
{
    LightningBolt* bolt = MakeBolt();
    const auto before = Draw(*bolt)[1].points;
    bolt->Advance(0.05f);
    EXPECT_EQ(Draw(*bolt)[1].points, before) << "half a jitter period: same shape";
    // The time adds up to 0.11 s, just past the 0.1 s period.
    bolt->Advance(0.06f);
    EXPECT_NE(Draw(*bolt)[1].points, before) << "a full period: new kinks";
}

TEST_F(LightningBoltTest, FadesOverItsLifeThenDrawsNothingUntilStruckAgain)
{
    LightningBolt* bolt = MakeBolt();
    const float startAlpha = Draw(*bolt)[1].color.a;
    // 0.25 s is half of the 0.5 s life, hence half the alpha; the 0.3 s that follows brings the
    // age to 0.55 s and ends the bolt.
    bolt->Advance(0.25f);
    EXPECT_NEAR(Draw(*bolt)[1].color.a, startAlpha * 0.5f, 1e-4f);
    bolt->Advance(0.3f);
    EXPECT_FALSE(bolt->IsAlive());
    EXPECT_TRUE(Draw(*bolt).empty());
    bolt->Strike({0.f, 0.f}, {3.f, 0.f});
    EXPECT_TRUE(bolt->IsAlive());
    EXPECT_EQ(Draw(*bolt).size(), 2u);
}

TEST_F(LightningBoltTest, BoundsHoldTheBoltWhileItShows)
{
    LightningBolt* bolt = MakeBolt();
    WorldRect b;
    ASSERT_TRUE(bolt->GetWorldBounds(b));
    // The points of both glow and core must lie inside; their line widths are not part of this
    // check.
    for (const RecordingCanvas::Command& c : Draw(*bolt))
        for (const Vec2& p : c.points)
            EXPECT_TRUE(b.Contains(p)) << p.x << ", " << p.y;
    bolt->Advance(1.f);
    EXPECT_FALSE(bolt->GetWorldBounds(b)) << "faded out";
}

TEST_F(LightningBoltTest, PooledBoltRestartsWhenShownAgain)
{
    LightningBolt* bolt = MakeBolt();
    RunSeconds(0.6f);
    EXPECT_FALSE(bolt->IsAlive());
    // No new Strike is made: switching the object off and on is enough to restart the bolt at full
    // brightness, as happens when a pool hands it out again.
    bolt->Object().SetActive(false);
    bolt->Object().SetActive(true);
    EXPECT_TRUE(bolt->IsAlive());
    EXPECT_FLOAT_EQ(bolt->Brightness(), 1.f);
}
