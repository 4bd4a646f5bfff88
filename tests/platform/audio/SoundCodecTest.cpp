// The two compressed forms of the sound set against their encoders: IMA ADPCM in WAVE (the effects)
// and Ogg Vorbis (the music). Each decoder must give back a clip of exactly the encoded length,
// shape and rate, close to what went in (lossy, so within what each codec keeps), never wrapping
// around at full scale, and keep the channels apart. Broken files are refused with what is wrong.

#include "platform/audio/OggVorbisFile.h"
#include "platform/audio/SoundFile.h"
#include "platform/audio/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace engine;

namespace
{
constexpr float PI = 3.14159265358979f;

/// A test signal: its name and its sample at frame i of n at `rate`.
struct Signal
{
    const char* name;
    std::function<float(int i, int n, int rate)> at;
    float minSnrDb;     // ADPCM: the least signal-to-error ratio accepted over the whole clip
    float minVorbisSnr; // Vorbis: the same (a perceptual codec keeps less of the waveform)
};

const Signal SIGNALS[] = {
    {"silence", [](int, int, int) { return 0.f; }, 0.f, 0.f},
    // Full scale: the loudest a clip can be. A decoder that overflows flips these to the other side.
    {"full-scale sine", [](int i, int, int rate) { return std::sin(2.f * PI * 440.f * i / rate); }, 25.f,
     15.f},
    // ADPCM follows an edge of the full range over a few frames, so the square's error is large there.
    {"full-scale square", [](int i, int, int rate) { return (i * 220 / rate) % 2 == 0 ? 1.f : -1.f; }, 4.f,
     5.f},
    // A sweep from 40 Hz to 10 kHz at half scale: every band the effects use.
    {"sweep",
     [](int i, int n, int rate)
     {
         const double t = static_cast<double>(i) / rate;
         const double seconds = static_cast<double>(n) / rate;
         const double k = std::log(10000.0 / 40.0) / seconds;
         return static_cast<float>(0.5 *
                                   std::sin(2.0 * 3.14159265358979 * 40.0 * (std::exp(k * t) - 1.0) / k));
     },
     15.f, 10.f},
};

/// `n` frames of `signal` in the left channel; the right one (when stereo) holds half of it, inverted,
/// so a decoder that swaps or mixes the channels shows.
AudioClip MakeClip(const Signal& signal, int n, int rate, int channels)
{
    std::vector<float> samples;
    for (int i = 0; i < n; ++i)
    {
        const float s = signal.at(i, n, rate);
        samples.push_back(s);
        if (channels == 2)
            samples.push_back(-0.5f * s);
    }
    return AudioClip::FromFloat(signal.name, rate, channels, std::move(samples));
}

/// Signal to error over every sample of every channel, in dB (large for an exact copy).
double SnrDb(const AudioClip& original, const AudioClip& back)
{
    double signal = 0.0;
    double error = 0.0;
    for (std::int64_t i = 0; i < original.FrameCount(); ++i)
        for (int c = 0; c < original.Channels(); ++c)
        {
            const double s = original.Sample(i, c);
            signal += s * s;
            error += (back.Sample(i, c) - s) * (back.Sample(i, c) - s);
        }
    if (error == 0.0)
        return 1000.0;
    return 10.0 * std::log10(std::max(signal, 1e-30) / error);
}

/// Checks what every decoder must give back: shape, length, closeness and no wrap-around.
void ExpectLike(const Signal& signal, const AudioClip& original, const AudioClip& back, double minSnr)
{
    ASSERT_EQ(back.Channels(), original.Channels());
    ASSERT_EQ(back.SampleRate(), original.SampleRate());
    ASSERT_EQ(back.FrameCount(), original.FrameCount());
    float peak = 0.f;
    // The loudest sample decoded on the wrong side of zero, away from the original's own crossings
    // (where an edge may lag a few frames behind): what a decoder that overflows produces.
    float worstFlip = 0.f;
    for (int c = 0; c < original.Channels(); ++c)
    {
        std::int64_t lastCrossing = -1000;
        for (std::int64_t i = 0; i < original.FrameCount(); ++i)
        {
            const float s = original.Sample(i, c);
            const float b = back.Sample(i, c);
            if (i > 0 && (s < 0.f) != (original.Sample(i - 1, c) < 0.f))
                lastCrossing = i;
            peak = std::max(peak, std::fabs(b));
            if (i - lastCrossing > 16 && std::fabs(s) > 0.5f && s * b < 0.f)
                worstFlip = std::max(worstFlip, std::fabs(b));
        }
    }
    if (std::string_view(signal.name) == "silence")
        EXPECT_LT(peak, 1e-4f) << "silence decodes to silence";
    else
        EXPECT_GE(SnrDb(original, back), minSnr);
    EXPECT_LT(worstFlip, 0.25f) << "a loud sample came back on the other side of zero: an overflow";
}
} // namespace

TEST(SoundCodec, ImaAdpcmGivesBackEverySignalCloseAndExactlyAsLong)
{
    struct Shape
    {
        int rate;
        int channels;
    };
    // Lengths around the block sizes (2041 frames a block at 44.1 kHz mono, 1017 stereo at 22.05 kHz)
    // catch a block cut one frame short or long.
    const int lengths[] = {1, 2, 2040, 2041, 2042, 9000};
    for (const Shape shape : {Shape{44100, 1}, Shape{22050, 2}})
        for (const Signal& signal : SIGNALS)
            for (int n : lengths)
            {
                SCOPED_TRACE(testing::Message() << signal.name << ", " << n << " frames, " << shape.channels
                                                << " channels at " << shape.rate << " Hz");
                const AudioClip clip = MakeClip(signal, n, shape.rate, shape.channels);
                std::string error;
                const auto back =
                    WavFile::Parse(WavFile::Encode(clip, WavFile::Encoding::IMA_ADPCM), "x.wav", "x", error);
                ASSERT_TRUE(back) << error;
                // Very short clips are mostly block headers, which are exact: only length and shape count.
                ExpectLike(signal, clip, *back, n < 100 ? 0.0 : signal.minSnrDb);
            }
}

TEST(SoundCodec, ImaAdpcmIsAQuarterOfSixteenBitPcm)
{
    const AudioClip clip = MakeClip(SIGNALS[3], 44100, 44100, 1);
    const double ratio = static_cast<double>(WavFile::Encode(clip).size()) /
                         static_cast<double>(WavFile::Encode(clip, WavFile::Encoding::IMA_ADPCM).size());
    EXPECT_GT(ratio, 3.9);
}

TEST(SoundCodec, OggVorbisGivesBackEverySignalCloseAndExactlyAsLong)
{
    struct Shape
    {
        int rate;
        int channels;
        int frames;
    };
    // The music's shape, an effect's, and lengths that end inside a Vorbis block.
    const Shape shapes[] = {{22050, 2, 22050 * 2 + 7}, {44100, 1, 44100 + 333}, {44100, 1, 100}};
    for (const Shape shape : shapes)
        for (const Signal& signal : SIGNALS)
        {
            SCOPED_TRACE(testing::Message() << signal.name << ", " << shape.frames << " frames, "
                                            << shape.channels << " channels at " << shape.rate << " Hz");
            const AudioClip clip = MakeClip(signal, shape.frames, shape.rate, shape.channels);
            std::vector<std::uint8_t> bytes;
            std::string error;
            ASSERT_TRUE(OggVorbisFile::Encode(clip, 0.3f, 7, bytes, error)) << error;
            const auto back = OggVorbisFile::Parse(bytes, "x.ogg", "x", error);
            ASSERT_TRUE(back) << error;
            EXPECT_EQ(back->Name(), "x");
            ExpectLike(signal, clip, *back, shape.frames < 1000 ? 0.0 : signal.minVorbisSnr);
        }
}

TEST(SoundCodec, OggVorbisKeepsALoopsSeamAsSmoothAsTheRestOfIt)
{
    // A sine of a whole number of cycles loops without a seam; decoded, its last frame must still lead
    // into its first as any frame leads into the next.
    const int n = 22050;
    std::vector<float> samples;
    for (int i = 0; i < n; ++i)
        samples.push_back(0.7f * std::sin(2.f * PI * 441.f * i / 22050.f));
    const AudioClip clip = AudioClip::FromFloat("loop", 22050, 1, samples);
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(OggVorbisFile::Encode(clip, 0.3f, 1, bytes, error)) << error;
    const auto back = OggVorbisFile::Parse(bytes, "loop.ogg", "loop", error);
    ASSERT_TRUE(back) << error;
    float largestStep = 0.f;
    for (std::int64_t i = 1; i < back->FrameCount(); ++i)
        largestStep = std::max(largestStep, std::fabs(back->Sample(i, 0) - back->Sample(i - 1, 0)));
    EXPECT_LE(std::fabs(back->Sample(0, 0) - back->Sample(n - 1, 0)), 1.1f * largestStep);
}

TEST(SoundCodec, BrokenOggVorbisFilesAreRefusedWithWhatIsWrong)
{
    const AudioClip clip = MakeClip(SIGNALS[3], 44100, 44100, 1);
    std::vector<std::uint8_t> good;
    std::string error;
    ASSERT_TRUE(OggVorbisFile::Encode(clip, 0.3f, 1, good, error)) << error;
    ASSERT_GT(good.size(), 4000u);

    auto truncated = good;
    truncated.resize(good.size() / 2);
    auto damaged = good;
    damaged[good.size() / 2] ^= 0x5A; // inside an audio page: its checksum no longer matches
    auto headerDamaged = good;
    headerDamaged[40] ^= 0x01; // inside the first page, the Vorbis identification header
    const std::vector<std::uint8_t> notOgg = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    std::vector<std::uint8_t> junkAfterMagic = {'O', 'g', 'g', 'S'};
    junkAfterMagic.resize(200, 0x33);
    auto lastPageCut = good;
    lastPageCut.resize(good.size() - 10);

    struct Case
    {
        const char* what;
        const std::vector<std::uint8_t>& bytes;
        const char* expectedText;
    };
    const Case cases[] = {
        {"cut in half", truncated, "is truncated"},
        {"its last page cut short", lastPageCut, "is cut short"},
        {"a byte changed in the audio", damaged, "has a damaged page at byte"},
        {"a byte changed in the header page", headerDamaged, "has a damaged page at byte 0"},
        {"a WAVE file", notOgg, "not an Ogg file"},
        {"junk after the magic", junkAfterMagic, "the page at byte 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string message;
        EXPECT_FALSE(OggVorbisFile::Parse(c.bytes, "Broken.ogg", "Broken", message));
        EXPECT_NE(message.find("Broken.ogg: "), std::string::npos) << message;
        EXPECT_NE(message.find(c.expectedText), std::string::npos) << message;
    }
}

TEST(SoundCodec, BrokenImaAdpcmFilesAreRefusedWithWhatIsWrong)
{
    const AudioClip clip = MakeClip(SIGNALS[3], 5000, 44100, 1);
    const std::vector<std::uint8_t> good = WavFile::Encode(clip, WavFile::Encoding::IMA_ADPCM);
    // Layout: RIFF header 12, "fmt " chunk 8 + 20 (block align at byte 32, frames per block at 38),
    // "fact" 8 + 4 (frames at 48), "data" header 8, then the blocks from byte 60.
    auto badStep = good;
    badStep[62] = 99; // the first block's step index
    auto longFact = good;
    longFact[48] = 0xFF;
    longFact[49] = 0xFF; // far more frames than the blocks hold
    auto badAlign = good;
    badAlign[32] = 3; // a block smaller than its header
    auto badFramesPerBlock = good;
    badFramesPerBlock[38] ^= 0x01;
    struct Case
    {
        const char* what;
        const std::vector<std::uint8_t>& bytes;
        const char* expectedText;
    };
    const Case cases[] = {
        {"a step index past the table", badStep, "starts channel 0 at step index 99, expected 0 to 88"},
        {"a frame count the data lacks", longFact, "the \"fact\" chunk declares"},
        {"a block smaller than its header", badAlign, "block align"},
        {"frames per block that do not fit", badFramesPerBlock, "frames per block"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string message;
        EXPECT_FALSE(WavFile::Parse(c.bytes, "Broken.wav", "Broken", message));
        EXPECT_NE(message.find(c.expectedText), std::string::npos) << message;
    }
}

namespace
{
class SoundFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("torvane_sound_file_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        SoundFile::SetArrivingQuery(nullptr, nullptr);
        std::filesystem::remove_all(folder);
    }
    void WriteWav(const char* fileName, int frames)
    {
        std::string error;
        ASSERT_TRUE(WavFile::Write(folder / fileName, MakeClip(SIGNALS[1], frames, 22050, 1), error))
            << error;
    }

    std::filesystem::path folder;
    bool isArriving = false;
};
} // namespace

TEST_F(SoundFileTest, WhatAFileHoldsDecidesHowItIsReadAndOggComesBeforeWav)
{
    std::string error;
    WriteWav("Tune.wav", 100);
    std::vector<std::uint8_t> ogg;
    ASSERT_TRUE(OggVorbisFile::Encode(MakeClip(SIGNALS[1], 300, 22050, 2), 0.3f, 1, ogg, error)) << error;
    std::ofstream(folder / "Tune.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
    const auto found = SoundFile::Find(folder, "Tune");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->filename(), "Tune.ogg");
    const auto clip = SoundFile::Read(*found, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Name(), "Tune");

    // The ending only finds files: a WAVE named ".ogg" is read as the WAVE it is.
    std::filesystem::rename(folder / "Tune.wav", folder / "Other.ogg");
    const auto renamed = SoundFile::Read(folder / "Other.ogg", error);
    ASSERT_TRUE(renamed) << error;
    EXPECT_EQ(renamed->FrameCount(), 100);

    std::ofstream(folder / "Text.ogg") << "just some text";
    EXPECT_FALSE(SoundFile::Read(folder / "Text.ogg", error));
    EXPECT_NE(error.find("Text.ogg: not a sound file this game reads: it starts with \"just\""),
              std::string::npos)
        << error;
    EXPECT_FALSE(SoundFile::Find(folder, "Nothing"));
    EXPECT_TRUE(SoundFile::IsSoundFileName("A_1.OGG"));
    EXPECT_FALSE(SoundFile::IsSoundFileName("A_1.mp3"));
}

TEST_F(SoundFileTest, AClipOnItsWayIsWaitedForAndReadOnceItHasCome)
{
    SoundFile::SetArrivingQuery([](void* context) { return *static_cast<bool*>(context); }, &isArriving);
    isArriving = true;
    AudioClipRequest request;
    request.Ask(folder, "Later");
    EXPECT_EQ(request.GetState(), AudioClipRequest::State::WAITING);
    EXPECT_FALSE(request.Poll()) << "nothing has come yet";
    EXPECT_EQ(request.Clip(), nullptr);

    WriteWav("Later.wav", 500); // the package lands: its files first, then the page says so
    EXPECT_FALSE(request.Poll()) << "still arriving: not read half-way";
    isArriving = false;
    EXPECT_TRUE(request.Poll());
    EXPECT_EQ(request.GetState(), AudioClipRequest::State::READY);
    ASSERT_NE(request.Clip(), nullptr);
    EXPECT_EQ(request.Clip()->FrameCount(), 500);
    EXPECT_FALSE(request.Poll()) << "settled: nothing more to do";

    // A clip that is there already is read at once, even while other files are arriving.
    isArriving = true;
    AudioClipRequest present;
    present.Ask(folder, "Later");
    EXPECT_EQ(present.GetState(), AudioClipRequest::State::READY);
}

TEST_F(SoundFileTest, AClipThatNeverComesOrCannotBeReadFailsWithTheReason)
{
    SoundFile::SetArrivingQuery([](void* context) { return *static_cast<bool*>(context); }, &isArriving);
    isArriving = true;
    AudioClipRequest never;
    never.Ask(folder, "Never");
    isArriving = false;
    EXPECT_TRUE(never.Poll());
    EXPECT_EQ(never.GetState(), AudioClipRequest::State::FAILED);
    EXPECT_NE(never.Error().find("Never: no sound file of that name"), std::string::npos) << never.Error();

    std::ofstream(folder / "Broken.wav") << "RIFF and nothing more";
    AudioClipRequest broken;
    broken.Ask(folder, "Broken");
    EXPECT_EQ(broken.GetState(), AudioClipRequest::State::FAILED);
    EXPECT_NE(broken.Error().find("Broken.wav: not a WAVE file"), std::string::npos) << broken.Error();
}

TEST_F(SoundFileTest, AVorbisClipIsReadyAfterItsFirstStretchAndFillsAStretchAPoll)
{
    // 3.5 s of stereo: ready after the first second, whole after three more polls, and then the
    // same frames as reading the file at once.
    std::string error;
    const int rate = 22050;
    const AudioClip source = MakeClip(SIGNALS[3], rate * 7 / 2, rate, 2);
    ASSERT_TRUE(OggVorbisFile::Write(folder / "Loop.ogg", source, 0.3f, 1, error)) << error;
    const auto whole = SoundFile::Read(folder / "Loop.ogg", error);
    ASSERT_TRUE(whole) << error;

    AudioClipRequest request;
    request.Ask(folder, "Loop");
    ASSERT_EQ(request.GetState(), AudioClipRequest::State::READY) << request.Error();
    const std::shared_ptr<const AudioClip> clip = request.Clip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->FrameCount(), whole->FrameCount()) << "the whole length is known from the start";
    EXPECT_EQ(clip->ReadyFrameCount(), rate);
    EXPECT_FALSE(clip->IsWhole());
    EXPECT_TRUE(request.IsBusy());

    std::vector<std::int64_t> ready;
    while (request.IsBusy() && ready.size() < 10)
    {
        EXPECT_FALSE(request.Poll()) << "only the first read settles the request";
        ready.push_back(clip->ReadyFrameCount());
    }
    EXPECT_EQ(ready, (std::vector<std::int64_t>{2 * rate, 3 * rate, clip->FrameCount()}));
    EXPECT_TRUE(clip->IsWhole());
    EXPECT_EQ(clip->Int16Samples(), whole->Int16Samples());
    EXPECT_EQ(request.Clip(), clip) << "the request keeps the clip it filled";
}
