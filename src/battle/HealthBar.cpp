/*
 * Draws a bar and a status disc in world space from a few plain values. Callers push state in:
 * SetBarAmount eases fill and UpdateStatus picks the indicator, and Draw reads both on the next
 * frame without changing them. GetWorldBounds works out the rectangle from the object's transform,
 * and Draw lays frame, back and bar on that same rectangle.
 */
#include "battle/HealthBar.h"

#include "battle/Unit.h"
#include "platform/data/JsonReader.h"
#include "platform/draw/ColorText.h"

#include <algorithm>
#include <cmath>

namespace
{
} // namespace

void HealthBar::SetBarAmount(float r, float l)
{
    // Covers the share l of the remaining gap: fill 1 with r 0.5 and l 0.2 becomes 0.9. Repeated
    // calls close in on r.
    fill = engine::Lerp(fill, r, l);
}

void HealthBar::UpdateStatus(const Unit& unit)
{
    // The order is the priority, since one indicator holds one status: a unit both slowed and
    // poisoned shows SLOW.
    if (unit.IsSlowed())
        statusIndicator = Status::SLOW;
    else if (unit.IsBurnt())
        statusIndicator = Status::BURN;
    else if (unit.IsPoisoned())
        statusIndicator = Status::POISON;
    else
        statusIndicator = Status::NONE;
}

bool HealthBar::IsShown() const
{
    return Object().IsActiveSelf();
}

void HealthBar::Show(bool isShown)
{
    if (Object().IsActiveSelf() != isShown)
        Object().SetActive(isShown);
}

void HealthBar::Awake()
{
    Drawable::Awake();
    statusIndicator = Status::NONE;
}

bool HealthBar::GetWorldBounds(engine::WorldRect& bounds) const
{
    const engine::Vec3 p = ObjectTransform().Position();
    const engine::Vec3 s = ObjectTransform().LossyScale();
    const engine::Vec2 half{sizeWorld.x * s.x * 0.5f, sizeWorld.y * s.y * 0.5f};
    bounds = {{p.x - half.x, p.y - half.y}, {p.x + half.x, p.y + half.y}};
    return true;
}

void HealthBar::Draw(engine::Canvas& canvas)
{
    engine::WorldRect b;
    GetWorldBounds(b);
    // A dark frame a fifth of the bar's height thick, so the bar reads over any scenery.
    const float frame = std::fabs(b.max.y - b.min.y) * 0.2f;
    canvas.FillRect({std::min(b.min.x, b.max.x) - frame, b.min.y - frame},
                    {std::max(b.min.x, b.max.x) + frame, b.max.y + frame}, frameColor);
    canvas.FillRect(b.min, b.max, backColor);
    // Clamped because SetBarAmount stores whatever the lerp gives. A bar from x 10 to 12 with fill
    // 0.25 ends at 10.5.
    const float right = b.min.x + (b.max.x - b.min.x) * engine::Clamp01(fill);
    canvas.FillRect(b.min, {right, b.max.y}, barColor);
    if (statusIndicator == Status::NONE)
        return;
    // The indicator is a small disc left of the bar: purple poison, pale blue slow, orange burn.
    const engine::Color colour = statusIndicator == Status::POISON ? engine::Color{0.55f, 0.2f, 0.75f, 1.f}
                                 : statusIndicator == Status::SLOW ? engine::Color{0.6f, 0.85f, 1.f, 1.f}
                                                                   : engine::Color{1.f, 0.55f, 0.f, 1.f};
    const float radius = (b.max.y - b.min.y) * 0.8f;
    // The centre lies 1.3 radii out, which leaves a gap of 0.24 bar heights and so clears the
    // frame's 0.2.
    canvas.FillDisc({b.min.x - radius * 1.3f, (b.min.y + b.max.y) * 0.5f}, radius, colour);
}

std::unique_ptr<engine::Behaviour> HealthBar::FromJson(engine::JsonReader& reader)
{
    auto bar = std::make_unique<HealthBar>();
    bar->goodColor = engine::ReadColor(reader, "goodColor", bar->goodColor);
    bar->badColor = engine::ReadColor(reader, "badColor", bar->badColor);
    bar->sizeWorld = reader.Vec2("size", bar->sizeWorld);
    // Copied again after reading, as barColor was initialised from the default goodColor.
    bar->barColor = bar->goodColor;
    if (bar->sizeWorld.x <= 0.f || bar->sizeWorld.y <= 0.f)
        reader.AddError("size", "a health bar needs a positive size");
    return bar;
}
