#pragma once

#include "platform/core/FrameLoop.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

/// Every test that touches the scene, the clock or the loop starts from a fresh process state and
/// leaves one behind. Frames last 1/60 s exactly.
class EngineTest : public ::testing::Test
{
protected:
    static constexpr float FRAME_SECONDS = 1.f / 60.f;

    void SetUp() override
    {
        engine::FrameLoop::Reset();
        engine::FrameLoop::SetDeterministicFrameTime(FRAME_SECONDS);
        engine::Random::Game().Seed(1);
    }
    void TearDown() override { engine::FrameLoop::Reset(); }

    /// Runs whole frames until at least `seconds` of real time have passed.
    static void RunSeconds(float seconds)
    {
        engine::FrameLoop::RunFrames(static_cast<int>(seconds / FRAME_SECONDS + 0.5f));
    }
};
