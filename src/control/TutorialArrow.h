#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace engine
{
class UiImage;
class UiRect;
} // namespace engine

/// A pointer arrow on the HUD that tutorials and tips aim at a world point (a unit, a mine, the place
/// of a control), reached through `TutorialArrow::instance`. It points from `originTransform` toward
/// the target and stands `distance` world units short of it; it hides itself once `timeToLive`
/// seconds of game time have passed since the last `PointAt`, so a caller that wants it to stay
/// points it again every frame.
///
/// The arrow itself is a widget of the screen-space HUD: the world point and the distance are turned
/// into screen pixels through the main camera. It is drawn as a polygon turned to the direction
/// (widgets are not rotated by their transform).
class TutorialArrow final : public engine::BehaviourOf<TutorialArrow>
{
public:
    /// The arrow of the running HUD, or null. Not owned.
    static inline TutorialArrow* instance = nullptr;

    TutorialArrow() = default;
    /// A copy keeps the authored time to live and finds its own rectangle when it wakes.
    TutorialArrow(const TutorialArrow& other);
    /// Stops being `instance`.
    ~TutorialArrow() override;

    /// Registers `instance`, finds its rectangle and picture, and hides itself.
    void Awake() override;
    /// Stops being `instance`.
    void OnDestroy() override;
    /// Each physics step: hides once more than `timeToLive` has passed since the last `PointAt`.
    void FixedUpdate() override;
    /// Each frame: hidden while the clock stands still (the pause menu and the result screens lie
    /// under it otherwise: it is drawn over the rest of the HUD).
    void Update() override;

    /// Shows the arrow aimed from `originTransform`'s centre (the screen's centre without one) at the
    /// world point `target`, its tip `distance` world units short of it, for `timeToLive` seconds of
    /// game time. Nothing is placed without a main camera. Allocates nothing.
    void PointAt(engine::Vec3 target, float distance, float timeToLive);
    /// The angle of the last `PointAt` in degrees (atan2 of the direction, y down).
    float AngleDegrees() const { return angleDegrees; }

    engine::UiRect* rectTransform = nullptr;       ///< its own rectangle
    engine::UiImage* picture = nullptr;            ///< the arrow's polygon
    engine::GameObject* originTransform = nullptr; ///< authored: the point it is aimed from
    float timeOfLastPoint = 0.f;                   ///< game seconds
    float timeToLive = 0.f;                        ///< seconds
    engine::Vec3 target{};                         ///< the world point of the last `PointAt`

private:
    float angleDegrees = 0.f;
};
