/*
 * Draws and turns the scenery of a night: a colour veil filling the camera's view, a field of
 * twinkling stars and a slow spin. RegisterNightSceneryBehaviours hands each FromJson to the
 * behaviour registry under a name, and each factory starts from the default member values, so keys
 * left out of a template keep them. From then on Update advances the star clock and the spin
 * angle, while Draw reads the clock and the strength and alpha that are set from outside.
 */
#include "endless_deads/NightScenery.h"

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/JsonReader.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Canvas.h"
#include "platform/draw/ColorText.h"

#include <fmt/format.h>

#include <cmath>

namespace
{
/// The members every drawable of a template has: "sortingLayer" (a layer name) and "orderInLayer".
void ReadDrawable(engine::JsonReader& r, engine::Drawable& d)
{
    // The current layer's name serves as the default, so a template without the key keeps its
    // layer. An unknown name is reported and leaves the layer unchanged too.
    const std::string layer = r.String("sortingLayer", engine::SortingLayers::NameOf(d.sortingLayer));
    const int index = engine::SortingLayers::IndexOf(layer);
    if (index < 0)
        r.AddError("sortingLayer",
                   fmt::format("unknown sorting layer '{}' (expected Background, Middleground, "
                               "Stage, Foreground or Overlay)",
                               layer));
    else
        d.sortingLayer = index;
    d.orderInLayer = r.Int("orderInLayer", d.orderInLayer);
}
} // namespace

// ---- NightVeil

void NightVeil::Draw(engine::Canvas& canvas)
{
    const engine::Camera* camera = engine::Camera::main;
    if (!camera || strength <= 0.f)
        return;
    engine::Color shown = color;
    // The default colour alpha of 0.8 at strength 0.5 is drawn at 0.4. The copy keeps the
    // template's own colour intact from frame to frame.
    shown.a *= engine::Clamp01(strength);
    const engine::Vec3 c = camera->Position();
    // One world unit is added on every side so that no strip of unveiled scenery shows at the edge
    // of the view.
    const float halfWidth = camera->ViewWidth() * 0.5f + 1.f;
    const float halfHeight = camera->ViewHeight() * 0.5f + 1.f;
    canvas.FillRect({c.x - halfWidth, c.y - halfHeight}, {c.x + halfWidth, c.y + halfHeight}, shown);
}

std::unique_ptr<engine::Behaviour> NightVeil::FromJson(engine::JsonReader& r)
{
    auto veil = std::make_unique<NightVeil>();
    ReadDrawable(r, *veil);
    veil->color = engine::ReadColor(r, "color", veil->color);
    veil->strength = engine::Clamp01(r.Float("strength", veil->strength));
    return veil;
}

// ---- StarField

void StarField::Update()
{
    clock += engine::Time::RealFrameTime();
}

void StarField::Draw(engine::Canvas& canvas)
{
    if (alpha <= 0.f)
        return;
    const engine::Vec3 origin = ObjectTransform().Position();
    for (const Star& star : stars)
    {
        // Between 55 % and full brightness, each star on its own beat.
        const float twinkle = 0.775f + 0.225f * std::sin(clock * twinklePerSecond + star.phase);
        engine::Color shown = color;
        shown.a *= engine::Clamp01(alpha) * twinkle;
        const engine::Vec2 at{origin.x + star.position.x, origin.y + star.position.y};
        // The faint halo goes down first so that the bright core lies on top of it. A star of
        // radius 0.03 gets a halo of radius 0.078.
        canvas.FillDisc(at, star.radius * 2.6f, {shown.r, shown.g, shown.b, shown.a * 0.18f});
        canvas.FillDisc(at, star.radius, shown);
    }
}

bool StarField::GetWorldBounds(engine::WorldRect& bounds) const
{
    if (stars.empty())
        return false;
    const engine::Vec3 origin = ObjectTransform().Position();
    // The box starts at the first star's centre rather than at zero, which would stretch it to the
    // world's origin when all the stars lie elsewhere.
    bounds = {{origin.x + stars[0].position.x, origin.y + stars[0].position.y},
              {origin.x + stars[0].position.x, origin.y + stars[0].position.y}};
    for (const Star& star : stars)
    {
        const engine::Vec2 p{origin.x + star.position.x, origin.y + star.position.y};
        bounds.min.x = std::min(bounds.min.x, p.x - star.radius);
        bounds.min.y = std::min(bounds.min.y, p.y - star.radius);
        bounds.max.x = std::max(bounds.max.x, p.x + star.radius);
        bounds.max.y = std::max(bounds.max.y, p.y + star.radius);
    }
    return true;
}

std::unique_ptr<engine::Behaviour> StarField::FromJson(engine::JsonReader& r)
{
    auto field = std::make_unique<StarField>();
    ReadDrawable(r, *field);
    field->color = engine::ReadColor(r, "color", field->color);
    field->twinklePerSecond = r.Float("twinklePerSecond", field->twinklePerSecond);
    // Each star is [x, y, radius, phase].
    if (const engine::Json* list = r.Raw("stars"))
    {
        if (!list->IsArray())
            r.AddError("stars", "expected an array of [x, y, radius, phase]");
        else
            for (std::size_t i = 0; i < list->Size(); ++i)
            {
                const engine::Json& star = (*list)[i];
                // The tests stop at the first failure, so star[k] is read only once the entry is
                // known to be an array of four.
                bool isGood = star.IsArray() && star.Size() == 4;
                for (std::size_t k = 0; isGood && k < 4; ++k)
                    isGood = star[k].IsNumber() && std::isfinite(star[k].AsFloat());
                if (!isGood || star[2].AsFloat() <= 0.f)
                {
                    r.AddError("stars", "each star is [x, y, radius > 0, phase], all numbers");
                    // One report is enough: reading ends at the first bad star, and the good ones
                    // before it stay in the field.
                    break;
                }
                field->stars.push_back(
                    {{star[0].AsFloat(), star[1].AsFloat()}, star[2].AsFloat(), star[3].AsFloat()});
            }
    }
    return field;
}

// ---- Spin

void Spin::OnEnable()
{
    // Drawn anew at each enable, so objects shown together do not tumble in step. With the default
    // of 10 the start lies between −10 and 10 degrees.
    turn = engine::Random::Looks().Range(-startTurnDegrees, startTurnDegrees);
    ObjectTransform().SetLocalRotationDegrees(turn);
}

void Spin::Update()
{
    // The angle is summed here and set as a whole, so whatever else turns the object's local
    // rotation is overwritten on the next frame.
    turn += turnSpeed * engine::Time::FrameTime();
    ObjectTransform().SetLocalRotationDegrees(turn);
}

std::unique_ptr<engine::Behaviour> Spin::FromJson(engine::JsonReader& r)
{
    auto spin = std::make_unique<Spin>();
    spin->turnSpeed = r.Float("turnSpeed", spin->turnSpeed);
    spin->startTurnDegrees = r.Float("startTurnDegrees", spin->startTurnDegrees);
    return spin;
}

void RegisterNightSceneryBehaviours()
{
    struct Kind
    {
        std::string_view name;
        engine::BehaviourFactory factory;
    };
    static constexpr Kind KINDS[] = {
        {"NightVeil", &NightVeil::FromJson},
        {"StarField", &StarField::FromJson},
        {"Spin", &Spin::FromJson},
    };
    // A name that is already registered keeps its factory, which makes a second call do nothing.
    for (const Kind& kind : KINDS)
        if (!engine::BehaviourRegistry::Find(kind.name))
            engine::BehaviourRegistry::Register(kind.name, kind.factory);
}
