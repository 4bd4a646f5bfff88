#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// A sound held in memory: interleaved frames of one (mono) or two (left, right) channels, either
/// 16-bit integers or floats in [-1, 1]. Clips are immutable once made; voices refer to them by
/// pointer and never own them. The one exception is a clip still being decoded
/// (OggVorbisFile::Decoder): its length is known from the start and its frames arrive in order;
/// ReadyFrameCount() says how many are there, and voices play no further.
class AudioClip
{
public:
    /// The rate the mixer runs at; clips of other rates are resampled while they play.
    static constexpr int SAMPLE_RATE = 44100;

    /// How the samples are stored.
    enum class SampleFormat
    {
        INT16,
        FLOAT32,
    };

    // making clips
    /// A clip of 16-bit samples. Preconditions: `channels` is 1 or 2, `sampleRate` > 0 and
    /// `samples.size()` is a multiple of `channels`.
    static AudioClip FromInt16(std::string_view name, int sampleRate, int channels,
                               std::vector<std::int16_t> samples);
    /// A clip of float samples (nominally in [-1, 1]). Same preconditions as FromInt16.
    static AudioClip FromFloat(std::string_view name, int sampleRate, int channels,
                               std::vector<float> samples);

    // identity and shape
    /// The clip's name (for clips read from a file, the file name without ".wav").
    const std::string& Name() const { return name; }
    /// Frames per second the samples were recorded at.
    int SampleRate() const { return sampleRate; }
    /// 1 (mono) or 2 (stereo).
    int Channels() const { return channels; }
    /// Whether the samples are held as 16-bit integers or floats.
    SampleFormat Format() const { return format; }
    /// Number of frames (one sample per channel each).
    std::int64_t FrameCount() const { return frameCount; }
    /// Frames decoded so far: FrameCount() for every clip but one still being decoded.
    std::int64_t ReadyFrameCount() const { return readyFrames; }
    /// Whether every frame is there.
    bool IsWhole() const { return readyFrames == frameCount; }
    /// Length in seconds at the clip's own rate.
    double DurationSeconds() const { return static_cast<double>(frameCount) / sampleRate; }

    // samples
    /// Sample `channel` of frame `frame` as a float in [-1, 1]. Preconditions: 0 <= frame <
    /// FrameCount(), 0 <= channel < Channels().
    float Sample(std::int64_t frame, int channel) const
    {
        const std::int64_t i = frame * channels + channel;
        return format == SampleFormat::INT16 ? static_cast<float>(int16Samples[i]) * (1.f / 32768.f)
                                             : floatSamples[i];
    }
    /// The raw 16-bit samples (empty for a float clip).
    const std::vector<std::int16_t>& Int16Samples() const { return int16Samples; }
    /// The raw float samples (empty for a 16-bit clip).
    const std::vector<float>& FloatSamples() const { return floatSamples; }

private:
    friend class OggVorbisFile; // fills a clip while it decodes
    AudioClip() = default;

    std::string name;
    int sampleRate = SAMPLE_RATE;
    int channels = 1;
    SampleFormat format = SampleFormat::INT16;
    std::int64_t frameCount = 0;
    std::int64_t readyFrames = 0;           // frames decoded; frameCount once whole
    std::vector<std::int16_t> int16Samples; // interleaved, when format is INT16
    std::vector<float> floatSamples;        // interleaved, when format is FLOAT32
};

} // namespace engine
