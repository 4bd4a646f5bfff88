/*
 * Checks that clips survive encoding and parsing as WAVE, that unknown chunks are stepped over,
 * and that malformed input gives no clip but an error stating the cause. Good images come from
 * WavFile::Encode; faulty ones are fixture files, short hand-written byte lists or encoded images
 * with a few bytes patched. The patches and the inserted chunk depend on the encoder's plain
 * layout, with "fmt " at byte 12 and "data" at byte 36.
 */
#include "platform/audio/WavFile.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace engine;

namespace
{
std::filesystem::path Fixture(const char* name)
{
    return std::filesystem::path(TORVANE_FIXTURES_DIR) / "wav" / name;
}

/// A small WAVE image with one extra chunk between "fmt " and "data", for chunk-walking tests.
std::vector<std::uint8_t> WithOddListChunk(const AudioClip& clip)
{
    std::vector<std::uint8_t> bytes = WavFile::Encode(clip);
    // The declared length of 3 leaves out the pad byte that RIFF puts after an odd chunk. A reader
    // must therefore step 8 + 3 + 1 = 12 bytes; stepping 11 would miss the start of "data".
    const std::vector<std::uint8_t> list = {'L', 'I', 'S', 'T', 3,   0,
                                            0,   0,   'a', 'b', 'c', 0}; // 3 bytes + pad
    // Byte 36 is the end of "fmt ": 12 bytes of RIFF header, 8 of chunk header and 16 of fields.
    bytes.insert(bytes.begin() + 36, list.begin(), list.end());
    return bytes;
}
} // namespace

TEST(WavFile, SixteenBitClipsSurviveAWriteAndReadByteForByte)
{
    struct Case
    {
        int channels;
        int sampleRate;
        // Interleaved, so the count must be a multiple of the channels: six samples are three
        // stereo frames.
        std::vector<std::int16_t> samples;
    };
    const Case cases[] = {
        {1, 44100, {0, 1, -1, 32767, -32768, 1234}},
        {2, 22050, {100, -100, 32767, -32768, 0, 7}},
    };
    const test_support::ScratchFolder dir("wav-roundtrip");
    for (const Case& c : cases)
    {
        const AudioClip clip = AudioClip::FromInt16("tone", c.sampleRate, c.channels, c.samples);
        const auto path = dir / "tone.wav";
        std::string error;
        ASSERT_TRUE(WavFile::Write(path, clip, error)) << error;
        const auto back = WavFile::Read(path, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->Name(), "tone");
        EXPECT_EQ(back->Channels(), c.channels);
        EXPECT_EQ(back->SampleRate(), c.sampleRate);
        EXPECT_EQ(back->Int16Samples(), c.samples);
        // Encoding the clip again also compares the header bytes, which the checks above do not
        // cover.
        EXPECT_EQ(WavFile::Encode(*back), WavFile::Encode(clip));
    }
}

TEST(WavFile, FloatClipsAreWrittenAsClampedSixteenBit)
{
    const AudioClip clip = AudioClip::FromFloat("f", 44100, 1, {0.f, 0.5f, -0.5f, 1.5f, -2.f});
    std::string error;
    const auto back = WavFile::Parse(WavFile::Encode(clip), "f.wav", "f", error);
    ASSERT_TRUE(back) << error;
    // The expected values fit a scale of 32767: 0.5 gives 16383.5, rounded away from zero to
    // 16384. 1.5 and -2 are clamped to 1 and -1 first, so the lowest result is -32767, not -32768.
    const std::vector<std::int16_t> expected = {0, 16384, -16384, 32767, -32767};
    EXPECT_EQ(back->Int16Samples(), expected);
}

TEST(WavFile, UnknownChunksWithOddLengthsAreSkipped)
{
    const AudioClip clip = AudioClip::FromInt16("x", 44100, 1, {5, -5, 9});
    std::string error;
    const auto back = WavFile::Parse(WithOddListChunk(clip), "x.wav", "x", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Int16Samples(), clip.Int16Samples());
}

TEST(WavFile, MalformedFilesGiveAnErrorNamingTheFileAndTheFault)
{
    struct Case
    {
        const char* file;
        const char* expectedText;
    };
    const Case cases[] = {
        {"truncated_header.wav", "\"fmt \" chunk at byte 12 declares 16 bytes but only 10 remain"},
        {"wrong_format_tag.wav", "unsupported format tag 2"},
        {"data_longer_than_file.wav", "\"data\" chunk at byte 36 declares 1000 bytes but only 8 remain"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(WavFile::Read(Fixture(c.file), error)) << c.file;
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        EXPECT_NE(error.find(c.expectedText), std::string::npos) << error;
    }
}

TEST(WavFile, UnsupportedShapesInMemoryAreRejectedWithTheReason)
{
    // Patches the low bytes of the little-endian fields for format tag, channels, block align and
    // bits. The high bytes stay zero from the encoded mono clip, so each value must fit in one
    // byte. Block align is kept in step (6 channels of 16 bits give 12), leaving the shape itself
    // as the reason for refusal.
    auto image = [](std::uint16_t tag, std::uint16_t channels, std::uint16_t bits)
    {
        std::vector<std::uint8_t> b = WavFile::Encode(AudioClip::FromInt16("s", 44100, 1, {0, 0}));
        b[20] = static_cast<std::uint8_t>(tag);
        b[22] = static_cast<std::uint8_t>(channels);
        b[32] = static_cast<std::uint8_t>(channels * bits / 8);
        b[34] = static_cast<std::uint8_t>(bits);
        return b;
    };
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        const char* expectedText;
    };
    const Case cases[] = {
        {{'R', 'I', 'F', 'F'}, "truncated RIFF header"},
        {{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF file"},
        {image(1, 1, 8), "unsupported 8 bits per sample"},
        {image(1, 6, 16), "unsupported channel count 6"},
        {{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "no \"fmt \" chunk"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(WavFile::Parse(c.bytes, "mem.wav", "mem", error));
        EXPECT_NE(error.find(c.expectedText), std::string::npos) << error;
    }
}

TEST(WavFile, AMissingFileIsReportedByName)
{
    std::string error;
    EXPECT_FALSE(WavFile::Read("/nonexistent/dir/Nothing.wav", error));
    EXPECT_NE(error.find("/nonexistent/dir/Nothing.wav"), std::string::npos);
}
