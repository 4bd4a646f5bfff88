/*
 * Keeps an SDL output queue topped up with sound rendered by the mixer, and lets the mixer's clock
 * run on when there is no device. Open stores the mixer and tries to start a device; Pump then
 * takes the queue path or the silent path depending on whether deviceId is 0. Close returns to the
 * silent path, because the mixer pointer stays set.
 */
#include "platform/sdl/AudioDevice.h"

#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cmath>

namespace engine
{
namespace
{
constexpr int RATE = AudioMixer::OutputSampleRate();
constexpr int FRAME_BYTES = 2 * static_cast<int>(sizeof(float));
} // namespace

AudioDevice::~AudioDevice()
{
    Close();
}

bool AudioDevice::Open(AudioMixer& m)
{
    // Stored before anything can fail, so that Pump still moves the voices on after a failed Open.
    mixer = &m;
    if (deviceId != 0)
        return true;
    // Room for a full queue after a long stall, so Pump never allocates.
    buffer.assign(static_cast<std::size_t>(2 * RATE * TARGET_QUEUED_SECONDS) + 2 * AudioMixer::BLOCK_FRAMES,
                  0.f);
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        {
            Log(fmt::format("Audio: no sound ({}); the game runs silent", SDL_GetError()));
            return false;
        }
        // Remembered so that Close shuts the subsystem down only if this object started it.
        hasInitialisedAudio = true;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = RATE;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = nullptr; // queued from the main thread
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants behind the queue.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (id == 0)
    {
        Log(fmt::format("Audio: no output device ({}); the game runs silent", SDL_GetError()));
        if (hasInitialisedAudio)
        {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            hasInitialisedAudio = false;
        }
        return false;
    }
    deviceId = id;
    Log(fmt::format("Audio: playing on \"{}\" at {} Hz", SDL_GetCurrentAudioDriver(), RATE));
    // SDL opens a device paused; without this call the queue would never drain.
    SDL_PauseAudioDevice(deviceId, 0);
    return true;
}

void AudioDevice::Pump(float realSeconds)
{
    if (mixer == nullptr)
        return;
    if (deviceId == 0)
    {
        // Written as a negated comparison so that NaN is turned away too.
        if (!(realSeconds > 0.f) || !std::isfinite(realSeconds))
            return;
        // The fraction is carried over: 0.016 s is 705.6 frames, so 705 are advanced and 0.6 is
        // added to the next call.
        silentFramesOwed += static_cast<double>(realSeconds) * RATE;
        const int frames = static_cast<int>(silentFramesOwed);
        silentFramesOwed -= frames;
        mixer->Advance(frames);
        return;
    }
    const int queuedFrames = static_cast<int>(SDL_GetQueuedAudioSize(deviceId) / FRAME_BYTES);
    if (queuedFrames >= static_cast<int>(MIN_QUEUED_SECONDS * RATE))
        return;
    const int maxFrames = static_cast<int>(buffer.size() / 2);
    // With 2000 frames queued, below the minimum of about 2646, this renders about 1969 to reach
    // 3969.
    int frames = static_cast<int>(TARGET_QUEUED_SECONDS * RATE) - queuedFrames;
    frames = frames > maxFrames ? maxFrames : frames;
    mixer->Render(buffer.data(), frames);
    if (SDL_QueueAudio(deviceId, buffer.data(), static_cast<Uint32>(frames * FRAME_BYTES)) != 0)
        LogWarning(fmt::format("Audio: could not queue sound: {}", SDL_GetError()));
}

void AudioDevice::SetPaused(bool isPaused)
{
    if (deviceId != 0)
        SDL_PauseAudioDevice(deviceId, isPaused ? 1 : 0);
}

void AudioDevice::Close()
{
    if (deviceId != 0)
    {
        // The device goes before the subsystem it belongs to. Zeroing the id makes a second Close
        // harmless, such as the destructor's.
        SDL_CloseAudioDevice(deviceId);
        deviceId = 0;
    }
    if (hasInitialisedAudio)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        hasInitialisedAudio = false;
    }
}

} // namespace engine
