// WAVE layout: "RIFF" <u32 size> "WAVE", then chunks of <4-char id> <u32 size> <bytes>, each padded
// to an even length. We need "fmt " (format tag, channels, rate, bits) before "data" (the frames).
// Everything is little-endian.
//
// IMA ADPCM (tag 0x11): the data is a run of blocks of `blockAlign` bytes (the last one may be
// shorter). A block starts with a 4-byte header per channel: the block's first sample as an int16 and
// the step index (0 to 88) the decoder starts from. Then come the 4-bit codes, low nibble first: mono
// byte after byte; stereo in groups of 4 bytes (8 codes) of the left channel, then 4 of the right.
// Each code moves the prediction by a fraction of the current step (bit 3 is the sign, bits 2..0 add
// step, step/2 and step/4 on top of step/8) and the step index by the INDEX_STEPS table, so the step
// follows the signal's loudness. The "fmt " extension names the frames per block; the "fact" chunk the
// clip's exact frame count.

#include "platform/audio/WavFile.h"

#include "platform/core/FileContents.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace engine
{
namespace
{
constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_FLOAT = 3;
constexpr std::uint16_t FORMAT_IMA_ADPCM = 0x11;
// Marks a "fmt " chunk whose real tag sits in its sub-format field. Parse swaps that tag in when
// the chunk is long enough; otherwise this value is refused as unsupported.
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

// Each step is roughly a tenth larger than the one before. The table is indexed without a check,
// so a step index must be 0 to 88 before it gets here.
constexpr int STEP_SIZES[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole 4-bit code. The second half repeats the first because the sign bit has no
// say in the step: small moves (0 to 3) lower the index by one, large ones (4 to 7) raise it by 2
// to 8.
constexpr int INDEX_STEPS[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int MAX_STEP_INDEX = 88;

/// One channel's IMA ADPCM state: the prediction and the step index.
struct AdpcmChannel
{
    // Held as an int so that a move past the 16-bit range can be clamped instead of wrapping.
    int predictor = 0;
    // Kept within 0 to 88: Decode clamps it after each code, and DecodeAdpcm checks the value a
    // block header gives.
    int stepIndex = 0;

    /// Applies one 4-bit code and returns the new sample.
    std::int16_t Decode(int code)
    {
        const int step = STEP_SIZES[stepIndex];
        // Each part is shifted, and so rounded down, on its own, and encoder and decoder must
        // agree on that. At step 7, code 7 moves by 0 + 7 + 3 + 1 = 11, whereas 7 * 15 / 8 would
        // give 13 and the decoded signal would drift.
        int diff = step >> 3;
        if (code & 4)
            diff += step;
        if (code & 2)
            diff += step >> 1;
        if (code & 1)
            diff += step >> 2;
        predictor += (code & 8) ? -diff : diff;
        predictor = predictor > 32767 ? 32767 : (predictor < -32768 ? -32768 : predictor);
        // The index moves after the step has been used, so a code changes the step of the next
        // sample, not its own.
        stepIndex += INDEX_STEPS[code];
        stepIndex = stepIndex < 0 ? 0 : (stepIndex > MAX_STEP_INDEX ? MAX_STEP_INDEX : stepIndex);
        return static_cast<std::int16_t>(predictor);
    }
    /// The code that brings the prediction nearest `sample`, applied as the decoder will apply it.
    int Encode(int sample)
    {
        const int step = STEP_SIZES[stepIndex];
        int diff = sample - predictor;
        int code = 0;
        if (diff < 0)
        {
            code = 8;
            diff = -diff;
        }
        // The decoder's levels are odd eighths of the step, so taking whole quarters off greedily
        // lands on the nearest one.
        int threshold = step;
        // With step 16, prediction 0 and sample 21: 21 >= 16 sets bit 4 and leaves 5, 5 < 8 skips
        // bit 2, 5 >= 4 sets bit 1. Code 5 decodes to 2 + 16 + 4 = 22. A difference too large for
        // the step ends at the largest code, 7 or 15, and the growing step catches up over the
        // next samples.
        for (int bit = 4; bit >= 1; bit >>= 1)
        {
            if (diff >= threshold)
            {
                code |= bit;
                diff -= threshold;
            }
            threshold >>= 1;
        }
        // Running the real decoder step keeps this state equal to the reader's, so the next
        // difference is taken from what will be heard and rounding errors do not pile up.
        Decode(code);
        return code;
    }
};

/// Samples of one channel in a block of `bytes` bytes (headers included) for `channels` channels.
std::int64_t AdpcmFramesInBlock(std::size_t bytes, int channels)
{
    const std::size_t header = 4 * static_cast<std::size_t>(channels);
    // Zero frames tells DecodeAdpcm that the data has run out.
    if (bytes < header)
        return 0;
    const std::size_t codeBytes = bytes - header;
    // The 1 is the sample stored in the header; each code byte adds two more. A mono block of 256
    // bytes holds 1 + 252 * 2 = 505 frames.
    if (channels == 1)
        return 1 + static_cast<std::int64_t>(codeBytes) * 2;
    // Eight bytes hold eight codes for each of two channels, and a partial group counts for
    // nothing. A stereo block of 512 bytes holds 1 + 504 / 8 * 8 = 505 frames.
    return 1 + static_cast<std::int64_t>(codeBytes / (4 * channels)) * 8;
}

/// Block size for a rate: 256 bytes a channel per 11025 Hz (at least 256), as common encoders use.
int AdpcmBlockAlign(int sampleRate, int channels)
{
    // Integer division: 44100 Hz gives 4 * 256 = 1024 bytes a channel, and 8000 Hz gives 0, raised
    // to 1, so 256. Up to the 384000 Hz that Parse accepts, the stereo block size still fits its
    // 16-bit field.
    const int perChannel = 256 * std::max(1, sampleRate / 11025);
    return perChannel * channels;
}

std::uint16_t ReadU16(const std::uint8_t* p)
{
    // Put together byte by byte, so neither the machine's byte order nor the alignment of `p`
    // matters.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t ReadU32(const std::uint8_t* p)
{
    // The casts come before the shifts because a byte of 128 or more, shifted by 24 as an int,
    // would run into the sign bit.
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
    // Parse also compares chunk ids in this form. That stays exact because the ids it looks for
    // contain no '?', so a replaced byte can never make a match.
    std::string s(4, '?');
    for (int i = 0; i < 4; ++i)
        if (p[i] >= 32 && p[i] < 127)
            s[i] = static_cast<char>(p[i]);
    return s;
}

// What the "fmt " chunk declares. Parse keeps one only after every check has passed, so the
// decoding code relies on one or two channels and a block size that fits them.
struct Format
{
    std::uint16_t tag = 0;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    // Bytes in one frame for PCM and float, but in one whole block for IMA ADPCM.
    int blockAlign = 0;
    int framesPerBlock = 0; // IMA ADPCM only
};

/// Decodes IMA ADPCM blocks into interleaved 16-bit samples; `frames` is the clip's length.
bool DecodeAdpcm(const std::uint8_t* data, std::size_t dataBytes, std::size_t dataOffset, const Format& f,
                 std::int64_t frames, std::vector<std::int16_t>& out, std::string& what)
{
    const int channels = f.channels;
    // Sized in full beforehand because stereo codes are written to their places with gaps between
    // them, not appended.
    out.assign(static_cast<std::size_t>(frames) * channels, 0);
    std::int64_t frame = 0;
    std::size_t pos = 0;
    for (int block = 0; frame < frames; ++block)
    {
        // The last block may be shorter than the rest. `pos` never passes `dataBytes`, so the
        // subtraction cannot wrap.
        const std::size_t bytes =
            std::min<std::size_t>(static_cast<std::size_t>(f.blockAlign), dataBytes - pos);
        const std::uint8_t* b = data + pos;
        // Capping at the frames still wanted leaves the padding codes of the last block undecoded.
        const std::int64_t inBlock = std::min(AdpcmFramesInBlock(bytes, channels), frames - frame);
        // Without this stop, exhausted data would leave `frame` and `pos` where they are and the
        // loop would never end.
        if (inBlock <= 0)
        {
            what = fmt::format("the \"data\" chunk ends after {} of {} frames", frame, frames);
            return false;
        }
        // Built anew for each block from its header, so a wrong code cannot affect anything past
        // the end of its block.
        AdpcmChannel state[2];
        for (int c = 0; c < channels; ++c)
        {
            // The cast to int16 restores the sign: 0xFFFF must become -1, not 65535.
            state[c].predictor = static_cast<std::int16_t>(ReadU16(b + 4 * c));
            state[c].stepIndex = b[4 * c + 2];
            // Checked before any code is decoded, because the index goes straight into STEP_SIZES.
            if (state[c].stepIndex > MAX_STEP_INDEX)
            {
                what =
                    fmt::format("block {} (byte {}) starts channel {} at step index {}, expected 0 to {}",
                                block, dataOffset + pos + 4 * c + 2, c, state[c].stepIndex, MAX_STEP_INDEX);
                return false;
            }
            // The header's prediction is itself the block's first sample, which is why a block has
            // one code fewer per channel than it has frames.
            out[static_cast<std::size_t>(frame) * channels + c] =
                static_cast<std::int16_t>(state[c].predictor);
        }
        // Codes in the order they are stored, straight into their frames.
        const std::uint8_t* codes = b + 4 * channels;
        const std::int64_t codeCount = inBlock - 1;
        std::int16_t* first = out.data() + static_cast<std::size_t>(frame) * channels;
        if (channels == 1)
        {
            std::int16_t* o = first + 1;
            // Takes whole bytes only. With 5 codes it runs for k = 0 and 2, and the low half of
            // the third byte is handled after the loop.
            for (std::int64_t k = 0; k + 1 < codeCount; k += 2)
            {
                const int byte = codes[k / 2];
                *o++ = state[0].Decode(byte & 0x0F);
                *o++ = state[0].Decode(byte >> 4);
            }
            if (codeCount % 2 == 1)
                *o = state[0].Decode(codes[codeCount / 2] & 0x0F);
        }
        else
        {
            // Groups of 8 codes a channel: 4 bytes of the left, then 4 of the right.
            for (std::int64_t group = 0; group * 8 < codeCount; ++group)
            {
                // The last group may be cut by the clip's end: 10 codes make one group of 8 and
                // one of 2.
                const int inGroup = static_cast<int>(std::min<std::int64_t>(8, codeCount - group * 8));
                for (int c = 0; c < channels; ++c)
                {
                    // For the right channel (c = 1) in group 1, the codes start at byte 1 * 8 + 4
                    // = 12 and the first sample goes to (1 + 8) * 2 + 1 = 19, which is frame 9 on
                    // the right.
                    const std::uint8_t* bytes = codes + group * 4 * channels + 4 * c;
                    std::int16_t* o = first + (1 + group * 8) * channels + c;
                    for (int k = 0; k < inGroup; ++k)
                        o[k * channels] =
                            state[c].Decode(k % 2 == 0 ? bytes[k / 2] & 0x0F : bytes[k / 2] >> 4);
                }
            }
        }
        frame += inBlock;
        pos += bytes;
    }
    return true;
}
} // namespace

std::optional<AudioClip> WavFile::Read(const std::filesystem::path& path, std::string& error,
                                       std::string_view clipName)
{
    std::string contents;
    if (!ReadFileContents(path.string(), MAX_FILE_BYTES, path.string(), "sound file", contents, error))
        return std::nullopt;
    // A view into `contents`, which therefore has to live until Parse returns.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(contents.data()),
                                              contents.size());
    // A named string, because the view passed to Parse would dangle if it pointed into a
    // temporary.
    const std::string stem = path.stem().string();
    return Parse(bytes, path.string(), clipName.empty() ? std::string_view(stem) : clipName, error);
}

std::optional<AudioClip> WavFile::Parse(std::span<const std::uint8_t> bytes, std::string_view fileLabel,
                                        std::string_view clipName, std::string& error)
{
    // Puts the file's label before the message and returns the empty result, so each check can
    // fail in one statement.
    auto fail = [&](std::string what)
    {
        error = fmt::format("{}: {}", fileLabel, what);
        return std::nullopt;
    };
    const std::size_t size = bytes.size();
    // Twelve bytes cover "RIFF", its size and "WAVE". The size field is not consulted; the chunk
    // walk is bounded by the real number of bytes.
    if (size < 12)
        return fail(fmt::format("truncated RIFF header: the file is {} bytes, expected at least 12", size));
    if (std::memcmp(bytes.data(), "RIFF", 4) != 0)
        return fail(
            fmt::format("not a RIFF file: bytes 0-3 are \"{}\", expected \"RIFF\"", ChunkName(bytes.data())));
    if (std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail(fmt::format("not a WAVE file: bytes 8-11 are \"{}\", expected \"WAVE\"",
                                ChunkName(bytes.data() + 8)));

    std::optional<Format> format;
    std::optional<std::int64_t> factFrames;
    std::size_t pos = 12;
    // An odd last chunk without its pad byte puts `pos` one past `size`; comparing with < ends the
    // walk there, before `size - pos` could wrap.
    while (pos < size)
    {
        if (size - pos < 8)
            return fail(
                fmt::format("truncated chunk header at byte {}: {} bytes left, expected 8", pos, size - pos));
        const std::uint8_t* head = bytes.data() + pos;
        const std::string id = ChunkName(head);
        const std::uint64_t chunkSize = ReadU32(head + 4);
        const std::size_t body = pos + 8;
        // Compared with what is left rather than by adding to `body`, so a huge declared size
        // cannot overflow. Past this point any offset below `chunkSize` lies inside the file.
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
            // A rate of 2^31 or more turns negative in the cast and is caught by the range check
            // below.
            f.sampleRate = static_cast<int>(ReadU32(p + 4));
            f.blockAlign = ReadU16(p + 12);
            f.bitsPerSample = ReadU16(p + 14);
            // The sub-format field begins at byte 24 of the chunk, and an extensible chunk is 40
            // bytes long, hence the length test before the read.
            if (f.tag == FORMAT_EXTENSIBLE && chunkSize >= 40)
                f.tag = ReadU16(p + 24); // the first two bytes of the sub-format GUID are the plain tag
            if (f.tag != FORMAT_PCM && f.tag != FORMAT_FLOAT && f.tag != FORMAT_IMA_ADPCM)
                return fail(fmt::format("unsupported format tag {} in the \"fmt \" chunk at byte {}, "
                                        "expected 1 (PCM), 3 (float) or 17 (IMA ADPCM)",
                                        f.tag, pos));
            if (f.channels != 1 && f.channels != 2)
                return fail(fmt::format("unsupported channel count {} at byte {}, expected 1 or 2",
                                        f.channels, body + 2));
            if (f.sampleRate <= 0 || f.sampleRate > 384000)
                return fail(fmt::format("sample rate {} at byte {} is out of range, expected 1 to 384000",
                                        f.sampleRate, body + 4));
            const int expectedBits = f.tag == FORMAT_PCM ? 16 : (f.tag == FORMAT_FLOAT ? 32 : 4);
            if (f.bitsPerSample != expectedBits)
                return fail(
                    fmt::format("unsupported {} bits per sample at byte {}, expected {} for format tag {}",
                                f.bitsPerSample, body + 14, expectedBits, f.tag));
            if (f.tag == FORMAT_IMA_ADPCM)
            {
                // A block holds each channel's header and whole groups of codes.
                const int group = f.channels == 1 ? 1 : 4 * f.channels;
                // Demands at least one group of codes after the headers. In stereo, 2048 passes
                // because 2040 is 255 groups of 8; 2050 does not.
                if (f.blockAlign <= 4 * f.channels || (f.blockAlign - 4 * f.channels) % group != 0)
                    return fail(fmt::format("IMA ADPCM block align {} at byte {} does not fit {} channels "
                                            "(headers of 4 bytes a channel, then whole groups of {} bytes)",
                                            f.blockAlign, body + 12, f.channels, group));
                const std::int64_t expectedFrames =
                    AdpcmFramesInBlock(static_cast<std::size_t>(f.blockAlign), f.channels);
                // The length is tested first, since the extension size at byte 16 and the frame
                // count at byte 18 lie beyond the 16 bytes guaranteed so far.
                if (chunkSize < 20 || ReadU16(p + 16) < 2)
                    return fail(fmt::format("IMA ADPCM \"fmt \" chunk at byte {} lacks the frames per block "
                                            "(expected 20 bytes with an extension of 2)",
                                            pos));
                f.framesPerBlock = ReadU16(p + 18);
                // The declared count must equal the computed one because the length check for
                // "data" uses the former and DecodeAdpcm the latter.
                if (f.framesPerBlock != expectedFrames)
                    return fail(fmt::format("IMA ADPCM frames per block {} at byte {} do not match block "
                                            "align {}: expected {}",
                                            f.framesPerBlock, body + 18, f.blockAlign, expectedFrames));
            }
            else if (f.blockAlign != f.channels * f.bitsPerSample / 8)
                return fail(fmt::format("block align {} at byte {} does not match {} channels of {} bits",
                                        f.blockAlign, body + 12, f.channels, f.bitsPerSample));
            // Stored only when everything above has passed; a later "fmt " chunk before "data"
            // replaces it.
            format = f;
        }
        else if (id == "fact" && chunkSize >= 4)
        {
            factFrames = ReadU32(p);
        }
        else if (id == "data")
        {
            if (!format)
                return fail(fmt::format("\"data\" chunk at byte {} comes before the \"fmt \" chunk", pos));
            if (format->tag == FORMAT_IMA_ADPCM)
            {
                // The frames the blocks hold: whole blocks and a shorter last one.
                const std::size_t align = static_cast<std::size_t>(format->blockAlign);
                const std::size_t lastBytes = chunkSize % align;
                // For mono blocks of 256 bytes (505 frames each), 600 bytes of data are two blocks
                // and 88 bytes over: 2 * 505 + 1 + 84 * 2 = 1179 frames.
                const std::int64_t held =
                    static_cast<std::int64_t>(chunkSize / align) * format->framesPerBlock +
                    AdpcmFramesInBlock(lastBytes, format->channels);
                if (lastBytes != 0 && lastBytes < 4 * static_cast<std::size_t>(format->channels))
                    return fail(fmt::format("\"data\" chunk at byte {} ends in a block of {} bytes, shorter "
                                            "than its headers",
                                            pos, lastBytes));
                // The "fact" chunk (before "data", as encoders write it) trims the last block's padding.
                const std::int64_t frames = factFrames ? *factFrames : held;
                // Fewer frames than held is normal, since the last block is padded. More would
                // make DecodeAdpcm run out of data.
                if (frames > held)
                    return fail(fmt::format("the \"fact\" chunk declares {} frames but the \"data\" chunk at "
                                            "byte {} holds only {}",
                                            frames, pos, held));
                // Tested before the samples are allocated, because a small ADPCM file grows to
                // about four times its size.
                const std::size_t decodedBytes = static_cast<std::size_t>(frames) * format->channels * 2;
                if (decodedBytes > MAX_DECODED_BYTES)
                    return fail(fmt::format("decodes to {}, more than {} (the limit)",
                                            FormatByteSize(decodedBytes), FormatByteSize(MAX_DECODED_BYTES)));
                std::vector<std::int16_t> samples;
                std::string what;
                // `body` is passed only so that messages can give positions counted from the start
                // of the file.
                if (!DecodeAdpcm(p, static_cast<std::size_t>(chunkSize), body, *format, frames, samples,
                                 what))
                    return fail(what);
                return AudioClip::FromInt16(clipName, format->sampleRate, format->channels,
                                            std::move(samples));
            }
            const std::size_t frameBytes =
                static_cast<std::size_t>(format->channels * format->bitsPerSample / 8);
            if (chunkSize % frameBytes != 0)
                return fail(
                    fmt::format("\"data\" chunk at byte {} is {} bytes, not a whole number of {}-byte frames",
                                pos, chunkSize, frameBytes));
            // Samples over all channels, not frames: a stereo chunk of 400 bytes in 16-bit PCM has
            // 200 samples in 100 frames.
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
                // Copying the bits is the defined way to read them as a float; a pointer cast
                // would break the aliasing rules.
                std::memcpy(&v, &bits, 4);
                // One NaN or infinity refuses the whole file. Finite values beyond -1 to 1 are
                // passed on as they are.
                if (!std::isfinite(v))
                    return fail(fmt::format(
                        "sample {} of the \"data\" chunk (byte {}) is not a finite number", i, body + 4 * i));
                samples[i] = v;
            }
            // Every path through "data" returns, so chunks after it are never looked at.
            return AudioClip::FromFloat(clipName, format->sampleRate, format->channels, std::move(samples));
        }
        // Skips the pad byte of an odd chunk: 5 bytes starting at 20 put the next header at 26.
        // Unknown chunks pass through here untouched.
        pos = body + chunkSize + (chunkSize & 1);
    }
    return fail(format ? "no \"data\" chunk" : "no \"fmt \" chunk");
}

std::vector<std::uint8_t> WavFile::Encode(const AudioClip& clip, Encoding encoding)
{
    // The samples as 16-bit integers, whatever the clip holds.
    std::vector<std::int16_t> converted;
    if (clip.Format() == AudioClip::SampleFormat::FLOAT32)
    {
        converted.reserve(clip.FloatSamples().size());
        for (float s : clip.FloatSamples())
        {
            // Clamped before scaling so the result fits 16 bits. Both ends are symmetric: 1 gives
            // 32767 and -1 gives -32767, while 0.5 rounds up to 16384.
            const float c = s > 1.f ? 1.f : (s < -1.f ? -1.f : s);
            converted.push_back(static_cast<std::int16_t>(std::lround(c * 32767.f)));
        }
    }
    const std::vector<std::int16_t>& samples =
        clip.Format() == AudioClip::SampleFormat::INT16 ? clip.Int16Samples() : converted;
    const int channels = clip.Channels();
    const std::uint32_t frames = static_cast<std::uint32_t>(clip.FrameCount());

    std::vector<std::uint8_t> out;
    if (encoding == Encoding::PCM16)
    {
        const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
        out.reserve(44 + dataBytes);
        PutTag(out, "RIFF");
        // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the "fmt " chunk
        // and 8 for the "data" header make 36. With 2-byte samples the data is always even, so no
        // pad byte is needed.
        PutU32(out, 36 + dataBytes);
        PutTag(out, "WAVE");
        PutTag(out, "fmt ");
        PutU32(out, 16);
        PutU16(out, FORMAT_PCM);
        PutU16(out, static_cast<std::uint16_t>(channels));
        PutU32(out, static_cast<std::uint32_t>(clip.SampleRate()));
        PutU32(out, static_cast<std::uint32_t>(clip.SampleRate() * channels * 2));
        PutU16(out, static_cast<std::uint16_t>(channels * 2));
        PutU16(out, 16);
        PutTag(out, "data");
        PutU32(out, dataBytes);
        for (std::int16_t s : samples)
            PutU16(out, static_cast<std::uint16_t>(s));
        return out;
    }

    // At 44100 Hz in stereo this gives blocks of 2048 bytes holding 2041 frames.
    const int blockAlign = AdpcmBlockAlign(clip.SampleRate(), channels);
    const std::int64_t framesPerBlock = AdpcmFramesInBlock(static_cast<std::size_t>(blockAlign), channels);
    std::vector<std::uint8_t> data;
    data.reserve(samples.size() / 2 + 64);
    // Declared outside the loop so that the step index survives from block to block; starting over
    // at 0 would make each block begin with steps too small for loud music.
    AdpcmChannel state[2];
    for (std::int64_t first = 0; first < frames; first += framesPerBlock)
    {
        const std::int64_t inBlock = std::min<std::int64_t>(framesPerBlock, frames - first);
        for (int c = 0; c < channels; ++c)
        {
            // The block's first sample is stored whole; the step index carries on from the last block.
            state[c].predictor = samples[static_cast<std::size_t>(first) * channels + c];
            PutU16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(state[c].predictor)));
            data.push_back(static_cast<std::uint8_t>(state[c].stepIndex));
            // The header's fourth byte is reserved and stays zero.
            data.push_back(0);
        }
        // The codes, padded with zero codes to whole bytes (mono) or groups (stereo); the "fact"
        // chunk tells the decoder where the clip really ends.
        const std::int64_t codes = inBlock - 1;
        const std::int64_t group = channels == 1 ? 2 : 8;
        // Rounds up to whole groups: 13 codes in stereo become 16, which take 16 / 2 * 2 = 16
        // bytes. A block with only its header sample has 0 codes and adds nothing.
        const std::int64_t padded = (codes + group - 1) / group * group;
        const std::size_t codeStart = data.size();
        // The zero fill serves twice: the codes are merged in with |= below, and whatever stays
        // unwritten is the padding.
        data.resize(codeStart + static_cast<std::size_t>(padded / 2 * channels), 0);
        for (std::int64_t k = 0; k < codes; ++k)
            for (int c = 0; c < channels; ++c)
            {
                const int code =
                    state[c].Encode(samples[static_cast<std::size_t>(first + 1 + k) * channels + c]);
                // In stereo, code 11 of the right channel goes to byte 1 * 8 + 4 + 3 / 2 = 13 of
                // the block's codes, in the high half because 11 is odd.
                const std::size_t byte =
                    codeStart +
                    (channels == 1 ? static_cast<std::size_t>(k / 2)
                                   : static_cast<std::size_t>((k / 8) * 4 * channels + 4 * c + (k % 8) / 2));
                data[byte] |= static_cast<std::uint8_t>(k % 2 == 0 ? code : code << 4);
            }
    }
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(data.size());
    // A short last mono block can make the data odd. The pad byte counts in the RIFF size but not
    // in the size of the "data" chunk itself.
    const std::uint32_t paddedData = dataBytes + (dataBytes & 1);
    out.reserve(60 + paddedData);
    PutTag(out, "RIFF");
    PutU32(out, 4 + (8 + 20) + (8 + 4) + (8 + paddedData));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 20);
    PutU16(out, FORMAT_IMA_ADPCM);
    PutU16(out, static_cast<std::uint16_t>(channels));
    PutU32(out, static_cast<std::uint32_t>(clip.SampleRate()));
    // Worked out in 64 bits because rate times block size can pass the int range at high rates. At
    // 44100 Hz mono: 44100 * 1024 / 2041 = 22125.
    PutU32(out, static_cast<std::uint32_t>(static_cast<std::int64_t>(clip.SampleRate()) * blockAlign /
                                           framesPerBlock)); // average bytes a second
    PutU16(out, static_cast<std::uint16_t>(blockAlign));
    PutU16(out, 4);
    PutU16(out, 2); // extension size
    // The count for a full block, even if the clip's last or only block is shorter; Parse refuses
    // any other value for this block size.
    PutU16(out, static_cast<std::uint16_t>(framesPerBlock));
    PutTag(out, "fact");
    PutU32(out, 4);
    // The clip's exact length. It has to come before "data", where Parse stops reading, or the
    // padding codes would be decoded as extra frames.
    PutU32(out, frames);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    out.insert(out.end(), data.begin(), data.end());
    if (dataBytes & 1)
        out.push_back(0);
    return out;
}

bool WavFile::Write(const std::filesystem::path& path, const AudioClip& clip, std::string& error,
                    Encoding encoding)
{
    const std::vector<std::uint8_t> bytes = Encode(clip, encoding);
    return WriteFileBytes(path, bytes, error);
}

} // namespace engine
