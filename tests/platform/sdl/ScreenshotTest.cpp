/*
 * Draws frames with the offscreen renderer, saves them as PNG files and reads them back to compare
 * chosen pixels. The failure cases cover a path that cannot be opened, damaged or missing input
 * files, and an image without pixels. The files written by the successful and empty-image cases go
 * through TempPath into one shared scratch folder.
 */
#include "OffscreenFixture.h"
#include "platform/core/Log.h"
#include "platform/sdl/Image.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

using engine::Color;

namespace
{

// Built on the first call and kept until the process exits, so each caller gets the same folder.
const test_support::ScratchFolder& Scratch()
{
    static const test_support::ScratchFolder folder("screenshot");
    return folder;
}

std::string TempPath(const char* name)
{
    return Scratch() / name;
}

} // namespace

using Screenshot = OffscreenTest;

TEST_F(Screenshot, SavePngWritesTheFrameAsAReadablePng)
{
    renderer->BeginFrame({0.1f, 0.2f, 0.3f, 1.f});
    renderer->FillRect({0.f, 0.f}, {40.f, 40.f}, {1.f, 0.f, 0.f, 1.f});
    renderer->FillRect({280.f, 200.f}, {320.f, 240.f}, {0.f, 1.f, 0.f, 1.f});
    const std::string path = TempPath("screenshot.png");
    ASSERT_TRUE(renderer->SavePng(path));
    renderer->EndFrame();

    engine::Image image;
    std::string error;
    ASSERT_TRUE(engine::ReadPng(path, image, error)) << error;
    // The pixels are already in `image`, so the file can go now; a failing check below leaves
    // nothing behind.
    std::remove(path.c_str());
    EXPECT_EQ(image.widthPx, WIDTH_PX);
    EXPECT_EQ(image.heightPx, HEIGHT_PX);
    const struct
    {
        // The first two probes lie inside the red and green rectangles, the third in neither, so
        // it shows the clear colour. Different colours in different corners also expose a flipped
        // image.
        int x;
        int y;
        Color expected;
    } probes[] = {
        {10, 10, {1.f, 0.f, 0.f, 1.f}},
        {300, 220, {0.f, 1.f, 0.f, 1.f}},
        {160, 120, {0.1f, 0.2f, 0.3f, 1.f}},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(IsNear(image.At(p.x, p.y), p.expected, 0.01f))
            << p.x << "," << p.y << " " << image.At(p.x, p.y);
}

TEST_F(Screenshot, SavePngToAnUnwritablePlaceFailsWithAMessage)
{
    // The sink gets this vector as an untyped pointer, so it has to outlive the sink's
    // registration.
    std::vector<std::string> errors;
    engine::SetLogQuiet(true);
    engine::SetLogSink(
        [](engine::LogLevel level, std::string_view line, void* context)
        {
            if (level == engine::LogLevel::ERROR)
                static_cast<std::vector<std::string>*>(context)->emplace_back(line);
        },
        &errors);
    renderer->BeginFrame(Color::Black());
    const bool isSaved = renderer->SavePng("/no/such/folder/shot.png");
    // Reset before the checks: a failing ASSERT leaves the test at once, and the sink would keep
    // pointing at a destroyed vector.
    engine::SetLogSink(nullptr, nullptr);
    engine::SetLogQuiet(false);
    EXPECT_FALSE(isSaved);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/no/such/folder/shot.png: cannot open for writing"), std::string::npos)
        << errors[0];
}

TEST(ReadPng, DamagedFilesAreRejectedWithTheirPathAndReason)
{
    const struct
    {
        const char* file;
        const char* reason;
    } cases[] = {
        {"image_not_png.png", "not a PNG file (bad signature)"},
        {"image_truncated.png", ""}, // libpng's own words; the path is what matters
        {"no_such_image.png", "cannot open for reading"},
    };
    for (const auto& c : cases)
    {
        const std::string path = std::string(TORVANE_FIXTURES_DIR) + "/" + c.file;
        engine::Image image;
        std::string error;
        EXPECT_FALSE(engine::ReadPng(path, image, error)) << c.file;
        EXPECT_TRUE(image.IsEmpty());
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the path.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(WritePng, EmptyImageIsRefused)
{
    std::string error;
    EXPECT_FALSE(engine::WritePng(TempPath("empty.png"), engine::Image{}, error));
    EXPECT_NE(error.find("no pixels to write"), std::string::npos);
}
