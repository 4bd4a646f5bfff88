#pragma once

#include "platform/draw/Camera.h"
#include "platform/draw/Canvas.h"
#include "platform/sdl/Texture.h"

#include <cstdint>
#include <vector>

namespace engine
{

class Renderer2D;
class TextRenderer;

/// The Canvas of a window or offscreen surface: shapes through Renderer2D, text through TextRenderer.
/// Both must outlive it.
///
/// Pictures (DrawPicture) are kept as textures: the first time a key is drawn at a scale, the picture
/// is drawn into textures of at most 2048 pixels a side at the screen's pixel size, and from then on
/// those are drawn where its bounds lie now, until the key or the scale changes (a resize). Pictures
/// not drawn for a while are let go; beyond `MAX_PICTURE_PIXELS` kept at once, pictures are drawn
/// as shapes every frame as before. No picture is made on the first frame and at most one on each
/// frame after it; until then a picture is drawn as shapes.
class SdlCanvas final : public Canvas
{
public:
    SdlCanvas(Renderer2D& renderer, TextRenderer& text);

    void SetSpace(DrawSpace space) override;
    DrawSpace Space() const override;
    void SetCamera(const Camera* camera) override;
    float UiScale() const override;
    int TargetWidthPx() const override;
    int TargetHeightPx() const override;
    void SetClip(Vec2 cornerA, Vec2 cornerB) override;
    void ClearClip() override;
    void DrawStroke(Vec2 a, Vec2 b, float width, Color color) override;
    void DrawPolyline(std::span<const Vec2> points, float width, Color color, bool isClosed) override;
    void FillDisc(Vec2 center, float radius, Color color) override;
    void DrawRing(Vec2 center, float radius, float width, Color color) override;
    void FillPolygon(std::span<const Vec2> points, Color color) override;
    void FillRect(Vec2 cornerA, Vec2 cornerB, Color color) override;
    void FillRoundedRect(Vec2 cornerA, Vec2 cornerB, float cornerRadius, Color color) override;
    void FillGradientRect(Vec2 cornerA, Vec2 cornerB, Color from, Color to,
                          GradientDirection direction) override;
    void DrawText(std::string_view text, Vec2 position, const TextStyle& style) override;
    Vec2 MeasureText(std::string_view text, const TextStyle& style) override;
    void DrawPicture(std::uint64_t key, const WorldRect& bounds, PictureDrawer draw, const void* context) override;

    /// Keeping pictures as textures on (the default) or off (every picture drawn as shapes).
    void SetKeepingPictures(bool isKeeping);
    /// Pixels kept in picture textures now.
    std::int64_t KeptPicturePixels() const;
    /// Pictures drawn into textures so far (each one once per key and scale while it is kept).
    int PicturesBuilt() const { return picturesBuilt; }

    static constexpr std::int64_t MAX_PICTURE_PIXELS = 24'000'000;
    static constexpr int MAX_TILE_PX = 2048;
    static constexpr std::uint64_t FRAMES_KEPT_UNUSED = 60;

private:
    struct Tile
    {
        Texture texture;
        Vec2 offsetPx; // its top-left corner from the picture's
    };
    struct Picture
    {
        std::uint64_t key = 0;
        float pixelsPerUnit = 0.f;
        Vec2 builtAt;    // bounds.min when drawn into the tiles
        Vec2 topLeft;    // the top-left corner of the tiles then, world units
        std::vector<Tile> tiles;
        std::int64_t pixels = 0;
        std::uint64_t lastUsedFrame = 0;
    };

    Picture* BuildPicture(std::uint64_t key, const WorldRect& bounds, float pixelsPerUnit, PictureDrawer draw,
                          const void* context);
    void ForgetUnusedPictures();

    Renderer2D& renderer;
    TextRenderer& text;
    std::vector<Picture> pictures;
    bool isKeepingPictures = true;
    int picturesBuilt = 0;
    std::uint64_t lastBuildFrame = 0;
    std::uint64_t lastSweepFrame = 0;
};

} // namespace engine
