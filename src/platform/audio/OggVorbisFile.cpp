// Reading: the bytes are first walked page by page with libogg, which checks every page's checksum,
// so a damaged or cut-off file is refused with the byte where it goes wrong before anything is
// decoded (libvorbisfile alone would skip a bad page and play on with a gap). Then libvorbisfile
// decodes from memory. The last page's granule position is the stream's exact length in frames,
// which is what lets a music loop end on the frame it was written to end on.

#include "platform/audio/OggVorbisFile.h"

#include "platform/core/FileContents.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

namespace engine
{
namespace
{
/// libvorbisfile reads through these from a span of bytes.
struct MemoryStream
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

// Follows fread: copies what is left, up to the amount asked, and returns whole items. With 4
// bytes left and 10 items of one byte wanted it returns 4, then 0 at the end. The subtraction
// cannot wrap because position never exceeds size, which SeekMemory also keeps.
std::size_t ReadMemory(void* out, std::size_t size, std::size_t count, void* source)
{
    auto* stream = static_cast<MemoryStream*>(source);
    const std::size_t wanted = size * count;
    const std::size_t n = std::min(wanted, stream->size - stream->position);
    std::memcpy(out, stream->data + stream->position, n);
    stream->position += n;
    return size == 0 ? 0 : n / size;
}

// Follows fseek: returns 0 on success and -1 for a target outside the data, leaving the position
// as it was. SEEK_SET uses the base of 0.
int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* stream = static_cast<MemoryStream*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(stream->position);
    else if (whence == SEEK_END)
        base = static_cast<ogg_int64_t>(stream->size);
    const ogg_int64_t to = base + offset;
    // A target equal to the size is allowed, since libvorbisfile seeks to the end to learn how
    // long the data is.
    if (to < 0 || to > static_cast<ogg_int64_t>(stream->size))
        return -1;
    stream->position = static_cast<std::size_t>(to);
    return 0;
}

long TellMemory(void* source)
{
    return static_cast<long>(static_cast<MemoryStream*>(source)->position);
}

/// What a libvorbisfile error code means, for messages.
const char* DescribeVorbisError(int code)
{
    switch (code)
    {
    case OV_ENOTVORBIS:
        return "the Ogg stream holds no Vorbis audio";
    case OV_EVERSION:
        return "the Vorbis stream is of a version this game does not read";
    case OV_EBADHEADER:
        return "the Vorbis headers are damaged";
    case OV_EREAD:
        return "the file could not be read through";
    case OV_HOLE:
        return "a page of audio is missing or damaged";
    case OV_EBADLINK:
        return "a link of the chained stream is damaged";
    default:
        return "the Vorbis stream is damaged";
    }
}

/// Walks the pages: every page's header and checksum must be sound, from the first byte to the last
/// page of a stream at the very end. Returns an empty string or what is wrong.
std::string CheckPages(std::span<const std::uint8_t> bytes)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // One buffer for the whole file: the bytes are all here already.
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::string problem;
    if (buffer == nullptr)
        problem = "cannot be checked (out of memory)";
    else
    {
        std::memcpy(buffer, bytes.data(), bytes.size());
        // Until it is told how many bytes were put in its buffer, libogg treats them as absent.
        ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
        std::size_t at = 0;
        bool isLastPageEnd = false;
        int pages = 0;
        ogg_page page;
        while (problem.empty() && at < bytes.size())
        {
            // A positive result is the size of a sound page, a negative one means bytes were
            // skipped to look for the next page, and 0 means more data is needed. As the whole
            // file is already in the buffer, 0 can only be a page cut short. Pages of 58 and 4000
            // bytes move the offset from 0 to 58 and then 4058.
            const long step = ogg_sync_pageseek(&sync, &page);
            if (step > 0)
            {
                // Overwritten by each page, so after the loop it tells about the last one. A
                // chained stream has an end flag in each link, and the earlier ones must not
                // count.
                isLastPageEnd = ogg_page_eos(&page) != 0;
                ++pages;
                at += static_cast<std::size_t>(step);
            }
            else if (step < 0)
                problem = fmt::format("has a damaged page at byte {} (its header or checksum is wrong)", at);
            else
                problem = fmt::format("is truncated: the page at byte {} is cut short ({} bytes left)", at,
                                      bytes.size() - at);
        }
        if (problem.empty() && pages == 0)
            problem = "is empty";
        else if (problem.empty() && !isLastPageEnd)
            problem = fmt::format("is truncated: it ends at byte {} before the stream's last page", at);
    }
    // No branch above returns early, so libogg's buffer is released whatever the verdict.
    ogg_sync_clear(&sync);
    return problem;
}
} // namespace

std::optional<AudioClip> OggVorbisFile::Read(const std::filesystem::path& path, std::string& error,
                                             std::string_view clipName)
{
    std::string contents;
    if (!ReadFileContents(path.string(), MAX_FILE_BYTES, path.string(), "sound file", contents, error))
        return std::nullopt;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(contents.data()),
                                              contents.size());
    // Kept in a named variable because the view passed to Parse may point into it. For "theme.ogg"
    // the default clip name is "theme".
    const std::string stem = path.stem().string();
    return Parse(bytes, path.string(), clipName.empty() ? std::string_view(stem) : clipName, error);
}

// What libvorbisfile needs for as long as decoding goes on. The open file keeps a pointer to
// memory, and memory points into bytes, so once opened a Stream must stay at its address and its
// bytes must not change.
struct OggVorbisFile::Decoder::Stream
{
    std::string bytes; // the whole file
    MemoryStream memory{nullptr, 0, 0};
    OggVorbis_File file{};
    // Set once the open succeeds; ov_clear in the destructor depends on it.
    bool isOpen = false;
    int channels = 0;
    long sampleRate = 0;
    std::size_t written = 0; // bytes of samples decoded so far

    ~Stream()
    {
        if (isOpen)
            ov_clear(&file);
    }
};

// Checks and opens the file but decodes no audio: the clip has its full length and no ready frames
// until DecodeSome is called. On failure it returns null with the path and the reason in error.
std::unique_ptr<OggVorbisFile::Decoder>
OggVorbisFile::Decoder::Open(const std::filesystem::path& path, std::string_view clipName, std::string& error)
{
    std::unique_ptr<Decoder> decoder(new Decoder());
    decoder->stream = std::make_unique<Stream>();
    decoder->label = path.string();
    if (!ReadFileContents(path.string(), MAX_FILE_BYTES, path.string(), "sound file", decoder->stream->bytes,
                          error))
        return nullptr;
    const std::string stem = path.stem().string();
    if (std::string problem = decoder->Start(clipName.empty() ? std::string_view(stem) : clipName);
        !problem.empty())
    {
        error = fmt::format("{}: {}", decoder->label, problem);
        return nullptr;
    }
    return decoder;
}

// Defined here, below Stream, because deleting a Stream needs its full definition.
OggVorbisFile::Decoder::~Decoder() = default;

// Shared by Open and Parse. Returns an empty string on success, else the problem without the file
// label, which the callers add. The sample buffer is allocated last, after the format and size
// limits have been checked.
std::string OggVorbisFile::Decoder::Start(std::string_view clipName)
{
    Stream& s = *stream;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(s.bytes.data()),
                                              s.bytes.size());
    // Tested ahead of the page walk so that another kind of file gets this message and not one
    // about a damaged page. The size test keeps memcmp within the data.
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0)
        return "not an Ogg file: it does not start with \"OggS\"";
    if (const std::string problem = CheckPages(bytes); !problem.empty())
        return fmt::format("the Ogg file {}", problem);
    s.memory = MemoryStream{bytes.data(), bytes.size(), 0};
    // The seek callback makes the stream seekable, which ov_pcm_total needs to give a length.
    // There is no close callback because Stream owns the bytes.
    const ov_callbacks callbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};
    if (const int opened = ov_open_callbacks(&s.memory, &s.file, nullptr, 0, callbacks); opened != 0)
        return DescribeVorbisError(opened);
    // Set before the checks below, so their early returns still release the file through the
    // destructor.
    s.isOpen = true;

    const vorbis_info* info = ov_info(&s.file, 0);
    const int channels = info->channels;
    const long sampleRate = info->rate;
    if (channels != 1 && channels != 2)
        return fmt::format("unsupported channel count {}, expected 1 or 2", channels);
    if (sampleRate <= 0 || sampleRate > 384000)
        return fmt::format("sample rate {} is out of range, expected 1 to 384000", sampleRate);
    // A clip has one rate and one channel count, while each link of a chained stream may declare
    // its own. Link 0 is the reference, so the loop starts at 1.
    for (long link = 1; link < ov_streams(&s.file); ++link)
    {
        const vorbis_info* other = ov_info(&s.file, static_cast<int>(link));
        if (other->channels != channels || other->rate != sampleRate)
            return fmt::format(
                "link {} of the chained stream has {} channels at {} Hz, the first {} at {} Hz", link,
                other->channels, other->rate, channels, sampleRate);
    }
    // Link -1 asks for the total over all links. An error is negative and has to be caught before
    // the cast to an unsigned size.
    const ogg_int64_t frames = ov_pcm_total(&s.file, -1);
    if (frames < 0)
        return "its length cannot be read from its last page";
    // Two bytes per sample: one second of stereo at 44100 Hz is 44100 x 2 x 2 = 176400 bytes.
    const std::size_t decodedBytes =
        static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels) * 2;
    // The frame count is also tested by itself because the product can wrap: 2^62 stereo frames
    // times 4 bytes gives 0 in 64 bits, which would pass the second test.
    if (static_cast<std::uint64_t>(frames) > MAX_DECODED_BYTES || decodedBytes > MAX_DECODED_BYTES)
        return fmt::format("decodes to {}, more than {} (the limit)", FormatByteSize(decodedBytes),
                           FormatByteSize(MAX_DECODED_BYTES));
    s.channels = channels;
    s.sampleRate = sampleRate;
    // The whole length from the start, none of it decoded yet.
    clip = std::make_shared<AudioClip>(AudioClip::FromInt16(
        clipName, static_cast<int>(sampleRate), channels,
        std::vector<std::int16_t>(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels), 0)));
    // Marks the zeros in the buffer as not decoded yet. The mixer holds a voice in place when its
    // next block would run past this mark.
    clip->readyFrames = 0;
    return {};
}

// Decodes up to maxFrames more and returns true when nothing is left to do, either because the
// clip is complete or because damage ended it, so the caller has to look at error to tell which. A
// clip of 100000 frames taken 30000 at a time returns false three times, then true.
bool OggVorbisFile::Decoder::DecodeSome(std::int64_t maxFrames, std::string& error)
{
    Stream& s = *stream;
    AudioClip& filling = *clip;
    const std::size_t frameBytes = static_cast<std::size_t>(s.channels) * 2;
    const std::size_t totalBytes = static_cast<std::size_t>(filling.frameCount) * frameBytes;
    // A negative maxFrames counts as 0, and the last step is cut to what remains. In stereo, 1000
    // frames move the stop 4000 bytes on.
    const std::size_t stopAt = std::min(
        totalBytes, s.written + static_cast<std::size_t>(std::max<std::int64_t>(maxFrames, 0)) * frameBytes);
    char* out = reinterpret_cast<char*>(filling.int16Samples.data());
    const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
    auto endHere = [&](std::string what)
    {
        // What was decoded stays playable: the clip now ends there.
        error = fmt::format("{}: {}", label, what);
        // The callers have already formatted their message, so it still quotes the declared length
        // that is replaced here.
        filling.frameCount = static_cast<std::int64_t>(s.written / frameBytes);
        filling.int16Samples.resize(static_cast<std::size_t>(filling.frameCount) * s.channels);
        filling.readyFrames = filling.frameCount;
        return true;
    };
    while (s.written < stopAt)
    {
        int link = 0;
        // Asks for signed 16-bit samples in the machine's byte order, at most 65536 bytes a time.
        // ov_read often returns fewer bytes than asked, hence the loop.
        const long got = ov_read(&s.file, out + s.written,
                                 static_cast<int>(std::min<std::size_t>(stopAt - s.written, 1 << 16)),
                                 bigEndian, 2, 1, &link);
        if (got == 0)
            return endHere(fmt::format("decodes to {} frames, but its last page declares {}",
                                       s.written / frameBytes, filling.frameCount));
        // libvorbisfile could read on after a hole, but samples are appended at written, so all
        // later audio would land too early in the clip.
        if (got < 0)
            return endHere(fmt::format("{} near second {:.2f}", DescribeVorbisError(static_cast<int>(got)),
                                       static_cast<double>(s.written / frameBytes) / s.sampleRate));
        s.written += static_cast<std::size_t>(got);
        // Moved on after the samples are in place, so the mark does not run ahead of the decoded
        // audio. In stereo, 8192 bytes written make 2048 ready frames.
        filling.readyFrames = static_cast<std::int64_t>(s.written / frameBytes);
    }
    if (s.written < totalBytes)
        return false;
    // Whole: a stream that decodes longer than its last page says is damaged too.
    std::int16_t spare[2];
    int link = 0;
    // One more frame is asked for, at most 4 bytes, which spare can hold. A sound stream answers 0
    // for its end.
    if (ov_read(&s.file, reinterpret_cast<char*>(spare), static_cast<int>(frameBytes), bigEndian, 2, 1,
                &link) != 0)
        return endHere(
            fmt::format("decodes to more than the {} frames its last page declares", filling.frameCount));
    return true;
}

// Decodes everything in one go and is stricter than Open with DecodeSome: damage found while
// decoding refuses the clip instead of keeping the part before it.
std::optional<AudioClip> OggVorbisFile::Parse(std::span<const std::uint8_t> bytes, std::string_view fileLabel,
                                              std::string_view clipName, std::string& error)
{
    Decoder decoder;
    decoder.stream = std::make_unique<Decoder::Stream>();
    decoder.stream->bytes.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    decoder.label = fileLabel;
    if (std::string problem = decoder.Start(clipName); !problem.empty())
    {
        error = fmt::format("{}: {}", fileLabel, problem);
        return std::nullopt;
    }
    std::string decodeError;
    // The full frame count lets one call finish the job, so the outcome is read from decodeError
    // and not from the return value.
    decoder.DecodeSome(decoder.clip->FrameCount(), decodeError);
    if (!decodeError.empty())
    {
        error = decodeError;
        return std::nullopt;
    }
    // The decoder is about to go away, so the samples are moved out of its clip and not copied.
    return std::move(*decoder.clip);
}

} // namespace engine
