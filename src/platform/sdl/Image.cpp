/*
 * Reads and writes PNG files as tightly packed 8-bit RGBA, with libpng on native builds and stubs
 * that report failure in the browser. Both functions return false with a message that starts with
 * the path instead of throwing an error of their own. libpng's failures come back through
 * OnPngError, which saves the text in a PngErrorState and jumps to the setjmp branch of the
 * running function, where the libpng structs are freed. The file handle closes itself on each
 * return.
 */
#include "platform/sdl/Image.h"

#include "platform/core/Log.h"

#include <fmt/format.h>
#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

#include <cstdio>
#include <memory>

namespace engine
{

#ifndef __EMSCRIPTEN__
namespace
{

// unique_ptr calls this only for a non-null handle, so a failed fopen never reaches fclose.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports errors through longjmp; keep the message so we can name it.
struct PngErrorState
{
    char message[256] = "unknown libpng error";
};

// libpng requires that an error handler does not return, hence the jump. The state is the pointer
// given when the struct was created; text beyond 255 characters is cut off.
void OnPngError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

} // namespace
#endif

// Rows are stored without padding, 4 bytes per pixel: in an image 10 wide, pixel (3, 2) starts at
// (2 * 10 + 3) * 4 = 92.
Color Image::At(int x, int y) const
{
    TORVANE_ASSERT(x >= 0 && y >= 0 && x < widthPx && y < heightPx, "pixel outside the image");
    const std::size_t i = (static_cast<std::size_t>(y) * widthPx + x) * 4;
    return Color::FromRgba8(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
}

#ifdef __EMSCRIPTEN__
// The browser build takes no screenshots and reads no pictures: it has no PNG library.
bool WritePng(const std::string& path, const Image&, std::string& error)
{
    error = fmt::format("{}: PNG files are not written in the browser", path);
    return false;
}

bool ReadPng(const std::string& path, Image& image, std::string& error)
{
    // Cleared as in the native version, so the caller finds an empty image after a failure in
    // either build.
    image = Image{};
    error = fmt::format("{}: PNG files are not read in the browser", path);
    return false;
}
#else
bool WritePng(const std::string& path, const Image& image, std::string& error)
{
    // The byte count must match the size exactly, since the row loop below computes its pointers
    // from the size alone and would read past the end of a shorter buffer.
    if (image.IsEmpty() || image.rgba.size() != static_cast<std::size_t>(image.widthPx) * image.heightPx * 4)
    {
        error = fmt::format("{}: no pixels to write ({}x{})", path, image.widthPx, image.heightPx);
        return false;
    }
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file)
    {
        error = fmt::format("{}: cannot open for writing", path);
        return false;
    }
    PngErrorState state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr)
    {
        png_destroy_write_struct(&png, &info);
        error = fmt::format("{}: libpng could not start", path);
        return false;
    }
    // setjmp returns 0 now and a nonzero value when OnPngError jumps back, so this branch runs for
    // a failure in the libpng calls below.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        error = fmt::format("{}: {}", path, state.message);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, image.widthPx, image.heightPx, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.heightPx; ++y)
        png_write_row(png, image.rgba.data() + static_cast<std::size_t>(y) * image.widthPx * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Part of the data may still sit in the stdio buffer. Flushing here brings a write error to
    // light while it can still be reported; the closer ignores the result of fclose.
    if (std::fflush(file.get()) != 0)
    {
        error = fmt::format("{}: write failed (disk full?)", path);
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, Image& image, std::string& error)
{
    // Emptied first, so a failed read never leaves the caller with an earlier picture.
    image = Image{};
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file)
    {
        error = fmt::format("{}: cannot open for reading", path);
        return false;
    }
    unsigned char signature[8] = {};
    // Checked before libpng starts, so that a file of another kind, or one shorter than 8 bytes,
    // gets a plain message.
    if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0)
    {
        error = fmt::format("{}: not a PNG file (bad signature)", path);
        return false;
    }
    PngErrorState state;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        error = fmt::format("{}: libpng could not start", path);
        return false;
    }
    // Rows are read into a local buffer so a longjmp out of libpng leaves `image` untouched.
    // Everything with a destructor is declared before setjmp: a longjmp must not skip destructors.
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        error = fmt::format("{}: {}", path, state.message);
        return false;
    }
    png_init_io(png, file.get());
    // The 8 signature bytes have already been read from the file, so libpng must be told not to
    // expect them again.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    constexpr png_uint_32 MAX_SIDE_PX = 16384;
    // Checked before any pixel memory is taken: at the largest size allowed, 16384 x 16384, the
    // pixels need 1 GiB.
    if (width == 0 || height == 0 || width > MAX_SIDE_PX || height > MAX_SIDE_PX)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        error = fmt::format("{}: size {}x{} outside 1..{} pixels per side", path, width, height, MAX_SIDE_PX);
        return false;
    }
    // From here to png_read_update_info, conversions are requested that turn the various PNG
    // layouts into 8-bit RGBA. libpng applies them in its own order while reading rows, not in the
    // order of these calls.
    if (png_get_bit_depth(png, info) == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    // Adds an opaque alpha byte to pixels that have none; those with alpha keep their own.
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_expand_gray_1_2_4_to_8(png);
    // Makes the info struct describe the converted rows, which the size check below depends on.
    png_read_update_info(png, info);
    // A row 100 pixels wide must now take 400 bytes. Anything else would not fit the row pointers
    // set up below.
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        error = fmt::format("{}: unsupported pixel layout", path);
        return false;
    }
    pixels.resize(static_cast<std::size_t>(width) * height * 4);
    rows.resize(height);
    // The pointers lead into `pixels`, so it must not be resized again before the image has been
    // read.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels.data() + static_cast<std::size_t>(y) * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    image.widthPx = static_cast<int>(width);
    image.heightPx = static_cast<int>(height);
    // Handed over only after png_read_end has succeeded, so the caller never gets a half-read
    // picture.
    image.rgba = std::move(pixels);
    return true;
}
#endif

} // namespace engine
