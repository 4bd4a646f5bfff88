/*
 * Draws strings into offscreen frames and judges the result by scanning the pixels, since glyph
 * shapes depend on the font at hand. FindPixels reduces a frame to the bounding box and count of
 * the pixels that a predicate accepts, and the tests compare that box with anchors and with
 * MeasureText. The fixture adds a text renderer on top of the base renderer and skips when no font
 * is found. The remaining tests cover the string cache, allocation-free redrawing, multi-line
 * measuring and the behaviour without a font.
 */
#include "platform/sdl/TextRenderer.h"

#include "AllocationCounter.h"
#include "OffscreenFixture.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Color;
using engine::TextAlign;
using engine::TextEffect;
using engine::TextStyle;
using engine::TextVerticalAlign;
using engine::Vec2;

namespace
{

constexpr Color BACKGROUND = {0.f, 0.f, 0.f, 1.f};
constexpr Color YELLOW = {1.f, 1.f, 0.f, 1.f};

// Starts inverted, with the minimums at 1048576 and the maximums at -1, so the first matching
// pixel sets all four bounds. Both ends are inclusive: matches at (3, 5) and (7, 6) give x 3 to 7,
// y 5 to 6 and a count of 2. With no match the bounds keep their starting values and mean nothing,
// so check `count` before relying on them.
struct PixelBox
{
    int minX = 1 << 20;
    int minY = 1 << 20;
    int maxX = -1;
    int maxY = -1;
    int count = 0;
};

// Bounding box of the pixels for which `isWanted` holds.
template <typename Predicate> PixelBox FindPixels(const engine::Image& image, Predicate isWanted)
{
    PixelBox box;
    for (int y = 0; y < image.heightPx; ++y)
        for (int x = 0; x < image.widthPx; ++x)
            if (isWanted(image.At(x, y)))
            {
                box.minX = std::min(box.minX, x);
                box.minY = std::min(box.minY, y);
                box.maxX = std::max(box.maxX, x);
                box.maxY = std::max(box.maxY, y);
                ++box.count;
            }
    return box;
}

// Alpha is ignored and the three channels are summed, so faint antialiased edges stay out: grey
// 0.05 sums to 0.15 and is dropped, grey 0.2 sums to 0.6 and counts.
bool IsLit(Color c)
{
    return c.r + c.g + c.b > 0.3f;
}

} // namespace

// Order matters at both ends: the text renderer is built from the base fixture's renderer, so it
// is created after the base set-up and destroyed before the base tear-down.
class TextRendererTest : public OffscreenTest
{
protected:
    void SetUp() override
    {
        OffscreenTest::SetUp();
        text = std::make_unique<engine::TextRenderer>(*renderer);
        // Skipping here keeps the test body from running, but GoogleTest still calls TearDown,
        // which copes with that because `text` is already set.
        if (!text->HasFont())
            GTEST_SKIP() << "no font on this machine";
    }
    void TearDown() override
    {
        text.reset();
        OffscreenTest::TearDown();
    }
    std::unique_ptr<engine::TextRenderer> text;
};

TEST_F(TextRendererTest, DrawsLettersInTheirColour)
{
    renderer->BeginFrame(BACKGROUND);
    TextStyle style;
    style.color = YELLOW;
    style.sizePx = 32.f;
    text->DrawText("Torvane 123", {10.f, 10.f}, style);
    const engine::Image image = Frame();
    // Only nearly solid yellow counts. An edge pixel half covered over black has red and green
    // near 0.5 and fails the 0.9 limit.
    const PixelBox yellow = FindPixels(image, [](Color c) { return c.r > 0.9f && c.g > 0.9f && c.b < 0.1f; });
    EXPECT_GT(yellow.count, 100);
    EXPECT_GE(yellow.minX, 10);
    EXPECT_GE(yellow.minY, 10);
    const PixelBox other = FindPixels(image, [](Color c) { return c.b > 0.1f; });
    EXPECT_EQ(other.count, 0); // white glyphs tinted yellow leave no blue anywhere
}

TEST_F(TextRendererTest, AlignmentPlacesTheTextAgainstItsAnchor)
{
    const Vec2 anchor{160.f, 120.f};
    const struct
    {
        TextAlign align;
        TextVerticalAlign verticalAlign;
    } cases[] = {
        {TextAlign::LEFT, TextVerticalAlign::TOP},
        {TextAlign::CENTER, TextVerticalAlign::MIDDLE},
        {TextAlign::RIGHT, TextVerticalAlign::BOTTOM},
        {TextAlign::CENTER, TextVerticalAlign::TOP},
    };
    for (const auto& c : cases)
    {
        // Packs both alignments into one number for the failure output: tens for the horizontal
        // value, units for the vertical one.
        SCOPED_TRACE(static_cast<int>(c.align) * 10 + static_cast<int>(c.verticalAlign));
        TextStyle style;
        style.sizePx = 28.f;
        style.align = c.align;
        style.verticalAlign = c.verticalAlign;
        // Measured with the same style that is drawn, because the expected edges below are worked
        // out from this size.
        const Vec2 size = text->MeasureText("HHHH", style);
        ASSERT_GT(size.x, 40.f);
        renderer->BeginFrame(BACKGROUND);
        text->DrawText("HHHH", anchor, style);
        const PixelBox box = FindPixels(Frame(), IsLit);
        renderer->EndFrame();
        // For a measured width of 80 and the anchor at x 160, the left edge is expected at 160 for
        // LEFT, 120 for CENTER and 80 for RIGHT.
        ASSERT_GT(box.count, 0);
        // "H" fills its advance nearly edge to edge, so the ink box tracks the measured box closely.
        const float left = c.align == TextAlign::LEFT     ? anchor.x
                           : c.align == TextAlign::CENTER ? anchor.x - size.x * 0.5f
                                                          : anchor.x - size.x;
        EXPECT_NEAR(box.minX, left, 5.f);
        // maxX is the last lit pixel, not the edge after it, so even a perfect fit comes out one
        // below this sum.
        EXPECT_NEAR(box.maxX, left + size.x, 6.f);
        const float top = c.verticalAlign == TextVerticalAlign::TOP      ? anchor.y
                          : c.verticalAlign == TextVerticalAlign::MIDDLE ? anchor.y - size.y * 0.5f
                                                                         : anchor.y - size.y;
        // Vertically the ink only has to stay inside the measured box, give or take a pixel,
        // because a font's line height also leaves room above and below capital letters.
        EXPECT_GE(box.minY, top - 1.f);
        EXPECT_LE(box.maxY, top + size.y + 1.f);
    }
}

TEST_F(TextRendererTest, OutlineAndShadowDrawTheEffectColourAroundTheLetters)
{
    const struct
    {
        TextEffect effect;
        // With an effect size of 3, the outline reaches three pixels past the letters on the left,
        // hence -3, while the shadow's visible left edge sits three pixels to the right, hence 3.
        int redLeftOfWhitePx; // where the effect's leftmost pixel sits against the letters' own
    } cases[] = {{TextEffect::OUTLINE, -3}, {TextEffect::SHADOW, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.effect));
        TextStyle style;
        style.sizePx = 30.f;
        style.color = Color::White();
        style.effect = c.effect;
        style.effectColor = {1.f, 0.f, 0.f, 1.f};
        style.effectSizePx = 3.f;
        // The blue background has no red in it, so it can match neither the white nor the red
        // predicate below.
        renderer->BeginFrame({0.f, 0.f, 1.f, 1.f});
        text->DrawText("Win", {40.f, 40.f}, style);
        const engine::Image image = Frame();
        renderer->EndFrame();
        const PixelBox white =
            FindPixels(image, [](Color p) { return p.r > 0.9f && p.g > 0.9f && p.b > 0.9f; });
        const PixelBox red =
            FindPixels(image, [](Color p) { return p.r > 0.9f && p.g < 0.1f && p.b < 0.1f; });
        ASSERT_GT(white.count, 0);
        ASSERT_GT(red.count, 0);
        EXPECT_NEAR(red.minX - white.minX, c.redLeftOfWhitePx, 1);
        EXPECT_GT(red.maxY, white.maxY); // both reach below the letters
    }
}

TEST_F(TextRendererTest, CacheKeepsEachStringOnceUpToItsCap)
{
    engine::FontSettings settings;
    settings.maxCachedStrings = 3;
    // A separate renderer with its own small cap, so nothing cached by the fixture's `text`
    // affects the counts.
    engine::TextRenderer small(*renderer, settings);
    renderer->BeginFrame(BACKGROUND);
    const TextStyle style;
    small.DrawText("gold", {0, 0}, style);
    // Same string and style at another position: the position is not part of what identifies an
    // entry, so the count stays at 1.
    small.DrawText("gold", {0, 40}, style);
    EXPECT_EQ(small.CachedStringCount(), 1);
    TextStyle bigger = style;
    bigger.sizePx = 40.f;
    small.DrawText("gold", {0, 80}, bigger); // another size is another entry
    EXPECT_EQ(small.CachedStringCount(), 2);
    // These four bring the distinct entries to six against a cap of 3, so older ones must have
    // made way. Which ones were dropped is not checked.
    for (const char* s : {"a", "b", "c", "d"})
        small.DrawText(s, {100, 0}, style);
    EXPECT_EQ(small.CachedStringCount(), 3);
    renderer->EndFrame();
}

TEST_F(TextRendererTest, DrawingACachedStringAllocatesNothing)
{
    TextStyle style;
    style.effect = TextEffect::OUTLINE;
    // At 68 characters this exceeds the inline buffer of the common std::string implementations,
    // so copying it into a new string during a lookup would reach the heap and be counted.
    const std::string label = "Population 12/40: a label long enough to defeat small-string storage";
    renderer->BeginFrame(BACKGROUND);
    // A warm-up round outside the counted part: the first draw may allocate while it renders and
    // caches the text.
    text->DrawText(label, {5, 5}, style);
    (void)text->MeasureText(label, style);
    renderer->EndFrame();
    alloc_counter::Start();
    // Whole frames are repeated, so BeginFrame and EndFrame must not allocate either.
    for (int i = 0; i < 5; ++i)
    {
        renderer->BeginFrame(BACKGROUND);
        text->DrawText(label, {5, 5}, style);
        (void)text->MeasureText(label, style);
        renderer->EndFrame();
    }
    EXPECT_EQ(alloc_counter::Stop(), 0u);
}

TEST_F(TextRendererTest, MeasureGrowsWithLengthAndSize)
{
    TextStyle style;
    const Vec2 short24 = text->MeasureText("Gold", style);
    const Vec2 long24 = text->MeasureText("Gold mine", style);
    style.sizePx = 48.f;
    const Vec2 short48 = text->MeasureText("Gold", style);
    EXPECT_GT(long24.x, short24.x);
    EXPECT_GT(short48.y, short24.y * 1.7f);
    // Empty text measures as zero in both directions, not as one empty line with a height.
    EXPECT_EQ(text->MeasureText("", style), Vec2());
}

TEST_F(TextRendererTest, MeasureOfSeveralLinesMatchesWhatIsDrawn)
{
    // The last string has an empty line in the middle and ends with a break, the places where
    // measuring and rendering could disagree on the number of lines.
    const char* texts[] = {"Night 3", "Victory!\nThe statue has fallen", "a\n\nccc\n"};
    for (const char* s : texts)
    {
        SCOPED_TRACE(s);
        TextStyle style;
        style.align = TextAlign::CENTER;
        const Vec2 measured = text->MeasureText(s, style); // before drawing: computed by SDL_ttf
        renderer->BeginFrame(BACKGROUND);
        text->DrawText(s, {160.f, 10.f}, style);
        renderer->EndFrame();
        const Vec2 cached = text->MeasureText(s, style); // after drawing: the rendered texture's size
        EXPECT_NEAR(measured.x, cached.x, 1.f);
        EXPECT_NEAR(measured.y, cached.y, 1.f);
    }
    TextStyle style;
    // Two lines need not be exactly twice as tall as one: if one line measures 30, the pair must
    // exceed 54.
    EXPECT_GT(text->MeasureText("one\ntwo", style).y, text->MeasureText("one", style).y * 1.8f);
}

TEST(TextRendererWithoutFont, LogsOnceAndDrawsNothing)
{
    std::string error;
    auto window = engine::Window::OpenOffscreen(64, 64, error);
    ASSERT_NE(window, nullptr) << error;
    engine::Renderer2D renderer(*window);
    std::vector<std::string> errors;
    engine::SetLogQuiet(true);
    // Installed before the text renderer exists, so an error raised in its constructor is captured
    // as well as one raised while drawing.
    engine::SetLogSink(
        [](engine::LogLevel level, std::string_view line, void* context)
        {
            if (level == engine::LogLevel::ERROR)
                static_cast<std::vector<std::string>*>(context)->emplace_back(line);
        },
        &errors);
    engine::FontSettings settings;
    settings.regularPath = "/no/such/font.ttf";
    engine::TextRenderer text(renderer, settings);
    renderer.BeginFrame(BACKGROUND);
    text.DrawText("hello", {1, 1}, TextStyle{});
    text.DrawText("again", {1, 20}, TextStyle{});
    engine::Image image;
    ASSERT_TRUE(renderer.ReadPixels(image));
    engine::SetLogSink(nullptr, nullptr);
    engine::SetLogQuiet(false);

    EXPECT_FALSE(text.HasFont());
    EXPECT_EQ(text.MeasureText("hello", TextStyle{}), Vec2());
    // Two strings were drawn, yet one error is expected: the missing font is reported once, not
    // for each draw.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/no/such/font.ttf"), std::string::npos);
    EXPECT_EQ(FindPixels(image, IsLit).count, 0);
}
