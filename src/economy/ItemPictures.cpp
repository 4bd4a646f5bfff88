/*
 * Fills an image widget with the shape of a picture template, which is loaded for the purpose and
 * destroyed again within the call. If that yields no shape, a question mark built from discs and
 * rectangles takes its place.
 */
#include "economy/ItemPictures.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Templates.h"
#include "platform/ui/UiWidgets.h"

#include <fmt/format.h>

#include <set>
#include <string>

namespace
{
// Reported once per name: every card of every battle would repeat it.
std::set<std::string, std::less<>> reportedMissing;

/// A dark disc with a light question mark: what a card shows when its picture is missing.
void ShowUnknown(engine::UiImage& target)
{
    auto disc = [](engine::Vec2 center, float radius, engine::Color color)
    {
        engine::UiShapePart part;
        part.kind = engine::UiShapePart::Kind::DISC;
        part.center = center;
        part.radius = radius;
        part.color = color;
        return part;
    };
    auto rect = [](engine::Vec2 min, engine::Vec2 max, engine::Color color)
    {
        engine::UiShapePart part;
        part.kind = engine::UiShapePart::Kind::RECT;
        part.min = min;
        part.max = max;
        part.color = color;
        return part;
    };
    const engine::Color light{0.85f, 0.85f, 0.9f, 1.f};
    // Relies on later parts covering earlier ones: the second dark disc leaves a light ring 0.17 -
    // 0.09 = 0.08 wide, the dark rectangle cuts into that ring, and the last two parts are the
    // stem and the dot.
    target.shape = {disc({0.5f, 0.5f}, 0.42f, {0.2f, 0.22f, 0.28f, 1.f}), disc({0.5f, 0.36f}, 0.17f, light),
                    disc({0.5f, 0.36f}, 0.09f, {0.2f, 0.22f, 0.28f, 1.f}),
                    rect({0.4f, 0.2f}, {0.5f, 0.36f}, {0.2f, 0.22f, 0.28f, 1.f}),
                    rect({0.45f, 0.5f}, {0.55f, 0.62f}, light), disc({0.5f, 0.74f}, 0.06f, light)};
}
} // namespace

bool LoadItemPicture(std::string_view image, engine::UiImage& target)
{
    const std::string path = fmt::format("ItemPictures/{}", image);
    engine::GameObject* picture = image.empty() ? nullptr : engine::Templates::Load(path);
    // A template without a UiImage counts as missing too.
    const engine::UiImage* source = picture ? picture->GetComponent<engine::UiImage>() : nullptr;
    if (source)
        target.shape = source->shape;
    else
    {
        if (reportedMissing.insert(std::string(image)).second)
            engine::LogWarning(fmt::format("No item picture '{}' ({}.json); a question mark stands in", image, path));
        ShowUnknown(target);
    }
    // Has to come after the shape is taken, because source points into this object. From here on
    // source may only be compared with null.
    if (picture)
        engine::GameObject::Destroy(picture);
    return source != nullptr;
}
