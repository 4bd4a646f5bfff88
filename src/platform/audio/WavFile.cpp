// WAVE layout: "RIFF" <u32 size> "WAVE", then chunks of <4-char id> <u32 size> <bytes>, each padded
// to an even length. We need "fmt " (format tag, channels, rate, bits) before "data" (the frames).
// Everything is little-endian.

#include "platform/audio/WavFile.h"

#include "platform/core/FileContents.h"

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine
{
namespace
{
constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_FLOAT = 3;
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

std::uint16_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

/// A chunk id for messages: printable characters as they are, others as '?'.
std::string ChunkName(const std::uint8_t* p)
{
    std::string s(4, '?');
    for (int i = 0; i < 4; ++i)
        if (p[i] >= 32 && p[i] < 127)
            s[i] = static_cast<char>(p[i]);
    return s;
}

struct Format
{
    std::uint16_t tag = 0;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
};
} // namespace

std::optional<AudioClip> WavFile::Read(const std::filesystem::path& path, std::string& error,
                                       std::string_view clipName)
{
    std::string contents;
    if (!ReadFileContents(path.string(), MAX_FILE_BYTES, path.string(), "sound file", contents, error))
        return std::nullopt;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(contents.data()),
                                              contents.size());
    const std::string stem = path.stem().string();
    return Parse(bytes, path.string(), clipName.empty() ? std::string_view(stem) : clipName, error);
}

std::optional<AudioClip> WavFile::Parse(std::span<const std::uint8_t> bytes, std::string_view fileLabel,
                                        std::string_view clipName, std::string& error)
{
    auto fail = [&](std::string what)
    {
        error = fmt::format("{}: {}", fileLabel, what);
        return std::nullopt;
    };
    const std::size_t size = bytes.size();
    if (size < 12)
        return fail(fmt::format("truncated RIFF header: the file is {} bytes, expected at least 12", size));
    if (std::memcmp(bytes.data(), "RIFF", 4) != 0)
        return fail(
            fmt::format("not a RIFF file: bytes 0-3 are \"{}\", expected \"RIFF\"", ChunkName(bytes.data())));
    if (std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail(fmt::format("not a WAVE file: bytes 8-11 are \"{}\", expected \"WAVE\"",
                                ChunkName(bytes.data() + 8)));

    std::optional<Format> format;
    std::size_t pos = 12;
    while (pos < size)
    {
        if (size - pos < 8)
            return fail(
                fmt::format("truncated chunk header at byte {}: {} bytes left, expected 8", pos, size - pos));
        const std::uint8_t* head = bytes.data() + pos;
        const std::string id = ChunkName(head);
        const std::uint64_t chunkSize = ReadU32(head + 4);
        const std::size_t body = pos + 8;
        if (chunkSize > size - body)
            return fail(
                fmt::format("\"{}\" chunk at byte {} declares {} bytes but only {} remain in the file", id,
                            pos, chunkSize, size - body));
        const std::uint8_t* p = bytes.data() + body;
        if (id == "fmt ")
        {
            if (chunkSize < 16)
                return fail(fmt::format("\"fmt \" chunk at byte {} is {} bytes, expected at least 16", pos,
                                        chunkSize));
            Format f;
            f.tag = ReadU16(p);
            f.channels = ReadU16(p + 2);
            f.sampleRate = static_cast<int>(ReadU32(p + 4));
            const int blockAlign = ReadU16(p + 12);
            f.bitsPerSample = ReadU16(p + 14);
            if (f.tag == FORMAT_EXTENSIBLE && chunkSize >= 40)
                f.tag = ReadU16(p + 24); // the first two bytes of the sub-format GUID are the plain tag
            if (f.tag != FORMAT_PCM && f.tag != FORMAT_FLOAT)
                return fail(fmt::format("unsupported format tag {} in the \"fmt \" chunk at byte {}, "
                                        "expected 1 (PCM) or 3 (float)",
                                        f.tag, pos));
            if (f.channels != 1 && f.channels != 2)
                return fail(fmt::format("unsupported channel count {} at byte {}, expected 1 or 2",
                                        f.channels, body + 2));
            if (f.sampleRate <= 0 || f.sampleRate > 384000)
                return fail(fmt::format("sample rate {} at byte {} is out of range, expected 1 to 384000",
                                        f.sampleRate, body + 4));
            const int expectedBits = f.tag == FORMAT_PCM ? 16 : 32;
            if (f.bitsPerSample != expectedBits)
                return fail(
                    fmt::format("unsupported {} bits per sample at byte {}, expected {} for format tag {}",
                                f.bitsPerSample, body + 14, expectedBits, f.tag));
            if (blockAlign != f.channels * f.bitsPerSample / 8)
                return fail(fmt::format("block align {} at byte {} does not match {} channels of {} bits",
                                        blockAlign, body + 12, f.channels, f.bitsPerSample));
            format = f;
        }
        else if (id == "data")
        {
            if (!format)
                return fail(fmt::format("\"data\" chunk at byte {} comes before the \"fmt \" chunk", pos));
            const std::size_t frameBytes =
                static_cast<std::size_t>(format->channels * format->bitsPerSample / 8);
            if (chunkSize % frameBytes != 0)
                return fail(
                    fmt::format("\"data\" chunk at byte {} is {} bytes, not a whole number of {}-byte frames",
                                pos, chunkSize, frameBytes));
            const std::size_t count = chunkSize / (format->bitsPerSample / 8);
            if (format->tag == FORMAT_PCM)
            {
                std::vector<std::int16_t> samples(count);
                for (std::size_t i = 0; i < count; ++i)
                    samples[i] = static_cast<std::int16_t>(ReadU16(p + 2 * i));
                return AudioClip::FromInt16(clipName, format->sampleRate, format->channels,
                                            std::move(samples));
            }
            std::vector<float> samples(count);
            for (std::size_t i = 0; i < count; ++i)
            {
                const std::uint32_t bits = ReadU32(p + 4 * i);
                float v;
                std::memcpy(&v, &bits, 4);
                if (!std::isfinite(v))
                    return fail(fmt::format(
                        "sample {} of the \"data\" chunk (byte {}) is not a finite number", i, body + 4 * i));
                samples[i] = v;
            }
            return AudioClip::FromFloat(clipName, format->sampleRate, format->channels, std::move(samples));
        }
        pos = body + chunkSize + (chunkSize & 1);
    }
    return fail(format ? "no \"data\" chunk" : "no \"fmt \" chunk");
}

std::vector<std::uint8_t> WavFile::Encode(const AudioClip& clip)
{
    const std::uint32_t sampleCount = static_cast<std::uint32_t>(clip.FrameCount() * clip.Channels());
    const std::uint32_t dataBytes = sampleCount * 2;
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, FORMAT_PCM);
    PutU16(out, static_cast<std::uint16_t>(clip.Channels()));
    PutU32(out, static_cast<std::uint32_t>(clip.SampleRate()));
    PutU32(out, static_cast<std::uint32_t>(clip.SampleRate() * clip.Channels() * 2));
    PutU16(out, static_cast<std::uint16_t>(clip.Channels() * 2));
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    if (clip.Format() == AudioClip::SampleFormat::INT16)
    {
        for (std::int16_t s : clip.Int16Samples())
            PutU16(out, static_cast<std::uint16_t>(s));
    }
    else
    {
        for (float s : clip.FloatSamples())
        {
            const float c = s > 1.f ? 1.f : (s < -1.f ? -1.f : s);
            PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.f))));
        }
    }
    return out;
}

bool WavFile::Write(const std::filesystem::path& path, const AudioClip& clip, std::string& error)
{
    const std::vector<std::uint8_t> bytes = Encode(clip);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
    {
        error = fmt::format("{}: cannot write the file", path.string());
        return false;
    }
    return true;
}

} // namespace engine
