/*
 * Aims a HUD arrow at a world point and hides it when it is no longer refreshed. Awake registers
 * the instance, prepares the polygon and hides the object. PointAt then stamps the time, shows the
 * arrow, places its square in the parent's design points and rewrites the polygon's corners.
 * FixedUpdate and Update only hide it, on expiry or when the clock is stopped.
 */
#include "control/TutorialArrow.h"

#include "platform/core/Time.h"
#include "platform/draw/Camera.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"

#include <array>
#include <cmath>
#include <numbers>

namespace
{
// The arrow along +x in its square, in fractions of the square about its centre: a shaft and a head,
// tip at the right edge. Turned to the direction at each PointAt.
constexpr std::array<engine::Vec2, 7> ARROW_OUTLINE = {{{-0.5f, -0.09f},
                                                        {0.05f, -0.09f},
                                                        {0.05f, -0.3f},
                                                        {0.5f, 0.f},
                                                        {0.05f, 0.3f},
                                                        {0.05f, 0.09f},
                                                        {-0.5f, 0.09f}}};
} // namespace

// The widget pointers, the origin and the last target keep their defaults instead of pointing at
// the other arrow's objects; Awake finds the copy's own widgets.
TutorialArrow::TutorialArrow(const TutorialArrow& other)
    : engine::BehaviourOf<TutorialArrow>(other), timeToLive(other.timeToLive)
{
}

TutorialArrow::~TutorialArrow()
{
    // The check keeps a dying arrow from clearing the registration of another one that woke later.
    if (instance == this)
        instance = nullptr;
}

void TutorialArrow::Awake()
{
    instance = this;
    rectTransform = Object().GetComponent<engine::UiRect>();
    picture = Object().GetComponent<engine::UiImage>();
    if (picture)
    {
        picture->shape.resize(1);
        picture->shape[0].kind = engine::UiShapePart::Kind::POLYGON;
        // Sized once here so that PointAt only overwrites existing points.
        picture->shape[0].points.resize(ARROW_OUTLINE.size());
    }
    Object().SetActive(false);
}

void TutorialArrow::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

void TutorialArrow::FixedUpdate()
{
    if (static_cast<float>(engine::Time::GameTime()) - timeOfLastPoint > timeToLive)
        Object().SetActive(false);
}

void TutorialArrow::Update()
{
    // At time scale 0 game time stands still, so the expiry test in FixedUpdate could not hide the
    // arrow.
    if (engine::Time::TimeScale() == 0.f)
        Object().SetActive(false);
}

void TutorialArrow::PointAt(engine::Vec3 target, float distance, float timeToLiveSeconds)
{
    timeToLive = timeToLiveSeconds;
    this->target = target;
    timeOfLastPoint = static_cast<float>(engine::Time::GameTime());
    // Comes before the camera check, so without a camera the arrow is shown wherever it was last
    // placed.
    Object().SetActive(true);
    const engine::Camera* camera = engine::Camera::main;
    if (!rectTransform || !camera)
        return;
    const engine::Vec2 targetPx = camera->WorldToScreen(target.XY());
    const engine::GameObject* parent = Object().Parent();
    const engine::UiScreenRect area =
        parent ? engine::UiRect::ScreenRectOf(*parent) : engine::UiScreenRect{{0.f, 0.f}, {1280.f, 720.f}};
    const engine::Vec2 originPx =
        originTransform ? engine::UiRect::ScreenRectOf(*originTransform).Center() : area.Center();
    engine::Vec2 direction = targetPx - originPx;
    const float length = direction.Length();
    // With the target exactly on the origin there is no direction to normalise; the arrow then
    // points right.
    direction = length > 0.f ? direction * (1.f / length) : engine::Vec2{1.f, 0.f};
    angleDegrees = std::atan2(direction.y, direction.x) * 180.f / std::numbers::pi_v<float>;

    // The tip stands `distance` short of the target; the arrow's square sits behind the tip.
    const float pointsToPx = parent ? engine::UiRect::ScaleOf(*parent).x : 1.f;
    const float halfSizePx = rectTransform->sizeDelta.x * 0.5f * pointsToPx;
    // With the target at (400, 300), direction (1, 0), distance 2, 50 pixels per unit and a half
    // size of 20, the centre lies at x 400 - 120 = 280. The tip is then at 300, two units short.
    const engine::Vec2 centrePx = targetPx - direction * (distance * camera->PixelsPerUnit() + halfSizePx);
    // Both anchors sit in the parent's corner with the pivot in the middle, so anchoredPosition is
    // the square's centre measured from area.min.
    rectTransform->anchorMin = {0.f, 0.f};
    rectTransform->anchorMax = {0.f, 0.f};
    rectTransform->pivot = {0.5f, 0.5f};
    rectTransform->anchoredPosition = (centrePx - area.min) * (1.f / pointsToPx);
    if (picture && !picture->shape.empty())
    {
        std::vector<engine::Vec2>& points = picture->shape[0].points;
        points.resize(ARROW_OUTLINE.size());
        for (std::size_t i = 0; i < ARROW_OUTLINE.size(); ++i)
        {
            const engine::Vec2 p = ARROW_OUTLINE[i];
            // Rotates each corner by the direction and shifts it by 0.5, from centre-based to
            // corner-based fractions. For a direction of (0, 1), straight down, the tip (0.5, 0)
            // lands at (0.5, 1), the middle of the bottom edge.
            points[i] = {0.5f + p.x * direction.x - p.y * direction.y,
                         0.5f + p.x * direction.y + p.y * direction.x};
        }
    }
}
