// Writing Ogg Vorbis with libvorbisenc at a variable bit rate. Apart from the reading side so that
// the game, which only reads, never links the encoder.

#include "platform/audio/OggVorbisFile.h"
#include "platform/core/FileContents.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

namespace engine
{
namespace
{
// A page only points into memory owned by the stream state, which the next call on that stream may
// reuse, so the bytes are copied out at once.
void AppendPage(const ogg_page& page, std::vector<std::uint8_t>& out)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
} // namespace

bool OggVorbisFile::Encode(const AudioClip& clip, float quality, std::uint32_t serial,
                           std::vector<std::uint8_t>& out, std::string& error)
{
    out.clear();
    const int channels = clip.Channels();
    vorbis_info info;
    vorbis_info_init(&info);
    // The finite test comes first because clamp would let NaN through. A quality of 2 becomes 1;
    // NaN or an infinity becomes 0.3.
    const float q = std::isfinite(quality) ? std::clamp(quality, -0.1f, 1.f) : 0.3f;
    // This fills `info`, which the analysis state below is built on. On failure `info` is the one
    // thing set up, so it alone is cleared.
    if (vorbis_encode_init_vbr(&info, channels, clip.SampleRate(), q) != 0)
    {
        vorbis_info_clear(&info);
        error = fmt::format("the Vorbis encoder takes no {} Hz clip of {} channels at quality {}",
                            clip.SampleRate(), channels, q);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The mask keeps the number non-negative as an int, so serials differing only in the top bit
    // name the same stream: 0x80000001 becomes 1.
    ogg_stream_init(&stream, static_cast<int>(serial & 0x7FFFFFFF));

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    // A Vorbis stream must open with these three packets in this order, or no decoder can start on
    // it.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // The headers get pages of their own, so the audio starts on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(page, out);

    // Feed the encoder in slices, then tell it the clip has ended (which writes the exact length
    // into the last page's granule position).
    auto drain = [&]
    {
        // Each block passes through analysis and the bitrate manager, which hands back finished
        // packets. ogg_stream_pageout gives a page only once enough has gathered; the rest waits
        // in the stream for a later drain or the final flush.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    AppendPage(page, out);
            }
        }
    };
    constexpr int SLICE_FRAMES = 4096;
    const std::int64_t frames = clip.FrameCount();
    for (std::int64_t first = 0; first < frames; first += SLICE_FRAMES)
    {
        const int n = static_cast<int>(std::min<std::int64_t>(SLICE_FRAMES, frames - first));
        // The encoder takes one float array per channel, not interleaved samples.
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                buffer[c][i] = clip.Sample(first + i, c);
        vorbis_analysis_wrote(&dsp, n);
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    // Forces out the last, partly filled page, which ogg_stream_pageout may have held back.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(page, out);

    // Torn down in reverse order of setup: the block refers to `dsp`, and `dsp` refers to `info`,
    // so `info` goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

bool OggVorbisFile::Write(const std::filesystem::path& path, const AudioClip& clip, float quality,
                          std::uint32_t serial, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    if (!Encode(clip, quality, serial, bytes, error))
    {
        // Encode knows no path, so its message gets the file's name here.
        error = fmt::format("{}: {}", path.string(), error);
        return false;
    }
    return WriteFileBytes(path, bytes, error);
}

} // namespace engine
