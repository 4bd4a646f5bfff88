#pragma once

#include "platform/draw/Drawable.h"

#include <array>

namespace engine
{

/// A bolt of lightning between two points: a jagged bright core over a wider glow, its kinks drawn
/// afresh `jitterPerSecond` times a second, fading out over `lifetimeSeconds`. Looks only: the kinks
/// come from Random::Looks(). The ends are offsets from the object's position (world units), so a
/// template can place a bolt and game code can aim one with Strike(). Allocates nothing.
class LightningBolt final : public DrawableOf<LightningBolt>
{
public:
    static constexpr int MAX_SEGMENTS = 32;

    // template state
    Vec2 from{0.f, 0.f};             // start, relative to the object
    Vec2 to{0.f, 4.f};               // end, relative to the object
    int segmentCount = 12;           // kinks + 1, clamped to [1, MAX_SEGMENTS]
    float jitterWorld = 0.25f;       // largest sideways kink, world units (none at the ends)
    float jitterPerSecond = 12.f;    // how often the kinks change
    float lifetimeSeconds = 0.4f;    // full brightness at the start, gone at the end; 0 = forever
    float width = 0.06f;             // core width, world units
    float glowWidth = 0.22f;         // glow width, world units
    Color color{1.f, 1.f, 1.f, 1.f}; // core
    Color glowColor{0.55f, 0.7f, 1.f, 0.45f};
    bool shouldStrikeOnEnable = true; // restart each time the object is shown (pooled effects)

    /// Restarts the bolt between two world points (stored relative to the object's position now).
    void Strike(Vec2 worldFrom, Vec2 worldTo);
    /// Restarts the bolt between its current ends.
    void Restart();
    /// True until the life has run out (always true with a lifetime of 0).
    bool IsAlive() const { return lifetimeSeconds <= 0.f || ageSeconds < lifetimeSeconds; }
    /// Brightness now, 1 at the strike falling to 0 at the end of the life.
    float Brightness() const;
    /// The bolt's points in world space as last drawn or jittered (SegmentCount() + 1 of them).
    const std::array<Vec2, MAX_SEGMENTS + 1>& Points() const { return points; }
    /// Segments in use (segmentCount clamped).
    int SegmentCount() const;

    /// Advances the life and the jitter clock (Update does this with the frame time).
    void Advance(float deltaSeconds);

    void OnEnable() override;
    void Update() override;
    void Draw(Canvas& canvas) override;
    /// The rectangle between the two ends widened by the jitter and the glow; false once faded out.
    bool GetWorldBounds(WorldRect& bounds) const override;

private:
    void Jitter();

    // live state, not saved
    std::array<float, MAX_SEGMENTS + 1> kinks{}; // sideways offset of each point, world units
    std::array<Vec2, MAX_SEGMENTS + 1> points{};
    float ageSeconds = 0.f;
    float sinceJitterSeconds = 0.f;
};

} // namespace engine
