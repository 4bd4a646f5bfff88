#pragma once

#include "platform/core/Math.h"
#include "platform/ui/UiGraphic.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class JsonReader;
struct AttachmentShape;
} // namespace engine
namespace Torvane
{
struct Skin;
}

/// A skin's picture on a card: one of the figure's attachments (a sword, a shield, a hat) drawn as the
/// figure draws it, fitted into the widget's rectangle with a margin and turned by `rotationDegrees`
/// (a sword lies along its bone; a card shows it upright at a slant). Team-coloured parts take the
/// player's blue. Draws nothing while it has no picture.
class SkinPicture final : public engine::UiGraphicOf<SkinPicture>
{
public:
    /// Which of a skin's pictures stands for it: the last (top level) picture of the weapon for the
    /// Ruriduzuze and the miner, of the shield ("Arrow1") for the Zovuvazi, of the hat for the Zavazezo;
    /// for any other kind the first slot with pictures among helmet, bag, weapon and quiver. False when
    /// the skin has none.
    static bool GetSpriteForSkin(const Torvane::Skin& skin, std::string& slot, std::string& attachment);

    /// Shows the picture of `skin` (`GetSpriteForSkin`); nothing when it has none.
    void ShowSkin(const Torvane::Skin& skin);
    /// Shows the attachment `attachment` of slot `slot` of figure `skeletonName`; nothing for an unknown one.
    void Show(std::string_view skeletonName, std::string_view slot, std::string_view attachment);
    /// Whether a picture is shown.
    bool HasPicture() const { return shape != nullptr; }

    void Draw(engine::Canvas& canvas) override;

    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    float rotationDegrees = 0.f; ///< counter-clockwise turn of the picture
    float marginFraction = 0.08f; ///< space left around it, a share of the rectangle

private:
    void DrawShape(engine::Canvas& canvas, const engine::AttachmentShape& part, float scale, engine::Vec2 offset);
    engine::Vec2 Place(engine::Vec2 point, float scale, engine::Vec2 offset) const;

    const engine::AttachmentShape* shape = nullptr; // owned by the cached skeleton data
    engine::Vec2 boundsMin{}, boundsMax{};           // of the turned picture, skeleton units
    std::vector<engine::Vec2> points;                // scratch for polygons (kept between draws)
};
