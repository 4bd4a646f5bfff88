/*
 * Runs tweens on scale, colour and position for a set time and checks the values on the way and at
 * the end. The progress seen midway depends on where the last frame fell, so those checks allow
 * about one frame of movement, while a finished tween has to land on its target.
 */
#include "platform/core/Tween.h"

#include "EngineFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

#include <gtest/gtest.h>

using namespace engine;

using TweenTest = EngineTest;

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne)
{
    // Relies on the curves being numbered from 0 with OUT_BOUNCE last; one added after it would
    // not be checked.
    for (int e = 0; e <= static_cast<int>(Ease::OUT_BOUNCE); ++e)
    {
        EXPECT_NEAR(ApplyEase(static_cast<Ease>(e), 0.f), 0.f, 1e-5f) << e;
        EXPECT_NEAR(ApplyEase(static_cast<Ease>(e), 1.f), 1.f, 1e-5f) << e;
    }
    EXPECT_GT(ApplyEase(Ease::OUT_BACK, 0.7f), 1.f) << "OUT_BACK overshoots";
}

TEST_F(TweenTest, ScaleTweenReachesItsTargetAfterDelayAndCallsBackOnce)
{
    GameObject* o = GameObject::Create("panel");
    int completions = 0;
    TweenOptions options;
    options.delaySeconds = 0.5f;
    options.ease = Ease::LINEAR;
    options.onComplete = [&completions] { ++completions; };
    Tweens::Scale(o, {2.f, 2.f, 1.f}, 1.f, std::move(options));
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(o->GetTransform().LocalScale().x, 1.f);
    RunSeconds(0.5f);
    // Half of the 1 s is over once the delay is taken off, so the scale is halfway from 1 to 2.
    EXPECT_NEAR(o->GetTransform().LocalScale().x, 1.5f, 0.02f);
    RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(o->GetTransform().LocalScale().x, 2.f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, RealTimeTweenRunsWhileTheGameIsStoppedAndPingPongComesBack)
{
    GameObject* o = GameObject::Create("pause menu");
    Color tint = Color::White();
    TweenOptions options;
    options.usesRealTime = true;
    options.ease = Ease::LINEAR;
    options.loop = TweenLoop::PING_PONG;
    // Counts each direction as one loop: 0.5 s to black and 0.5 s back to white, over before the
    // 1.1 s run out.
    options.loopCount = 2;
    Tweens::ColorTo(o, &tint, Color::Black(), 0.5f, std::move(options));
    Time::SetTimeScale(0.f);
    RunSeconds(0.5f);
    EXPECT_NEAR(tint.r, 0.f, 0.04f);
    RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(tint.r, 1.f);
}

TEST_F(TweenTest, DestroyingTheOwnerEndsItsTweens)
{
    GameObject* o = GameObject::Create("toast");
    const auto id = Tweens::Move(o, {5.f, 0.f, 0.f}, 1.f);
    GameObject::Destroy(o);
    FrameLoop::RunFrame(0.f);
    EXPECT_FALSE(Tweens::IsRunning(id));
    RunSeconds(1.f); // would touch freed memory if the tween survived
}
