#pragma once

#include "platform/core/Math.h"
#include "platform/ui/UiGraphic.h"

#include <array>
#include <memory>

class Team;

/// The strip along the top of the battle HUD: a map of the whole field from the player's castle to
/// the enemy's. It shows both statues with their health, both armies as dots (by lane, so a shield
/// wall reads as a wall), the two walls, the gold mines still holding gold, and the part of the field
/// now on screen as a frame. A finger on it moves the view there: a tap jumps, a drag slides (not
/// while a unit is under direct control, whose camera follows it, nor once the battle is decided).
///
/// It reads the battle (`GameUI::instance`) each frame it is drawn; `Gather` is that reading on its
/// own, so what the strip would show can be checked without a canvas. Nothing is allocated.
class BattleMap final : public engine::UiGraphicOf<BattleMap>
{
public:
    /// At most this many unit dots are drawn (both armies at their limit, with summoned minions).
    static constexpr int MAX_DOTS = 160;

    /// One unit as a dot, in screen pixels.
    struct Dot
    {
        engine::Vec2 centerPx;
        float radiusPx = 0.f;
        bool isFriendly = true;
        bool isControlled = false; ///< the unit under the player's direct control
    };
    /// One statue: where it stands and how much health it has left.
    struct StatueMark
    {
        bool isShown = false; ///< the side has a statue on the field
        float xPx = 0.f;
        float healthFraction = 1.f; ///< health / maximum health, in [0, 1]
    };

    /// What the strip shows now, in screen pixels (a frame's reading of the battle).
    struct Picture
    {
        bool hasBattle = false; ///< false before the battle is set up: only the empty strip is drawn
        float fieldMinPx = 0.f; ///< the field's left end (the player's castle) ...
        float fieldMaxPx = 0.f; ///< ... and its right end (the enemy's)
        float viewMinPx = 0.f;  ///< the part of the field on screen
        float viewMaxPx = 0.f;
        float bandTopPx = 0.f; ///< the back edge of the depth band ...
        float bandBottomPx = 0.f; ///< ... and its front edge, where the dots stand
        std::array<StatueMark, 2> statues{}; ///< the player's, then the enemy's
        std::array<float, 2> wallsPx{};      ///< the player's wall, then the enemy's
        std::array<bool, 2> hasWalls{};
        std::array<Dot, MAX_DOTS> dots{};
        int dotCount = 0;
        std::array<float, 32> minesPx{}; ///< mines that still hold gold
        int mineCount = 0;
    };

    BattleMap() { isRaycastTarget = true; }

    /// Reads the battle into `picture` for the strip's rectangle now.
    void Gather(Picture& picture) const;
    /// The world x of the field under screen x `px` (clamped to the field's ends). Precondition: the
    /// battle is set up.
    float WorldXAt(float px) const;
    /// Moves the view so that the field under screen x `px` is in its middle (kept within the
    /// camera's range), unless a unit is under direct control or the battle is decided. True when it
    /// moved the view.
    bool LookAt(float px);

    bool HandlesPointer() const override { return true; }
    bool HandlesDrag() const override { return true; }
    /// A finger on the strip jumps the view to it.
    void OnPointerDown(const engine::UiPointerEvent& e) override;
    /// A finger sliding along the strip slides the view with it.
    void OnDrag(const engine::UiPointerEvent& e) override;
    void Draw(engine::Canvas& canvas) override;

private:
    /// Screen x of world x `x` on the strip now. Precondition: the battle is set up.
    float PxOfWorldX(float x, const Picture& picture) const;

    Picture picture; ///< the last reading, kept so drawing allocates nothing
};
