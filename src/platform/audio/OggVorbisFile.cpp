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

std::size_t ReadMemory(void* out, std::size_t size, std::size_t count, void* source)
{
    auto* stream = static_cast<MemoryStream*>(source);
    const std::size_t wanted = size * count;
    const std::size_t n = std::min(wanted, stream->size - stream->position);
    std::memcpy(out, stream->data + stream->position, n);
    stream->position += n;
    return size == 0 ? 0 : n / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* stream = static_cast<MemoryStream*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(stream->position);
    else if (whence == SEEK_END)
        base = static_cast<ogg_int64_t>(stream->size);
    const ogg_int64_t to = base + offset;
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
        ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
        std::size_t at = 0;
        bool isLastPageEnd = false;
        int pages = 0;
        ogg_page page;
        while (problem.empty() && at < bytes.size())
        {
            const long step = ogg_sync_pageseek(&sync, &page);
            if (step > 0)
            {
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
    const std::string stem = path.stem().string();
    return Parse(bytes, path.string(), clipName.empty() ? std::string_view(stem) : clipName, error);
}

std::optional<AudioClip> OggVorbisFile::Parse(std::span<const std::uint8_t> bytes, std::string_view fileLabel,
                                              std::string_view clipName, std::string& error)
{
    auto fail = [&](std::string what)
    {
        error = fmt::format("{}: {}", fileLabel, what);
        return std::nullopt;
    };
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0)
        return fail("not an Ogg file: it does not start with \"OggS\"");
    if (const std::string problem = CheckPages(bytes); !problem.empty())
        return fail(fmt::format("the Ogg file {}", problem));

    MemoryStream stream{bytes.data(), bytes.size(), 0};
    const ov_callbacks callbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};
    OggVorbis_File file;
    if (const int opened = ov_open_callbacks(&stream, &file, nullptr, 0, callbacks); opened != 0)
        return fail(DescribeVorbisError(opened));
    // From here on the file must be cleared whatever happens.
    struct Closer
    {
        OggVorbis_File* file;
        ~Closer() { ov_clear(file); }
    } closer{&file};

    const vorbis_info* info = ov_info(&file, 0);
    const int channels = info->channels;
    const long sampleRate = info->rate;
    if (channels != 1 && channels != 2)
        return fail(fmt::format("unsupported channel count {}, expected 1 or 2", channels));
    if (sampleRate <= 0 || sampleRate > 384000)
        return fail(fmt::format("sample rate {} is out of range, expected 1 to 384000", sampleRate));
    for (long link = 1; link < ov_streams(&file); ++link)
    {
        const vorbis_info* other = ov_info(&file, static_cast<int>(link));
        if (other->channels != channels || other->rate != sampleRate)
            return fail(
                fmt::format("link {} of the chained stream has {} channels at {} Hz, the first {} at {} Hz",
                            link, other->channels, other->rate, channels, sampleRate));
    }
    const ogg_int64_t frames = ov_pcm_total(&file, -1);
    if (frames < 0)
        return fail("its length cannot be read from its last page");
    const std::size_t decodedBytes =
        static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels) * 2;
    if (static_cast<std::uint64_t>(frames) > MAX_DECODED_BYTES || decodedBytes > MAX_DECODED_BYTES)
        return fail(fmt::format("decodes to {}, more than {} (the limit)", FormatByteSize(decodedBytes),
                                FormatByteSize(MAX_DECODED_BYTES)));

    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    char* out = reinterpret_cast<char*>(samples.data());
    const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
    std::size_t written = 0;
    for (;;)
    {
        // Room for a spare frame past the end: a stream that decodes longer than it says shows here.
        std::int16_t spare[2];
        const bool isFull = written == decodedBytes;
        char* to = isFull ? reinterpret_cast<char*>(spare) : out + written;
        const int room =
            isFull ? channels * 2 : static_cast<int>(std::min<std::size_t>(decodedBytes - written, 1 << 16));
        int link = 0;
        const long got = ov_read(&file, to, room, bigEndian, 2, 1, &link);
        if (got == 0)
            break;
        if (got < 0)
            return fail(fmt::format("{} near second {:.2f}", DescribeVorbisError(static_cast<int>(got)),
                                    static_cast<double>(written) / (2.0 * channels) / sampleRate));
        if (isFull)
            return fail(fmt::format("decodes to more than the {} frames its last page declares", frames));
        written += static_cast<std::size_t>(got);
    }
    if (written != decodedBytes)
        return fail(fmt::format("decodes to {} frames, but its last page declares {}",
                                written / (2 * channels), frames));
    return AudioClip::FromInt16(clipName, static_cast<int>(sampleRate), channels, std::move(samples));
}

} // namespace engine
