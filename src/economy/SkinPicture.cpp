#include "economy/SkinPicture.h"

#include "battle/Unit.h"
#include "economy/Skin.h"
#include "economy/SkinData.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/SkeletonData.h"
#include "platform/data/JsonReader.h"
#include "platform/draw/Canvas.h"

#include <algorithm>
#include <cmath>

// The picture is drawn in its own frame: skeleton units, y up, turned by `rotationDegrees` about the
// origin; its bounds in that frame are fitted into the widget's rectangle (y down), centred.

namespace
{
using Shape = engine::AttachmentShape;
using Kind = engine::ShapeKind;

engine::Vec2 Turn(engine::Vec2 p, float cosA, float sinA)
{
    return {p.x * cosA - p.y * sinA, p.x * sinA + p.y * cosA};
}

void Grow(const Shape& part, float cosA, float sinA, engine::Vec2& lo, engine::Vec2& hi)
{
    auto add = [&](engine::Vec2 p, float pad) {
        const engine::Vec2 q = Turn(p, cosA, sinA);
        lo = {std::min(lo.x, q.x - pad), std::min(lo.y, q.y - pad)};
        hi = {std::max(hi.x, q.x + pad), std::max(hi.y, q.y + pad)};
    };
    switch (part.kind)
    {
    case Kind::STROKE:
        add(part.from, part.width / 2.f);
        add(part.to, part.width / 2.f);
        break;
    case Kind::DISC:
        add(part.centre, part.radius);
        break;
    case Kind::POLYGON:
        for (const engine::Vec2& p : part.points)
            add(p, 0.f);
        break;
    case Kind::GROUP:
        for (const Shape& child : part.shapes)
            Grow(child, cosA, sinA, lo, hi);
        break;
    }
}

engine::Color ColourOf(const Shape& part)
{
    if (!part.isTeamTinted)
        return part.color;
    engine::Color team = Unit::FRIENDLY_TEAM_COLOR;
    team.a = part.color.a;
    return team;
}
} // namespace

bool SkinPicture::GetSpriteForSkin(const Torvane::Skin& skin, std::string& slot, std::string& attachment)
{
    using Unit = Torvane::Skin::SkinableUnit;
    auto take = [&](const std::vector<std::string>& pictures, std::string_view slotName) {
        if (pictures.empty())
            return false;
        slot = std::string(slotName);
        attachment = pictures.back();
        return true;
    };
    switch (skin.unit)
    {
    case Unit::RURIDUZUZE:
    case Unit::MINER:
        return take(skin.weaponAttachments, "weapon");
    case Unit::ZOVUVAZI:
        return take(skin.arrowAttachments, "Arrow1");
    case Unit::ZAVAZEZO:
        return take(skin.helmetAttachments, "helm");
    default:
        return take(skin.helmetAttachments, "helm") || take(skin.bagAttachments, "bag") ||
               take(skin.weaponAttachments, "weapon") || take(skin.quiverAttachments, "Quiver1");
    }
}

void SkinPicture::ShowSkin(const Torvane::Skin& skin)
{
    std::string slot, attachment;
    shape = nullptr;
    if (GetSpriteForSkin(skin, slot, attachment))
        Show(SkinData::skeletonData, slot, attachment);
}

void SkinPicture::Show(std::string_view skeletonName, std::string_view slot, std::string_view attachment)
{
    shape = nullptr;
    const engine::SkeletonData* data = engine::SkeletonAnimation::LoadData(skeletonName);
    if (!data)
        return;
    const int slotIndex = data->FindSlotIndex(slot);
    const int nameIndex = slotIndex < 0 ? -1 : data->FindAttachmentNameIndex(slotIndex, attachment);
    const engine::Attachment* found = nameIndex < 0 ? nullptr : data->DefaultSkin().GetAttachment(slotIndex, nameIndex);
    if (!found)
        return;
    shape = &found->shape;
    const float a = rotationDegrees * 0.01745329252f;
    boundsMin = {1e9f, 1e9f};
    boundsMax = {-1e9f, -1e9f};
    Grow(*shape, std::cos(a), std::sin(a), boundsMin, boundsMax);
}

engine::Vec2 SkinPicture::Place(engine::Vec2 point, float scale, engine::Vec2 offset) const
{
    const float a = rotationDegrees * 0.01745329252f;
    const engine::Vec2 q = Turn(point, std::cos(a), std::sin(a));
    return {offset.x + (q.x - boundsMin.x) * scale, offset.y - (q.y - boundsMin.y) * scale};
}

void SkinPicture::DrawShape(engine::Canvas& canvas, const Shape& part, float scale, engine::Vec2 offset)
{
    switch (part.kind)
    {
    case Kind::STROKE:
        canvas.DrawStroke(Place(part.from, scale, offset), Place(part.to, scale, offset), part.width * scale,
                          Tinted(ColourOf(part)));
        break;
    case Kind::DISC:
        canvas.FillDisc(Place(part.centre, scale, offset), part.radius * scale, Tinted(ColourOf(part)));
        break;
    case Kind::POLYGON:
        points.clear();
        for (const engine::Vec2& p : part.points)
            points.push_back(Place(p, scale, offset));
        canvas.FillPolygon(points, Tinted(ColourOf(part)));
        break;
    case Kind::GROUP:
        for (const Shape& child : part.shapes)
            DrawShape(canvas, child, scale, offset);
        break;
    }
}

void SkinPicture::Draw(engine::Canvas& canvas)
{
    if (!shape)
        return;
    const engine::UiScreenRect r = ScreenRect();
    const float w = boundsMax.x - boundsMin.x, h = boundsMax.y - boundsMin.y;
    if (r.Width() <= 0.f || r.Height() <= 0.f || w <= 0.f || h <= 0.f)
        return;
    const float room = 1.f - 2.f * marginFraction;
    const float scale = std::min(r.Width() * room / w, r.Height() * room / h);
    // Bottom-left of the picture's bounds, so that it sits in the middle of the rectangle.
    const engine::Vec2 offset{r.Center().x - w * scale / 2.f, r.Center().y + h * scale / 2.f};
    DrawShape(canvas, *shape, scale, offset);
}

std::unique_ptr<engine::Behaviour> SkinPicture::FromJson(engine::JsonReader& r)
{
    auto picture = std::make_unique<SkinPicture>();
    picture->orderInLayer = r.Int("orderInLayer", picture->orderInLayer);
    picture->rotationDegrees = r.Float("rotationDegrees", picture->rotationDegrees);
    picture->marginFraction = std::clamp(r.Float("marginFraction", picture->marginFraction), 0.f, 0.45f);
    picture->isRaycastTarget = r.Bool("isRaycastTarget", false);
    return picture;
}
