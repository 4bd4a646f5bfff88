/*
 * Draws and measures UTF-8 text by letting SDL_ttf render whole strings into white textures, which
 * are cached and then submitted as tinted rectangles through Renderer2D. The constructor finds and
 * opens a regular and a bold font; without a regular one, drawing does nothing and measuring gives
 * zero. DrawText turns the style into whole pixel sizes, gets the textures from Impl::Get
 * (rendered on a miss), shifts the anchor by the block's size and draws in SCREEN space.
 * MeasureText looks in the same cache first and otherwise adds up line sizes without rendering.
 * Size and outline are state of the shared font objects, so they are set again before each use.
 */
#include "platform/sdl/TextRenderer.h"

#include "platform/core/Log.h"
#include "platform/sdl/Renderer2D.h"
#include "platform/sdl/Texture.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace engine
{

FontSettings DefaultFontSettings()
{
    return FontSettings{};
}

namespace
{

// Colours and the kind of effect are not part of the key: the textures are white and get their
// colour when drawn, so a string that changes colour needs no new rendering.
struct CacheKey
{
    std::string text;
    int sizePx = 0;
    bool isBold = false;
    int outlinePx = 0;
    int lineAlign = TTF_WRAPPED_ALIGN_LEFT; // only differs for text of several lines
};

// The same fields as CacheKey without owning the text. It is meant for a lookup within one call;
// an entry that stays in the cache gets a CacheKey with its own copy of the string.
struct CacheKeyView
{
    std::string_view text;
    int sizePx = 0;
    bool isBold = false;
    int outlinePx = 0;
    int lineAlign = TTF_WRAPPED_ALIGN_LEFT;
};

// Ordered by a view of the key so a lookup with a string_view needs no std::string (no allocation).
struct CacheKeyLess
{
    using is_transparent = void;
    static CacheKeyView View(const CacheKey& k)
    {
        return {k.text, k.sizePx, k.isBold, k.outlinePx, k.lineAlign};
    }
    static CacheKeyView View(const CacheKeyView& k) { return k; }
    template <typename A, typename B> bool operator()(const A& a, const B& b) const
    {
        const CacheKeyView x = View(a);
        const CacheKeyView y = View(b);
        return std::tie(x.sizePx, x.isBold, x.outlinePx, x.text) <
               std::tie(y.sizePx, y.isBold, y.outlinePx, y.text);
    }
};

struct CachedText
{
    // Also serves as the shadow, drawn a second time in the effect colour.
    Texture body;    // the letters in white
    Texture outline; // the letters grown by the outline, in white; empty without an outline
    Vec2 sizePx;     // of the body
    // Value of Impl::useCounter at the last Get, not a time: the smallest one is evicted first.
    std::uint64_t lastUsed = 0;
};

// Rounds to the nearest pixel, halves up: 13.5 gives 14 and 0.4 gives 0. Negative sizes and NaN
// become 0 too (fmax returns the operand that is a number), and callers treat 0 as no text or no
// effect.
int RoundedPx(float px)
{
    return static_cast<int>(std::lround(std::fmax(px, 0.f)));
}

// Lines of a text block line up against each other the way the block lines up against its anchor.
int LineAlign(std::string_view text, TextAlign align)
{
    // Alignment inside the block means nothing for a single line, so such text gets one fixed
    // value whatever its style says.
    if (text.find('\n') == std::string_view::npos)
        return TTF_WRAPPED_ALIGN_LEFT;
    return align == TextAlign::CENTER  ? TTF_WRAPPED_ALIGN_CENTER
           : align == TextAlign::RIGHT ? TTF_WRAPPED_ALIGN_RIGHT
                                       : TTF_WRAPPED_ALIGN_LEFT;
}

} // namespace

struct TextRenderer::Impl
{
    Renderer2D& renderer;
    TTF_Font* regular = nullptr; // owned
    TTF_Font* bold = nullptr;    // owned; may be the same file as regular but is its own object
    std::string regularPath;
    std::string boldPath;
    bool hasInitialisedTtf = false;
    int maxCachedStrings = 512;
    std::map<CacheKey, CachedText, CacheKeyLess> cache;
    std::uint64_t useCounter = 0;
    std::string scratch; // null-terminated copy of a string for SDL_ttf (reserved)

    explicit Impl(Renderer2D& r) : renderer(r) {}

    // Falls back to the regular font when no bold one was opened; null only when there is no font
    // at all.
    TTF_Font* Font(bool isBold) const { return isBold && bold != nullptr ? bold : regular; }

    // A string_view need not end in a null, which SDL_ttf requires. The pointer is into `scratch`,
    // so it holds only until the next call. Strings within the reserved capacity are copied
    // without allocating.
    const char* Terminated(std::string_view text)
    {
        scratch.assign(text.data(), text.size());
        return scratch.c_str();
    }

    // Takes over `surface` and frees it whether or not the texture could be made; the size is read
    // before that. A null surface, as a failed render returns, gives an empty Texture, so callers
    // check only IsValid().
    Texture ToTexture(SDL_Surface* surface)
    {
        if (surface == nullptr)
            return {};
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer.NativeRenderer(), surface);
        const int w = surface->w;
        const int h = surface->h;
        SDL_FreeSurface(surface);
        if (texture == nullptr)
            return {};
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        return Texture(texture, w, h);
    }

    // Drops the least recently used entries until one more fits: with a limit of 512 and 512
    // entries, one goes and the new one makes 512 again. Each eviction scans the whole cache,
    // which happens only on a miss with a full cache.
    void EvictIfFull()
    {
        while (static_cast<int>(cache.size()) >= maxCachedStrings && !cache.empty())
        {
            auto oldest = cache.begin();
            for (auto it = cache.begin(); it != cache.end(); ++it)
            {
                if (it->second.lastUsed < oldest->second.lastUsed)
                    oldest = it;
            }
            cache.erase(oldest);
        }
    }

    // Renders with the wrapping call and no wrap width: it breaks lines only at '\n'.
    SDL_Surface* Render(TTF_Font* font, std::string_view text, int lineAlign)
    {
        // White leaves the tint unchanged when Renderer2D multiplies the two, so the letters come
        // out in exactly the style's colour.
        const SDL_Color white = {255, 255, 255, 255};
        TTF_SetFontWrappedAlign(font, lineAlign);
        return TTF_RenderUTF8_Blended_Wrapped(font, Terminated(text), white, 0);
    }

    // Returns the cached textures of a string, rendering them on a miss; null without a font, for
    // empty text, for size 0 or when rendering fails. The pointer stays good until its entry is
    // erased, which a later miss (through EvictIfFull) or ClearCache() can do, so use it at once
    // and do not store it.
    const CachedText* Get(std::string_view text, int sizePx, bool isBold, int outlinePx, int lineAlign)
    {
        const CacheKeyView key{text, sizePx, isBold, outlinePx, lineAlign};
        auto found = cache.find(key);
        if (found != cache.end())
        {
            found->second.lastUsed = ++useCounter;
            return &found->second;
        }
        TTF_Font* font = Font(isBold);
        if (font == nullptr || text.empty() || sizePx <= 0)
            return nullptr;
        TTF_SetFontSize(font, sizePx);
        TTF_SetFontOutline(font, 0);
        CachedText entry;
        entry.body = ToTexture(Render(font, text, lineAlign));
        if (!entry.body.IsValid())
        {
            // Nothing is stored for a failure, so the next call with this string tries again and
            // logs again.
            LogWarning(
                fmt::format("TextRenderer: cannot render \"{}\" at {} px: {}", text, sizePx, TTF_GetError()));
            return nullptr;
        }
        entry.sizePx = {static_cast<float>(entry.body.WidthPx()), static_cast<float>(entry.body.HeightPx())};
        if (outlinePx > 0)
        {
            TTF_SetFontOutline(font, outlinePx);
            // If this render fails the entry is kept with an empty outline, and DrawText then
            // draws the letters alone.
            entry.outline = ToTexture(Render(font, text, lineAlign));
            TTF_SetFontOutline(font, 0);
        }
        entry.lastUsed = ++useCounter;
        // Runs before the insertion, so the new entry cannot be the one evicted.
        EvictIfFull();
        auto inserted =
            cache.emplace(CacheKey{std::string(text), sizePx, isBold, outlinePx}, std::move(entry));
        return &inserted.first->second;
    }
};

// On the web only ":bold" in the pattern matters, and the file is opened once to see that it
// exists. Elsewhere fontconfig picks the closest installed font, which may be a different family
// from the one named. Empty when nothing is found.
std::string TextRenderer::FindFontFile(std::string_view pattern)
{
    std::string result;
#ifdef __EMSCRIPTEN__
    // The browser has no font configuration: the page's package brings DejaVu in /fonts.
    const bool isBold = pattern.find(":bold") != std::string_view::npos;
    result = isBold ? "/fonts/DejaVuSans-Bold.ttf" : "/fonts/DejaVuSans.ttf";
    if (SDL_RWops* file = SDL_RWFromFile(result.c_str(), "rb"))
        SDL_RWclose(file);
    else
        result.clear();
    return result;
#else
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return result;
    const std::string patternText(pattern);
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(patternText.c_str()));
    if (query != nullptr)
    {
        // Both substitutions have to come before FcFontMatch: they apply the configured aliases
        // and fill in the properties the pattern leaves open.
        FcConfigSubstitute(config, query, FcMatchPattern);
        FcDefaultSubstitute(query);
        FcResult matchResult = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, query, &matchResult);
        if (match != nullptr)
        {
            FcChar8* file = nullptr;
            // `file` points into `match`, so the path is copied into `result` before the pattern
            // is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
                result = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(query);
    }
    FcConfigDestroy(config);
    return result;
#endif
}

TextRenderer::TextRenderer(Renderer2D& renderer, const FontSettings& settings)
    : impl(std::make_unique<Impl>(renderer))
{
    impl->maxCachedStrings = std::max(1, settings.maxCachedStrings);
    impl->scratch.reserve(1024);
    if (TTF_Init() != 0)
    {
        LogError(
            fmt::format("TextRenderer: SDL_ttf did not start ({}); no text will be drawn", TTF_GetError()));
        // Both fonts stay null, so HasFont() is false and the drawing and measuring calls return
        // early.
        return;
    }
    impl->hasInitialisedTtf = true;

    constexpr int OPEN_SIZE_PX = 24; // resized per string with TTF_SetFontSize
    auto open = [](const std::string& path) -> TTF_Font*
    { return path.empty() ? nullptr : TTF_OpenFont(path.c_str(), OPEN_SIZE_PX); };
    const bool isRegularGiven = !settings.regularPath.empty();
    impl->regularPath = isRegularGiven ? settings.regularPath : FindFontFile("DejaVu Sans");
    impl->regular = open(impl->regularPath);
    // The second search is only for a font we chose ourselves. A path given in the settings that
    // does not open leaves the renderer without a font.
    if (impl->regular == nullptr && !isRegularGiven)
    {
        impl->regularPath = FindFontFile("sans-serif");
        impl->regular = open(impl->regularPath);
    }
    if (impl->regular == nullptr)
    {
        LogError(fmt::format("TextRenderer: no font could be opened (tried \"{}\"); no text will be drawn",
                             impl->regularPath));
        impl->regularPath.clear();
        return;
    }
    impl->boldPath = !settings.boldPath.empty() ? settings.boldPath : FindFontFile("DejaVu Sans:bold");
    impl->bold = open(impl->boldPath);
    if (impl->bold == nullptr)
    {
        LogWarning(fmt::format("TextRenderer: no bold font (tried \"{}\"); bold text uses the regular font",
                               impl->boldPath));
        // FontPath(true) then names the file bold text is really drawn with.
        impl->boldPath = impl->regularPath;
    }
}

TextRenderer::~TextRenderer()
{
    // Fonts have to be closed while SDL_ttf is still running, so TTF_Quit comes last, and only if
    // TTF_Init succeeded.
    impl->cache.clear();
    if (impl->bold != nullptr)
        TTF_CloseFont(impl->bold);
    if (impl->regular != nullptr)
        TTF_CloseFont(impl->regular);
    if (impl->hasInitialisedTtf)
        TTF_Quit();
}

bool TextRenderer::HasFont() const
{
    // The regular font alone decides: the constructor tries the bold one only after the regular
    // one has opened.
    return impl->regular != nullptr;
}

const std::string& TextRenderer::FontPath(bool isBold) const
{
    return isBold ? impl->boldPath : impl->regularPath;
}

int TextRenderer::CachedStringCount() const
{
    return static_cast<int>(impl->cache.size());
}

void TextRenderer::ClearCache()
{
    impl->cache.clear();
}

Vec2 TextRenderer::MeasureText(std::string_view text, const TextStyle& style)
{
    const int sizePx = RoundedPx(style.sizePx);
    if (!HasFont() || text.empty() || sizePx <= 0)
        return {};
    // A string already drawn has its size in the cache; otherwise ask SDL_ttf without rendering.
    const int lineAlign = LineAlign(text, style.align);
    // Plain and shadowed text is stored under outline 0, outlined text under its effect size.
    // Either entry will do, since the stored size is that of the body without its outline. A hit
    // here does not renew lastUsed, so measuring alone does not keep an entry from eviction.
    for (int outlinePx : {0, RoundedPx(style.effectSizePx)})
    {
        auto found = impl->cache.find(CacheKeyView{text, sizePx, style.isBold, outlinePx, lineAlign});
        if (found != impl->cache.end())
            return found->second.sizePx;
    }
    TTF_Font* font = impl->Font(style.isBold);
    TTF_SetFontSize(font, sizePx);
    TTF_SetFontOutline(font, 0);
    // Line by line, as the renderer stacks them: one line skip apart.
    int widestPx = 0;
    int lineCount = 0;
    std::size_t start = 0;
    // A '\n' at the very end starts no line of its own (SDL_ttf draws none).
    const std::size_t lastLineStart = !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size();
    // "a\nb" counts two lines, and so does "a\nb\n": there lastLineStart is 3, and after the
    // second line start is 4, which ends the loop.
    while (start <= lastLineStart)
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        int w = 0;
        int h = 0;
        const std::string_view line = text.substr(start, end - start);
        // An empty line adds no width but still counts towards the height.
        if (!line.empty() && TTF_SizeUTF8(font, impl->Terminated(line), &w, &h) == 0)
            widestPx = std::max(widestPx, w);
        ++lineCount;
        start = end + 1;
    }
    // The last line takes the font's full height, each one before it a line skip: height 28, skip
    // 30 and three lines give 28 + 2 * 30 = 88.
    const int heightPx = TTF_FontHeight(font) + (lineCount - 1) * TTF_FontLineSkip(font);
    return {static_cast<float>(widestPx), static_cast<float>(heightPx)};
}

void TextRenderer::DrawText(std::string_view text, Vec2 position, const TextStyle& style)
{
    if (!HasFont() || text.empty())
        return;
    const int sizePx = RoundedPx(style.sizePx);
    const int effectPx = RoundedPx(style.effectSizePx);
    // A shadow asks for outline 0 and so shares its entry with the plain text.
    const int outlinePx = style.effect == TextEffect::OUTLINE ? effectPx : 0;
    const CachedText* entry = impl->Get(text, sizePx, style.isBold, outlinePx, LineAlign(text, style.align));
    if (entry == nullptr)
        return;

    Renderer2D& renderer = impl->renderer;
    // Must come before the switch to SCREEN below, because `position` is in the caller's space.
    // From here on everything is in target pixels with y pointing down.
    Vec2 origin = renderer.ToPixels(position);
    if (style.align == TextAlign::CENTER)
        origin.x -= entry->sizePx.x * 0.5f;
    else if (style.align == TextAlign::RIGHT)
        origin.x -= entry->sizePx.x;
    if (style.verticalAlign == TextVerticalAlign::MIDDLE)
        origin.y -= entry->sizePx.y * 0.5f;
    else if (style.verticalAlign == TextVerticalAlign::BOTTOM)
        origin.y -= entry->sizePx.y;
    // Whole pixels keep the glyphs sharp.
    origin = {std::round(origin.x), std::round(origin.y)};

    const DrawSpace previous = renderer.Space();
    renderer.SetSpace(DrawSpace::SCREEN);
    if (style.effect == TextEffect::OUTLINE && entry->outline.IsValid())
    {
        // The outline texture reaches outlinePx further out on each side, so it starts that much
        // up and left: with the body at (100, 50) and an outline of 2, at (98, 48).
        const Vec2 at = origin - Vec2{float(outlinePx), float(outlinePx)};
        renderer.DrawTexture(entry->outline, at,
                             at + Vec2{float(entry->outline.WidthPx()), float(entry->outline.HeightPx())},
                             style.effectColor);
    }
    else if (style.effect == TextEffect::SHADOW && effectPx > 0)
    {
        const Vec2 at = origin + Vec2{float(effectPx), float(effectPx)};
        renderer.DrawTexture(entry->body, at, at + entry->sizePx, style.effectColor);
    }
    // Drawn last so that the letters cover their outline or shadow.
    renderer.DrawTexture(entry->body, origin, origin + entry->sizePx, style.color);
    renderer.SetSpace(previous);
}

} // namespace engine
