#include "platform/sdl/SdlCanvas.h"

#include "platform/core/Log.h"
#include "platform/sdl/Renderer2D.h"
#include "platform/sdl/TextRenderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine
{

SdlCanvas::SdlCanvas(Renderer2D& r, TextRenderer& t) : renderer(r), text(t) {}

void SdlCanvas::SetSpace(DrawSpace space)
{
    renderer.SetSpace(space);
}
DrawSpace SdlCanvas::Space() const
{
    return renderer.Space();
}
void SdlCanvas::SetCamera(const Camera* camera)
{
    renderer.SetCamera(camera);
}
float SdlCanvas::UiScale() const
{
    return renderer.UiScale();
}
int SdlCanvas::TargetWidthPx() const
{
    return renderer.TargetWidthPx();
}
int SdlCanvas::TargetHeightPx() const
{
    return renderer.TargetHeightPx();
}
void SdlCanvas::SetClip(Vec2 a, Vec2 b)
{
    renderer.SetClip(a, b);
}
void SdlCanvas::ClearClip()
{
    renderer.ClearClip();
}
void SdlCanvas::DrawStroke(Vec2 a, Vec2 b, float width, Color color)
{
    renderer.DrawStroke(a, b, width, color);
}
void SdlCanvas::DrawPolyline(std::span<const Vec2> points, float width, Color color, bool isClosed)
{
    renderer.DrawPolyline(points, width, color, isClosed);
}
void SdlCanvas::FillDisc(Vec2 center, float radius, Color color)
{
    renderer.FillDisc(center, radius, color);
}
void SdlCanvas::DrawRing(Vec2 center, float radius, float width, Color color)
{
    renderer.DrawRing(center, radius, width, color);
}
void SdlCanvas::FillPolygon(std::span<const Vec2> points, Color color)
{
    renderer.FillPolygon(points, color);
}
void SdlCanvas::FillRect(Vec2 a, Vec2 b, Color color)
{
    renderer.FillRect(a, b, color);
}
void SdlCanvas::FillRoundedRect(Vec2 a, Vec2 b, float cornerRadius, Color color)
{
    renderer.FillRoundedRect(a, b, cornerRadius, color);
}
void SdlCanvas::FillGradientRect(Vec2 a, Vec2 b, Color from, Color to, GradientDirection direction)
{
    renderer.FillGradientRect(a, b, from, to, direction);
}
void SdlCanvas::DrawText(std::string_view s, Vec2 position, const TextStyle& style)
{
    text.DrawText(s, position, style);
}
Vec2 SdlCanvas::MeasureText(std::string_view s, const TextStyle& style)
{
    return text.MeasureText(s, style);
}

// pictures ---------------------------------------------------------------------------------------

void SdlCanvas::SetKeepingPictures(bool isKeeping)
{
    isKeepingPictures = isKeeping;
    if (!isKeeping)
        pictures.clear();
}

std::int64_t SdlCanvas::KeptPicturePixels() const
{
    std::int64_t pixels = 0;
    for (const Picture& p : pictures)
        pixels += p.pixels;
    return pixels;
}

void SdlCanvas::ForgetUnusedPictures()
{
    const std::uint64_t now = renderer.FrameIndex();
    std::erase_if(pictures, [now](const Picture& p) { return now - p.lastUsedFrame > FRAMES_KEPT_UNUSED; });
}

void SdlCanvas::DrawPicture(std::uint64_t key, const WorldRect& bounds, PictureDrawer draw, const void* context)
{
    if (key == 0 || !isKeepingPictures || renderer.Space() != DrawSpace::WORLD)
    {
        draw(*this, context);
        return;
    }
    const std::uint64_t frameNow = renderer.FrameIndex();
    if (frameNow != lastSweepFrame)
    {
        // The pictures of a scene left behind go within a second, before the next scene's are made.
        lastSweepFrame = frameNow;
        ForgetUnusedPictures();
    }
    // World units to pixels of the target (only the camera's x and y move between frames).
    const float pixelsPerUnit = renderer.PixelsPerUnit();
    Picture* picture = nullptr;
    for (Picture& p : pictures)
        if (p.key == key && p.pixelsPerUnit == pixelsPerUnit)
            picture = &p;
    // Drawing a picture costs a few frames' worth of time: none is made on the first frame (the
    // game shows itself sooner) and at most one a frame after it, the others drawn as shapes
    // until their turn.
    if (!picture && frameNow > 1 && frameNow != lastBuildFrame)
    {
        lastBuildFrame = frameNow;
        picture = BuildPicture(key, bounds, pixelsPerUnit, draw, context);
    }
    if (!picture)
    {
        draw(*this, context);
        return;
    }
    picture->lastUsedFrame = renderer.FrameIndex();
    // The picture lands on whole pixels, as it was drawn: a texel per pixel keeps it as sharp as the
    // shapes (shown between pixels, the filtering would blur every edge of it), and the tiles keep
    // their seams closed since they all move by the same rounded amount.
    const Vec2 topLeftPx = renderer.ToPixels(picture->topLeft + (bounds.min - picture->builtAt));
    const Vec2 cornerPx{std::round(topLeftPx.x), std::round(topLeftPx.y)};
    renderer.SetSpace(DrawSpace::SCREEN);
    for (const Tile& tile : picture->tiles)
    {
        const Vec2 a = cornerPx + tile.offsetPx;
        renderer.DrawTexture(tile.texture, a, {a.x + static_cast<float>(tile.texture.WidthPx()),
                                              a.y + static_cast<float>(tile.texture.HeightPx())});
    }
    renderer.SetSpace(DrawSpace::WORLD);
}

SdlCanvas::Picture* SdlCanvas::BuildPicture(std::uint64_t key, const WorldRect& bounds, float pixelsPerUnit,
                                            PictureDrawer draw, const void* context)
{
    ForgetUnusedPictures();
    if (!(pixelsPerUnit > 0.f))
        return nullptr;
    // A pixel of margin all round, so the shapes' soft edges are kept whole.
    const int widthPx = static_cast<int>(std::ceil((bounds.max.x - bounds.min.x) * pixelsPerUnit)) + 2;
    const int heightPx = static_cast<int>(std::ceil((bounds.max.y - bounds.min.y) * pixelsPerUnit)) + 2;
    const std::int64_t pixels = static_cast<std::int64_t>(widthPx) * heightPx;
    if (widthPx <= 2 || heightPx <= 2 || KeptPicturePixels() + pixels > MAX_PICTURE_PIXELS)
        return nullptr;
    const Vec2 origin{bounds.min.x - 1.f / pixelsPerUnit, bounds.max.y + 1.f / pixelsPerUnit}; // top-left
    const int tileSide = std::min(MAX_TILE_PX, renderer.MaxTextureSizePx());

    Picture picture;
    picture.key = key;
    picture.pixelsPerUnit = pixelsPerUnit;
    picture.builtAt = bounds.min;
    picture.topLeft = origin;
    picture.pixels = pixels;
    const Camera* previousCamera = renderer.GetCamera();
    for (int y0 = 0; y0 < heightPx; y0 += tileSide)
        for (int x0 = 0; x0 < widthPx; x0 += tileSide)
        {
            const int w = std::min(tileSide, widthPx - x0);
            const int h = std::min(tileSide, heightPx - y0);
            const WorldRect rect{{origin.x + static_cast<float>(x0) / pixelsPerUnit,
                                  origin.y - static_cast<float>(y0 + h) / pixelsPerUnit},
                                 {origin.x + static_cast<float>(x0 + w) / pixelsPerUnit,
                                  origin.y - static_cast<float>(y0) / pixelsPerUnit}};
            // A camera that sees exactly this tile at the screen's pixel size.
            Camera tileCamera;
            tileCamera.SetScreenSizePx(w, h);
            tileCamera.SetOrthographicSize(static_cast<float>(h) * 0.5f / pixelsPerUnit);
            tileCamera.SetPosition({rect.Center().x, rect.Center().y, -10.f});
            Texture texture = renderer.BuildTexture(w, h,
                                                    [&](Renderer2D& r)
                                                    {
                                                        r.SetCamera(&tileCamera);
                                                        r.SetSpace(DrawSpace::WORLD);
                                                        draw(*this, context);
                                                    });
            renderer.SetCamera(previousCamera);
            if (!texture.IsValid())
                return nullptr;
            picture.tiles.push_back({std::move(texture), {static_cast<float>(x0), static_cast<float>(y0)}});
        }
    Log(fmt::format("Kept a picture of {}x{} pixels in {} textures", widthPx, heightPx, picture.tiles.size()));
    ++picturesBuilt;
    pictures.push_back(std::move(picture));
    return &pictures.back();
}

} // namespace engine
