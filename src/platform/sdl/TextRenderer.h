#pragma once

#include "platform/core/Math.h"
#include "platform/draw/Canvas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine
{

class Renderer2D;

/// Where the fonts come from and how many rendered strings to keep.
struct FontSettings
{
    std::string regularPath; ///< a TrueType file; empty: ask fontconfig for "DejaVu Sans", else any sans
    std::string boldPath;    ///< empty: ask fontconfig for "DejaVu Sans:bold"; falls back to the regular font
    int maxCachedStrings = 512; ///< rendered strings kept; the least recently drawn one goes first
};

/// The defaults of FontSettings.
FontSettings DefaultFontSettings();

/// Draws text through a Renderer2D with SDL2_ttf.
///
/// Each distinct (string, size, boldness, outline) is rendered once into a white texture and kept in a
/// cache; drawing tints it, so colours and shadows cost nothing extra. Drawing a cached string allocates
/// nothing. If no font can be opened, one error is logged and all drawing and measuring does nothing
/// (sizes read 0): the game keeps running without text.
class TextRenderer
{
public:
    /// Opens the fonts. `renderer` must outlive this object.
    explicit TextRenderer(Renderer2D& renderer, const FontSettings& settings = DefaultFontSettings());
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;
    ~TextRenderer();

    /// True when a font was opened.
    bool HasFont() const;
    /// The font file in use ("" without a font).
    const std::string& FontPath(bool isBold) const;

    /// Width and height in pixels that `text` takes in `style` (effects not included).
    Vec2 MeasureText(std::string_view text, const TextStyle& style);
    /// Draws UTF-8 `text` anchored at `position` (in the renderer's current space; the letters are
    /// always upright and sized in pixels) placed by the style's alignment. '\n' starts a new line;
    /// the lines of a block line up left, centred or right as the block does.
    void DrawText(std::string_view text, Vec2 position, const TextStyle& style);

    /// Number of strings currently cached.
    int CachedStringCount() const;
    /// Drops every cached string (their textures are freed).
    void ClearCache();

    /// The file fontconfig offers for `pattern` (e.g. "DejaVu Sans:bold"); empty when there is none.
    static std::string FindFontFile(std::string_view pattern);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace engine
