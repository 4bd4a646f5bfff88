/*
 * Makes finished clips from samples already in memory, one factory for each sample format. Both
 * check the shape of the data, take over the vector and mark every frame as ready, so the clip
 * counts as whole at once.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/Log.h"

namespace engine
{

AudioClip AudioClip::FromInt16(std::string_view name, int sampleRate, int channels,
                               std::vector<std::int16_t> samples)
{
    TORVANE_ASSERT(channels == 1 || channels == 2, "an audio clip has one or two channels");
    TORVANE_ASSERT(sampleRate > 0, "an audio clip needs a positive sample rate");
    // Relies on the channel check above, since it divides by that number. An empty vector passes
    // and gives a clip of 0 frames.
    TORVANE_ASSERT(samples.size() % static_cast<std::size_t>(channels) == 0,
                   "samples must fill whole frames");
    AudioClip clip;
    clip.name = name;
    clip.sampleRate = sampleRate;
    clip.channels = channels;
    clip.format = SampleFormat::INT16;
    // Counted before the vector is moved away below. 88200 stereo samples make 44100 frames.
    clip.frameCount = static_cast<std::int64_t>(samples.size()) / channels;
    clip.readyFrames = clip.frameCount;
    clip.int16Samples = std::move(samples);
    return clip;
}

AudioClip AudioClip::FromFloat(std::string_view name, int sampleRate, int channels,
                               std::vector<float> samples)
{
    TORVANE_ASSERT(channels == 1 || channels == 2, "an audio clip has one or two channels");
    TORVANE_ASSERT(sampleRate > 0, "an audio clip needs a positive sample rate");
    TORVANE_ASSERT(samples.size() % static_cast<std::size_t>(channels) == 0,
                   "samples must fill whole frames");
    AudioClip clip;
    clip.name = name;
    clip.sampleRate = sampleRate;
    clip.channels = channels;
    clip.format = SampleFormat::FLOAT32;
    clip.frameCount = static_cast<std::int64_t>(samples.size()) / channels;
    clip.readyFrames = clip.frameCount;
    // Values are stored as given, without clamping to [-1, 1].
    clip.floatSamples = std::move(samples);
    return clip;
}

} // namespace engine
