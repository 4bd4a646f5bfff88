#pragma once

#include "platform/draw/Drawable.h"

#include <memory>

namespace engine
{
class JsonReader;
}
class Unit;

/// The bar over a unit: a filled bar in the team's colour and one status picture (poison, slow or
/// burn). Drawn in world space on the overlay layer, centred on its object.
class HealthBar final : public engine::DrawableOf<HealthBar>
{
public:
    /// Which status picture the indicator shows.
    enum class Status
    {
        NONE,
        POISON,
        SLOW,
        BURN,
    };

    // authored
    engine::Color goodColor = engine::Color::FromRgba8(60, 200, 60);  ///< the friendly team's bar
    engine::Color badColor = engine::Color::FromRgba8(210, 40, 40);   ///< every other bar
    engine::Vec2 sizeWorld{1.6f, 0.22f};                             ///< bar size before the object's scale
    engine::Color backColor{0.f, 0.f, 0.f, 0.6f};
    engine::Color frameColor{0.f, 0.f, 0.f, 0.85f}; ///< the thin frame round the bar

    // live state
    float fill = 1.f;                           ///< `bar`'s fill amount in [0, 1]
    engine::Color barColor = goodColor;         ///< colour the bar is drawn in
    Status statusIndicator = Status::NONE;      ///< NONE: the indicator is hidden

    HealthBar() { sortingLayer = engine::SortingLayers::OVERLAY; }

    /// Moves the fill toward `r` by lerp factor `l`.
    void SetBarAmount(float r, float l);
    /// Shows slow, else burn, else poison, else hides the indicator.
    void UpdateStatus(const Unit& unit);
    /// Shown means its object is active.
    bool IsShown() const;
    void Show(bool isShown);

    void Awake() override;
    void Draw(engine::Canvas& canvas) override;
    bool GetWorldBounds(engine::WorldRect& bounds) const override;

    /// { "type": "HealthBar", "goodColor": [r,g,b,a], "badColor": [...], "size": [w, h] }
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);
};
