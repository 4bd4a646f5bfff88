/*
 * Measures the time and heap allocations of starting sounds through SoundManager and of mixing
 * playing voices through AudioMixer. Both benchmarks work on process-wide state, so each resets
 * what it uses before the loop and again calls FrameLoop::Reset after it. The allocation counter
 * is opened and closed inside the iteration around the calls of interest, and the sum is averaged
 * over the iterations.
 */
#include "AllocationCounter.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/WavFile.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "ScratchFolder.h"
#include "shell/sound/SoundManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace engine;

namespace
{
/// A sounds folder with a few short clips in three sounds, made once.
std::filesystem::path BenchSoundsFolder()
{
    // Declared before the folder because the initializer below reads its path. Both are static, so
    // the clips are written on the first call and reused by later runs.
    static const test_support::ScratchFolder scratch("sound-bench");
    static const std::filesystem::path folder = []
    {
        const std::filesystem::path path = scratch.Path();
        for (const char* name :
             {"FootstepGrass_1", "FootstepGrass_2", "FootstepGrass_3", "StrikeGeneric_1", "Death_1"})
        {
            std::string error;
            // 4410 samples at 44100 Hz make a clip of a tenth of a second.
            WavFile::Write(path / (std::string(name) + ".wav"),
                           AudioClip::FromInt16(name, 44100, 1, std::vector<std::int16_t>(4410, 500)), error);
        }
        return path;
    }();
    return folder;
}

void BM_PlayRandomSound(benchmark::State& state)
{
    FrameLoop::Reset();
    SoundManager::ResetClassState();
    SoundManager::SetSoundsFolder(BenchSoundsFolder());
    SoundManager::SetScreenQuery([](void*) { return SoundManager::ScreenSpan{0.f, 20.f}; }, nullptr);
    SoundManager::Init();
    int i = 0;
    std::int64_t allocations = 0;
    for (auto _ : state)
    {
        // A battle's mix: steps on and off screen, blows that cut steps off, and a typo'd name.
        const float x = static_cast<float>(i % 40 - 20);
        // x runs from -20 (i = 0) to 19 (i = 39) and then starts again. Counting stops before the
        // mixer advances, so that call is timed but adds no allocations to the figure.
        alloc_counter::Start();
        SoundManager::PlayRandomSound("FootstepGrass", {x, -3.f, -3.f}, 1.f, true, 200,
                                      SoundManager::MIXER_GROUP::DUCK2);
        SoundManager::PlayRandomSound("StrikeGeneric", {x, -3.f, -3.f}, 0.3f, false, 128,
                                      SoundManager::MIXER_GROUP::DUCK2);
        SoundManager::PlayRandomSound("NoSuchSound", {x, -3.f, -3.f}, 1.f, false, 1,
                                      SoundManager::MIXER_GROUP::UI);
        allocations += alloc_counter::Stop();
        if (++i % 64 == 0)
            AudioMixer::Main().Advance(4410); // voices finish now and then, as in play
    }
    state.SetItemsProcessed(state.iterations() * 3);
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    SoundManager::SetScreenQuery(nullptr, nullptr);
    FrameLoop::Reset();
    SoundManager::ResetClassState();
}
BENCHMARK(BM_PlayRandomSound);

void BM_MixerRenderTwentyVoices(benchmark::State& state)
{
    FrameLoop::Reset();
    AudioMixer::Main().Reset();
    std::vector<float> samples(44100);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i % 100) < 50 ? 0.3f : -0.3f;
    // The same 44100 samples last one second here and two seconds at 22050 Hz. At least one clip
    // therefore differs from the mixer's output rate. The sources get pointers to these locals,
    // which stay alive until after the final reset.
    const AudioClip full = AudioClip::FromFloat("full", 44100, 1, samples);
    const AudioClip half = AudioClip::FromFloat("half", 22050, 1, samples);
    for (int i = 0; i < 20; ++i)
    {
        GameObject* object = GameObject::Create("voice");
        object->GetTransform().SetPosition({static_cast<float>(i - 10), 0.f, 0.f});
        AudioSource* source = object->AddComponent<AudioSource>();
        source->SetClip(i % 2 ? &full : &half);
        // Without looping the voices would run out after a second or two of audio and the loop
        // would time silence.
        source->SetLooping(true);
        // Twenty voices over channels 0 to 5 put four on each of the first two and three on each
        // of the others.
        source->SetOutputGroup(&AudioMixer::Main().Group(static_cast<AudioMixer::Channel>(i % 6)));
        source->Play();
    }
    std::vector<float> out(2 * 1024);
    std::int64_t allocations = 0;
    for (auto _ : state)
    {
        alloc_counter::Start();
        AudioMixer::Main().Render(out.data(), 1024);
        allocations += alloc_counter::Stop();
        benchmark::DoNotOptimize(out.data());
    }
    // An item is one output frame, which takes two floats in the buffer, so the rate does not
    // count voices.
    state.SetItemsProcessed(state.iterations() * 1024);
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    FrameLoop::Reset();
}
BENCHMARK(BM_MixerRenderTwentyVoices);
} // namespace
