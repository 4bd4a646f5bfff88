#pragma once

#include <cstdint>
#include <vector>

namespace engine
{

class AudioMixer;

/// The sound output: an SDL audio device at 44.1 kHz stereo float, fed from the main thread once
/// per frame with queued samples (no audio callback thread, so the mixer needs no locks). It keeps
/// between MIN_QUEUED_SECONDS and TARGET_QUEUED_SECONDS of sound queued. Without a device (no sound
/// card, a server, a failed start) the game runs silent: the mixer's voices still move on in real
/// time, so sounds end as they would have, and one log line says why.
class AudioDevice
{
public:
    /// Below this much queued sound, the next Pump tops the queue up.
    static constexpr float MIN_QUEUED_SECONDS = 0.06f;
    /// The queue is filled up to this much sound.
    static constexpr float TARGET_QUEUED_SECONDS = 0.09f;

    AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    ~AudioDevice();

    /// Opens the default output device and starts it, fed by `mixer` (not owned; must outlive the
    /// device). Returns false, logs one line and runs silent when there is no usable device.
    /// Calling it again while open does nothing and returns true.
    bool Open(AudioMixer& mixer);
    /// Once per frame on the main thread: tops up the device queue from the mixer, or, running
    /// silent, moves the mixer's voices on by `realSeconds`. Does nothing before Open.
    void Pump(float realSeconds);
    /// Holds the output while the app is in the background (true) and resumes it (false).
    void SetPaused(bool isPaused);
    /// Stops and closes the device; the mixer is left as it is.
    void Close();

    /// True when a real device is playing (false when running silent).
    bool IsOpen() const { return deviceId != 0; }

private:
    AudioMixer* mixer = nullptr;
    std::uint32_t deviceId = 0;       // SDL_AudioDeviceID, 0 when none
    std::vector<float> buffer;        // interleaved stereo, sized once at Open
    double silentFramesOwed = 0.0;    // fraction of a frame carried between silent pumps
    bool hasInitialisedAudio = false; // we started SDL's audio subsystem and must quit it
};

} // namespace engine
