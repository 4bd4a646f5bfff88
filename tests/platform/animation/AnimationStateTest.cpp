/*
 * Plays animations through an AnimationState and checks which notifications come out, in which
 * order, and what pose lands on a Skeleton. Most tests follow one path: load skeleton data, build
 * a state on it, add a listener, start or queue entries on a track, feed time steps to Update,
 * then compare the recorded lines. Where a pose matters, Apply writes it to a Skeleton after
 * Update and single bones are read back. The order of setup counts: a listener hears only what is
 * raised after it was added, so some tests add it late on purpose to keep start lines out of their
 * list.
 */
#include "platform/animation/AnimationState.h"

#include "AllocationCounter.h"
#include "LogCapture.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonData.h"
#include "platform/core/Log.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace
{

// Times here are powers of two apart so that sums of updates land exactly on keys.
// Once: 1 s, arm 0→90, events E at 0 and at the very end. Loop: 0.5 s, F at 0.25.
// Hold and Reach are still poses for blending: Hold keys arm and leg, Reach keys arm and head.
const char* const TRACKS_JSON = R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root"}, {"name": "leg", "parent": "root"},
            {"name": "head", "parent": "root"}],
  "events": {"E": {}, "F": {}},
  "animations": {
    "Once": {"duration": 1, "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
             "events": [{"time": 0, "name": "E"}, {"time": 1, "name": "E"}]},
    "Loop": {"duration": 0.5, "bones": {"leg": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 40}]}},
             "events": [{"time": 0.25, "name": "F"}]},
    "Hold": {"duration": 0.5, "bones": {"arm": {"rotate": [{"time": 0, "angle": 45}]}, "leg": {"rotate": [{"time": 0, "angle": 30}]}}},
    "Reach": {"duration": 1, "bones": {"arm": {"rotate": [{"time": 0, "angle": 90}]}, "head": {"rotate": [{"time": 0, "angle": 60}]}}}
  }
})";

// A failed load is reported here with the loader's error text but still returns null, because
// EXPECT does not stop a test. Callers therefore need their own ASSERT_NE before they dereference
// the result.
std::unique_ptr<SkeletonData> LoadTracks()
{
    std::string error;
    auto data = SkeletonData::Load(TRACKS_JSON, "tracks.json", error);
    EXPECT_NE(data, nullptr) << error;
    return data;
}

// Reads a skeleton from the fixtures folder instead of the inline JSON. It has the same contract
// as LoadTracks: null on failure, with the reason already reported.
std::unique_ptr<SkeletonData> LoadSoldier()
{
    std::string error;
    auto data =
        SkeletonData::LoadFromFile(std::string(TORVANE_FIXTURES_DIR) + "/skeletons/soldier.json", error);
    EXPECT_NE(data, nullptr) << error;
    return data;
}

/// Writes every notification as a line: "start Once", "Once E@1", "complete Once", "end Once".
struct Recorder : AnimationListener
{
    // Kept in order of delivery. Tests compare the whole vector, so an extra, missing or swapped
    // notification fails them just as a wrong one does.
    std::vector<std::string> lines;
    bool shouldPrefixTrack = false;

    void Add(const TrackEntry& entry, const std::string& text)
    {
        lines.push_back(shouldPrefixTrack ? fmt::format("{}:{}", entry.TrackIndex(), text) : text);
    }
    void OnEvent(const TrackEntry& entry, const Event& event) override
    {
        Add(entry, fmt::format("{} {}@{:g}", entry.GetAnimation().Name(), event.Name(), event.timeSeconds));
    }
    void OnStart(const TrackEntry& entry) override { Add(entry, "start " + entry.GetAnimation().Name()); }
    void OnComplete(const TrackEntry& entry) override
    {
        Add(entry, "complete " + entry.GetAnimation().Name());
    }
    void OnEnd(const TrackEntry& entry) override { Add(entry, "end " + entry.GetAnimation().Name()); }
};

using Lines = std::vector<std::string>;

// Tolerance in degrees or seconds for values that went through blending or summing. Results that
// should come out unchanged use EXPECT_FLOAT_EQ instead.
constexpr float EPS = 1e-4f;

} // namespace

TEST(AnimationState, EventsFireOncePerCrossingThroughLoopsAndTimeScales)
{
    auto data = LoadSoldier();
    ASSERT_NE(data, nullptr);
    // Run lasts 0.8 s with Sound at 0.1 and 0.5; 1.75 s of run time crosses 0.1, 0.5, 0.9, 1.3, 1.7.
    const Lines threeLoops = {"start Run",     "Run Sound@0.1", "Run Sound@0.5", "complete Run",
                              "Run Sound@0.1", "Run Sound@0.5", "complete Run",  "Run Sound@0.1"};
    struct Case
    {
        const char* what;
        float stateTimeScale;
        float entryTimeScale;
        std::vector<float> deltas;
        Lines expected;
        float expectedTrackTime;
    };
    const Case cases[] = {
        {"small steps", 1.f, 1.f, std::vector<float>(28, 0.0625f), threeLoops, 1.75f},
        {"one update spanning loops", 1.f, 1.f, {1.75f}, threeLoops, 1.75f},
        {"entry at double speed", 1.f, 2.f, std::vector<float>(14, 0.0625f), threeLoops, 1.75f},
        {"state at half speed", 0.5f, 1.f, {3.5f}, threeLoops, 1.75f},
        {"state paused", 0.f, 1.f, {1.f, 1.f, 1.f}, {"start Run"}, 0.f},
        {"entry frozen", 1.f, 0.f, {1.f, 1.f, 1.f}, {"start Run"}, 0.f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimationState state(*data);
        Recorder recorder;
        // Added before SetAnimation so that "start Run" is recorded too.
        state.AddListener(&recorder);
        state.SetTimeScale(c.stateTimeScale);
        TrackEntry* entry = state.SetAnimation(0, "Run", true);
        ASSERT_NE(entry, nullptr);
        entry->SetTimeScale(c.entryTimeScale);
        for (float delta : c.deltas)
            state.Update(delta);
        EXPECT_EQ(recorder.lines, c.expected);
        // Track time keeps counting across loops: the expected value is 1.75, not the 0.15 s
        // reached within the third loop.
        EXPECT_NEAR(entry->TrackTime(), c.expectedTrackTime, EPS);
    }
}

TEST(AnimationState, EventsAtTheStartAndAtTheEndFireExactlyOnce)
{
    auto data = LoadTracks();
    ASSERT_NE(data, nullptr);
    struct Case
    {
        const char* what;
        bool loop;
        std::vector<float> deltas;
        Lines expected;
    };
    // An update that lands exactly on a key fires it, and the next update must not fire it again.
    // The one-shot cases run on past 1 s to show that nothing repeats after completion. The
    // looping cases stop at exactly 2 s, which already includes the start key of the third loop,
    // so their lists end with "Once E@0".
    const Case cases[] = {
        {"once, in steps",
         false,
         {0.5f, 0.5f, 0.5f, 2.f},
         {"start Once", "Once E@0", "Once E@1", "complete Once"}},
        {"once, one update to the end",
         false,
         {1.f, 1.f},
         {"start Once", "Once E@0", "Once E@1", "complete Once"}},
        // In a loop the end key of one loop comes just before the start key of the next.
        {"looping",
         true,
         {0.5f, 0.5f, 0.5f, 0.5f},
         {"start Once", "Once E@0", "Once E@1", "complete Once", "Once E@0", "Once E@1", "complete Once",
          "Once E@0"}},
        {"looping, one update of two loops",
         true,
         {2.f},
         {"start Once", "Once E@0", "Once E@1", "complete Once", "Once E@0", "Once E@1", "complete Once",
          "Once E@0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimationState state(*data);
        Recorder recorder;
        state.AddListener(&recorder);
        state.SetAnimation(0, "Once", c.loop);
        for (float delta : c.deltas)
            state.Update(delta);
        EXPECT_EQ(recorder.lines, c.expected);
    }
}

TEST(AnimationState, AFrozenEntryFiresNothingUntilItMovesThenFiresItsStartKey)
{
    auto data = LoadTracks();
    ASSERT_NE(data, nullptr);
    AnimationState state(*data);
    Recorder recorder;
    state.AddListener(&recorder);
    // The archer's draw: play the bow animation, freeze it, and pose it by hand meanwhile.
    TrackEntry* bow = state.SetAnimation(1, "Once", false);
    // The start has been announced by now, but the key at 0 must wait: standing still on a key
    // does not count as crossing it.
    bow->SetTimeScale(0.f);
    state.Update(0.5f);
    state.Update(0.5f);
    EXPECT_EQ(recorder.lines, Lines{"start Once"});
    EXPECT_FLOAT_EQ(bow->TrackTime(), 0.f);

    bow->SetTimeScale(1.f);
    // Moves from 0 to 0.25 s. The start key is fired now, once, although two updates have already
    // gone by at time 0.
    state.Update(0.25f);
    EXPECT_EQ(recorder.lines, (Lines{"start Once", "Once E@0"}));
}

TEST(AnimationState, AQueuedEntryStartsWhenTheOneBeforeEndsAndKeepsTheLeftoverTime)
{
    auto data = LoadTracks();
    ASSERT_NE(data, nullptr);
    struct Case
    {
        const char* what;
        // Runs after the listener was added, so whatever it starts or updates by itself is part of
        // the expected lines as well.
        std::function<void(AnimationState&)> setUp;
        std::vector<float> deltas;
        Lines expected;
        const char* currentName;
        float currentTrackTime;
    };
    // The last argument of AddAnimation is a delay counted from the end of the entry before it. On
    // an empty track there is nothing to wait for, so the last case starts Loop at once in spite
    // of its delay of 3 s.
    const Case cases[] = {
        {"after a one-shot",
         [](AnimationState& s)
         {
             s.SetAnimation(0, "Once", false);
             // Once ends at 1 s, so 0.25 s of the 1.25 s update is left for Loop. That is just
             // enough to reach its F key in the same update.
             s.AddAnimation(0, "Loop", true, 0.f);
         },
         {1.25f},
         {"start Once", "Once E@0", "Once E@1", "complete Once", "end Once", "start Loop", "Loop F@0.25"},
         "Loop",
         0.25f},
        {"after a one-shot with a delay",
         [](AnimationState& s)
         {
             s.SetAnimation(0, "Once", false);
             // Once completes at 1 s but holds the track until 1.5 s, and only then ends. The
             // updates add up to 1.75 s, which leaves Loop at 0.25 s.
             s.AddAnimation(0, "Loop", true, 0.5f);
         },
         {1.25f, 0.5f},
         {"start Once", "Once E@0", "Once E@1", "complete Once", "end Once", "start Loop", "Loop F@0.25"},
         "Loop",
         0.25f},
        {"after a loop: at the end of the loop",
         [](AnimationState& s)
         {
             s.SetAnimation(0, "Loop", true);
             // A looping entry has no end of its own, so the change comes at the next loop end.
             // Here that is 0.5 s, and Once gets the remaining 0.25 s.
             s.AddAnimation(0, "Once", false, 0.f);
         },
         {0.75f},
         {"start Loop", "Loop F@0.25", "complete Loop", "end Loop", "start Once", "Once E@0"},
         "Once",
         0.25f},
        {"queued during a later loop: at the end of that loop",
         [](AnimationState& s)
         {
             s.SetAnimation(0, "Loop", true);
             s.Update(0.625f);
             // At 0.625 s Loop is in its second round, so it has to play on to 1 s. The update of
             // 0.5 s takes the total to 1.125 s and leaves 0.125 s for Once.
             s.AddAnimation(0, "Once", false, 0.f);
         },
         {0.5f},
         {"start Loop", "Loop F@0.25", "complete Loop", "Loop F@0.25", "complete Loop", "end Loop",
          "start Once", "Once E@0"},
         "Once",
         0.125f},
        {"a chain of three in one update",
         [](AnimationState& s)
         {
             s.SetAnimation(0, "Once", false);
             // Hold starts and finishes within one update: 1 s of Once, 0.5 s of Hold and 0.25 s
             // of Loop make up the 1.75 s. Leftover time has to be passed on through more than one
             // change.
             s.AddAnimation(0, "Hold", false, 0.f);
             s.AddAnimation(0, "Loop", true, 0.f);
         },
         {1.75f},
         {"start Once", "Once E@0", "Once E@1", "complete Once", "end Once", "start Hold", "complete Hold",
          "end Hold", "start Loop", "Loop F@0.25"},
         "Loop",
         0.25f},
        {"on an empty track: at once",
         [](AnimationState& s) { s.AddAnimation(0, "Loop", true, 3.f); },
         {0.25f},
         {"start Loop", "Loop F@0.25"},
         "Loop",
         0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimationState state(*data);
        Recorder recorder;
        state.AddListener(&recorder);
        c.setUp(state);
        for (float delta : c.deltas)
            state.Update(delta);
        EXPECT_EQ(recorder.lines, c.expected);
        const TrackEntry* current = state.GetCurrent(0);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->GetAnimation().Name(), c.currentName);
        EXPECT_NEAR(current->TrackTime(), c.currentTrackTime, EPS);
        // The started entry has left the queue and nothing waits behind it.
        EXPECT_EQ(current->GetNext(), nullptr);
    }
}

TEST(AnimationState, EntryTimesWrapForLoopsClampOtherwiseAndCanBeSet)
{
    auto data = LoadTracks();
    ASSERT_NE(data, nullptr);
    struct Case
    {
        const char* animation;
        bool loop;
        float trackTime;
        float animationTime;
        bool isComplete;
    };
    // A loop takes the remainder, so 1.125 s in a 0.5 s loop is 0.125, and exactly 0.5 is 0 of the
    // next round. A one-shot is held between 0 and its duration, so 7 becomes 1 and -3 becomes 0.
    // A loop counts as complete once it has finished its first round.
    const Case cases[] = {
        {"Loop", true, 0.125f, 0.125f, false}, {"Loop", true, 1.125f, 0.125f, true},
        {"Loop", true, 0.5f, 0.f, true},       {"Once", false, 0.5f, 0.5f, false},
        {"Once", false, 7.f, 1.f, true},       {"Once", false, -3.f, 0.f, false},
    };
    AnimationState state(*data);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(fmt::format("{} at {}", c.animation, c.trackTime));
        TrackEntry* entry = state.SetAnimation(0, c.animation, c.loop);
        entry->SetTrackTime(c.trackTime);
        EXPECT_NEAR(entry->AnimationTime(), c.animationTime, EPS);
        EXPECT_EQ(entry->IsComplete(), c.isComplete);
        EXPECT_FLOAT_EQ(entry->AnimationEnd(), data->FindAnimation(c.animation)->DurationSeconds());
    }

    // A run started at a random point fires its keys from that point on, not from the start; a key
    // exactly at the chosen point fires.
    Recorder recorder;
    // Added after the table has run, so none of its starts and ends are recorded. The last "Once"
    // entry is still playing, which is where the "end Once" below comes from.
    state.AddListener(&recorder);
    // F lies at 0.25, behind the chosen 0.375, so the update to 0.4375 must not raise it. The
    // second run starts on the key itself and does raise it.
    state.SetAnimation(0, "Loop", true)->SetTrackTime(0.375f);
    state.Update(0.0625f);
    state.SetAnimation(0, "Loop", true)->SetTrackTime(0.25f);
    state.Update(0.0625f);
    EXPECT_EQ(recorder.lines, (Lines{"end Once", "start Loop", "end Loop", "start Loop", "Loop F@0.25"}));
}

TEST(AnimationState, ALoopThatHasPlayedForMonthsStillFiresEachCrossing)
{
    auto data = LoadTracks();
    ASSERT_NE(data, nullptr);
    AnimationState state(*data);
    Recorder recorder;
    // 1e7 s is twenty million loops of 0.5 s: more loops than a float counts exactly.
    state.SetAnimation(0, "Loop", true)->SetTrackTime(1e7f);
    // Near 1e7 neighbouring floats are 1 s apart, so adding 1/64 s to a plain float track time
    // would change nothing. This step comes before the listener is added, so the list holds only
    // what the 48 frames below raise.
    state.Update(1.f / 64.f);
    state.AddListener(&recorder);
    for (int i = 0; i < 48; ++i) // 0.75 s of frames
        state.Update(1.f / 64.f);
    // The frames run from 1/64 to 49/64 s past a loop start, crossing 0.25, the loop end at 0.5,
    // and 0.75.
    EXPECT_EQ(recorder.lines, (Lines{"Loop F@0.25", "complete Loop", "Loop F@0.25"}));
}

TEST(AnimationState, AOneShotHoldsItsLastPoseUntilReplaced)
{
    auto data = LoadTracks();
    ASSERT_NE(data, nullptr);
    AnimationState state(*data);
    Skeleton skeleton(*data);
    state.SetAnimation(0, "Once", false);
    // Goes 2 s past the end. The entry stays current and its animation time stops at 1 s.
    state.Update(3.f);
    state.Apply(skeleton);
    ASSERT_NE(state.GetCurrent(0), nullptr);
    EXPECT_TRUE(state.GetCurrent(0)->IsComplete());
    EXPECT_FLOAT_EQ(state.GetCurrent(0)->AnimationTime(), 1.f);
    EXPECT_NEAR(skeleton.FindBone("arm")->RotationDegrees(), 90.f, EPS);

    // No mix time was set, so the new pose takes over completely, even without an Update in
    // between.
    state.SetAnimation(0, "Hold", true);
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.FindBone("arm")->RotationDegrees(), 45.f, EPS);
}

TEST(AnimationState, FadingToEmptyBlendsBackToTheSetupPoseAndRaisesNoEvents)
{
    auto data = LoadTracks();
    ASSERT_NE(data, nullptr);
    AnimationState state(*data);
    Skeleton skeleton(*data);
    Recorder recorder;
    state.AddListener(&recorder);
    TrackEntry* entry = state.SetAnimation(1, "Once", false);
    // Starts behind the key at 0, so only the end key could still raise an event, and the fade is
    // what has to silence it.
    entry->SetTrackTime(0.75f);
    state.Update(0.125f);

    state.SetEmptyAnimation(1, 0.5f);
    EXPECT_EQ(state.GetCurrent(1), nullptr) << "the track counts as empty as soon as the fade starts";
    state.Update(0.25f); // crosses the end key at 1 s while fading: no event, no completion
    // The track time is now 1.125 s, so the one-shot holds its last angle of 90. Half of the 0.5 s
    // fade has passed, which gives 45.
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.FindBone("arm")->RotationDegrees(), 45.f, EPS) << "half way from 90 to the set-up 0";
    EXPECT_EQ(recorder.lines, Lines{"start Once"});

    state.Update(0.25f);
    // The skeleton still holds 45 from the previous Apply. Reading 0 next shows that Apply takes a
    // bone back to the set-up pose once nothing poses it any more.
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.FindBone("arm")->RotationDegrees(), 0.f, EPS);
    EXPECT_EQ(recorder.lines, (Lines{"start Once", "end Once"}));

    // With no fade time the entry ends at once.
    state.SetAnimation(1, "Hold", true);
    state.SetEmptyAnimation(1, 0.f);
    // The end is announced by the call itself, with no Update in between.
    EXPECT_EQ(recorder.lines.back(), "end Hold");
}

TEST(AnimationState, ACrossFadeBlendsSharedBonesAndFadesTheOthersInAndOut)
{
    auto data = LoadTracks();
    ASSERT_NE(data, nullptr);
    AnimationState state(*data);
    Skeleton skeleton(*data);
    Recorder recorder;
    state.AddListener(&recorder);
    state.SetAnimation(0, "Hold", true);
    state.Update(0.125f);
    // Set only after Hold has started, so the change from Hold to Reach is the first one to fade.
    state.SetDefaultMixSeconds(0.5f);
    state.SetAnimation(0, "Reach", true);

    // Half of the 0.5 s mix. A bone keyed on one side only blends with the set-up angle 0: the leg
    // goes from 30 to 15 and the head from 0 to 30.
    state.Update(0.25f);
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.FindBone("arm")->RotationDegrees(), 67.5f, EPS) << "both key the arm: 45 to 90";
    EXPECT_NEAR(skeleton.FindBone("leg")->RotationDegrees(), 15.f, EPS) << "only the old one keys the leg";
    EXPECT_NEAR(skeleton.FindBone("head")->RotationDegrees(), 30.f, EPS) << "only the new one keys the head";
    EXPECT_EQ(recorder.lines, (Lines{"start Hold", "start Reach"}));

    // Completes the mix. The replaced entry is announced as ended only now, not when it was
    // replaced.
    state.Update(0.25f);
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.FindBone("arm")->RotationDegrees(), 90.f, EPS);
    EXPECT_NEAR(skeleton.FindBone("leg")->RotationDegrees(), 0.f, EPS);
    EXPECT_NEAR(skeleton.FindBone("head")->RotationDegrees(), 60.f, EPS);
    EXPECT_EQ(recorder.lines, (Lines{"start Hold", "start Reach", "end Hold"}));

    // The entry fading in raises its events as usual; the one fading out stays silent.
    state.SetAnimation(0, "Loop", true);
    state.Update(0.25f);
    EXPECT_EQ(recorder.lines, (Lines{"start Hold", "start Reach", "end Hold", "start Loop", "Loop F@0.25"}));
    // Reach is still half way through its own fade here. It is not carried into a second mix: "end
    // Reach" comes before "start Hold" in the list below.
    state.SetAnimation(0, "Hold", true);
    state.Update(0.5f); // the fading Loop passes its F key at 0.75 s
    EXPECT_EQ(recorder.lines, (Lines{"start Hold", "start Reach", "end Hold", "start Loop", "Loop F@0.25",
                                     "end Reach", "start Hold", "end Loop", "complete Hold"}));
}

TEST(AnimationState, TrackOneOverlaysOnlyTheBonesItsAnimationKeys)
{
    auto data = LoadSoldier();
    ASSERT_NE(data, nullptr);
    const Animation& run = *data->FindAnimation("Run");
    const Animation& attack = *data->FindAnimation("Attack");
    // "arm" also selects the bone "upperarm", as the checks below rely on. The legs and the hip
    // stay out of the copy, so track 1 leaves them to the run.
    auto armsOnly =
        attack.CopyWithBonesNamed("AttackWithOnlyArms", std::vector<std::string_view>{"arm", "hand"});
    AnimationState state(*data);
    state.SetAnimation(0, run, true);
    state.SetAnimation(1, *armsOnly, false);
    state.Update(0.25f);

    Skeleton layered(*data);
    state.Apply(layered);
    // Each reference pose gets its own skeleton, so neither holds traces of the other animation.
    // Both are taken at 0.25 s, the time the state has reached.
    Skeleton runOnly(*data);
    run.Apply(runOnly, 0.25f, true, 1.f);
    Skeleton attackOnly(*data);
    attack.Apply(attackOnly, 0.25f, false, 1.f);

    EXPECT_FLOAT_EQ(layered.FindBone("leg")->RotationDegrees(), runOnly.FindBone("leg")->RotationDegrees());
    EXPECT_FLOAT_EQ(layered.FindBone("hip")->Y(), runOnly.FindBone("hip")->Y());
    EXPECT_FLOAT_EQ(layered.FindBone("upperarm")->RotationDegrees(),
                    attackOnly.FindBone("upperarm")->RotationDegrees());
    EXPECT_FLOAT_EQ(layered.FindBone("hand")->ScaleX(), attackOnly.FindBone("hand")->ScaleX());
    // Makes sure the two animations really differ at this moment. If they had the same angle, the
    // overlay check above would pass without an overlay.
    EXPECT_NE(layered.FindBone("upperarm")->RotationDegrees(),
              runOnly.FindBone("upperarm")->RotationDegrees());

    // Once track 1 is cleared the arm follows the run again.
    state.ClearTrack(1);
    // There is no Update before this, so the run is still at 0.25 s and can be compared with the
    // same reference pose.
    state.Apply(layered);
    EXPECT_FLOAT_EQ(layered.FindBone("upperarm")->RotationDegrees(),
                    runOnly.FindBone("upperarm")->RotationDegrees());
    EXPECT_FLOAT_EQ(layered.FindBone("hand")->ScaleX(), 1.f);
}

TEST(AnimationState, ReplacingOrClearingEndsTheEntryAndDropsItsQueue)
{
    auto data = LoadTracks();
    ASSERT_NE(data, nullptr);
    AnimationState state(*data);
    Recorder recorder;
    state.AddListener(&recorder);
    state.SetAnimation(0, "Loop", true);
    state.AddAnimation(0, "Once", false, 0.f);
    state.SetAnimation(0, "Hold", true);
    // The queued Once is announced as ended although it never started, so a listener must not
    // expect a start for every end. The queue goes first, then the playing entry, and only then
    // does the new one start.
    EXPECT_EQ(recorder.lines, (Lines{"start Loop", "end Once", "end Loop", "start Hold"}));
    EXPECT_EQ(state.GetCurrent(0)->GetNext(), nullptr);

    state.SetAnimation(1, "Reach", true);
    state.AddAnimation(1, "Once", false, 0.f);
    // Works through track 0, then track 1, and on track 1 the queued entry again ends before the
    // playing one.
    state.ClearTracks();
    EXPECT_EQ(state.GetCurrent(0), nullptr);
    EXPECT_EQ(state.GetCurrent(1), nullptr);
    EXPECT_EQ(recorder.lines, (Lines{"start Loop", "end Once", "end Loop", "start Hold", "start Reach",
                                     "end Hold", "end Once", "end Reach"}));
    state.Update(1.f);
    EXPECT_EQ(recorder.lines.size(), 8u) << "nothing plays after the tracks are cleared";
}

TEST(AnimationState, AListenerMayReplaceTheAnimationFromInsideAnEvent)
{
    auto data = LoadTracks();
    ASSERT_NE(data, nullptr);
    AnimationState state(*data);
    struct Interrupter : Recorder
    {
        AnimationState* state = nullptr;
        void OnEvent(const TrackEntry& entry, const Event& event) override
        {
            Recorder::OnEvent(entry, event);
            // Without this test of the name, Loop's own F event would restart Loop each time.
            if (entry.GetAnimation().Name() == "Once")
                state->SetAnimation(0, "Loop", true);
        }
    } listener;
    listener.state = &state;
    state.AddListener(&listener);
    state.SetAnimation(0, "Once", false);
    state.Update(1.25f); // would cross E@0, E@1 and the end; the first event replaces the entry
    // The rest of the 1.25 s is not handed to the new entry: with it, Loop would have raised F
    // already. E@1 and the completion of the replaced entry are dropped.
    EXPECT_EQ(listener.lines, (Lines{"start Once", "Once E@0", "end Once", "start Loop"}));
    state.Update(0.25f);
    EXPECT_EQ(listener.lines.back(), "Loop F@0.25");
}

TEST(AnimationState, AListenerRemovingItselfMidDeliveryDoesNotSilenceTheNextOne)
{
    auto data = LoadTracks();
    ASSERT_NE(data, nullptr);
    AnimationState state(*data);
    struct Leaver : AnimationListener
    {
        AnimationState* state = nullptr;
        int heard = 0;
        void OnEvent(const TrackEntry&, const Event&) override
        {
            ++heard;
            // Changes the listener list while the state is delivering from it. The leaver stands
            // before the recorder, so a delivery that simply moved on to the next index would skip
            // the recorder for this event.
            state->RemoveListener(this);
        }
    } leaver;
    leaver.state = &state;
    Recorder after;
    state.AddListener(&leaver);
    state.AddListener(&after);
    state.SetAnimation(0, "Loop", true);
    state.Update(0.75f); // F at 0.25 and at 0.75
    // F is crossed twice in this one update, so the removal must take effect within the update and
    // not just after it.
    EXPECT_EQ(leaver.heard, 1);
    EXPECT_EQ(after.lines, (Lines{"start Loop", "Loop F@0.25", "complete Loop", "Loop F@0.25"}));
}

TEST(AnimationState, NotificationsOfOneUpdateArriveInTimeOrderAcrossTracks)
{
    auto data = LoadTracks();
    ASSERT_NE(data, nullptr);
    AnimationState state(*data);
    Recorder recorder;
    state.SetAnimation(0, "Once", false)->SetTrackTime(0.5f); // its end key comes 0.5 s into the update
    state.SetAnimation(1, "Loop", true);                      // F at 0.25 and 0.75, loop end at 0.5
    recorder.shouldPrefixTrack = true;
    state.AddListener(&recorder);
    // The order follows the moment inside the update, not the track: F at 0.25, both tracks at
    // 0.5, then F at 0.75. At the shared moment track 0 comes first.
    state.Update(0.75f);
    EXPECT_EQ(recorder.lines,
              (Lines{"1:Loop F@0.25", "0:Once E@1", "0:complete Once", "1:complete Loop", "1:Loop F@0.25"}));
}

TEST(AnimationState, UnknownAnimationNamesPlayNothing)
{
    auto data = LoadTracks();
    ASSERT_NE(data, nullptr);
    AnimationState state(*data);
    // The unknown name is intended here, so the log is muted for these two calls and turned on
    // again right after.
    SetLogQuiet(true);
    EXPECT_EQ(state.SetAnimation(0, "Cheering", true), nullptr);
    EXPECT_EQ(state.AddAnimation(0, "Cheering", true, 0.f), nullptr);
    SetLogQuiet(false);
    EXPECT_EQ(state.GetCurrent(0), nullptr);
}

TEST(AnimationState, UpdateApplyAndWorldTransformsAllocateNothingOnceWarm)
{
    auto data = LoadSoldier();
    ASSERT_NE(data, nullptr);
    const Animation& run = *data->FindAnimation("Run");
    const Animation& attack = *data->FindAnimation("Attack");
    const Animation& stand = *data->FindAnimation("Stand");
    auto arms = run.CopyWithBonesNamed("RunWithOnlyArms", std::vector<std::string_view>{"arm"});
    AnimationState state(*data);
    Skeleton skeleton(*data);
    // A plain counter instead of Recorder, whose strings would allocate inside the measured
    // frames.
    struct Counter : AnimationListener
    {
        int events = 0;
        void OnEvent(const TrackEntry&, const Event&) override { ++events; }
    } counter;
    state.AddListener(&counter);
    // Looked up by name once, so the frames can use the index.
    const int hand = data->FindBoneIndex("hand");

    // A busy unit: runs, attacks with a queued return to the run, guards with the arm-only run
    // on track 1 and fades it out, and has a bone aimed by hand every frame.
    auto frame = [&](int i)
    {
        if (i % 40 == 0)
        {
            state.SetAnimation(0, attack, false);
            state.AddAnimation(0, run, true, 0.f);
        }
        if (i % 40 == 25)
            state.SetAnimation(1, *arms, true)->SetTrackTime(0.3f);
        // Comes ten frames after the guard began. The fade of 0.2 s lasts 12 frames and so runs on
        // into the next round, overlapping the new attack on track 0.
        if (i % 40 == 35)
            state.SetEmptyAnimation(1, 0.2f);
        if (i % 120 == 90)
            state.SetAnimation(0, stand, true);
        state.Update(1.f / 60.f);
        state.Apply(skeleton);
        // Set after Apply, so the animated pose does not replace it, and before the world
        // transforms, so they take it in.
        skeleton.GetBone(hand).SetRotationDegrees(static_cast<float>(i % 30));
        skeleton.UpdateWorldTransform();
    };
    // The pattern of calls repeats every 120 frames, so the warm-up goes through it twice and the
    // measured 600 frames five times. A kind of call seen first while counting could still
    // allocate.
    for (int i = 0; i < 240; ++i)
        frame(i);
    const int eventsBefore = counter.events;

    alloc_counter::Start();
    for (int i = 240; i < 840; ++i)
        frame(i);
    EXPECT_EQ(alloc_counter::Stop(), 0u);
    EXPECT_GT(counter.events, eventsBefore) << "the loop really played animations with events";
}

TEST(AnimationState, AMissingAnimationIsReportedOnceByNameAndPlaysNothing)
{
    auto data = LoadTracks();
    ASSERT_NE(data, nullptr);
    AnimationState state(*data);
    LogCapture log;
    // Six requests in all, through both calls and on two tracks, must share a single warning.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(state.SetAnimation(0, "NoSuchSwing", false), nullptr);
        EXPECT_EQ(state.AddAnimation(1, "NoSuchSwing", false, 0.f), nullptr);
    }
    // Counts only the lines with the name in quotes, so other log output does not affect the
    // result.
    const auto warnings = std::count_if(log.Lines().begin(), log.Lines().end(),
                                        [](const std::string& line)
                                        { return line.find("\"NoSuchSwing\"") != std::string::npos; });
    EXPECT_EQ(warnings, 1) << "a unit asking every swing must not fill the log";
    EXPECT_EQ(state.GetCurrent(0), nullptr);
}
