/*
 * Builds UI behaviours from JSON layouts and finds widgets in the finished object tree.
 * RegisterUiBehaviours must run before a layout naming these kinds is loaded; it ties each name to
 * a factory that makes a behaviour, reads its fields through a JsonReader and checks their ranges.
 * A factory reports bad input with AddError and still returns its object, so one pass can list
 * several mistakes. Most fields use the value already in the new object as the fallback, which
 * keeps defaults in the widget classes. FindWidgetObject and LogMissingWidget serve code that
 * looks up widgets by name afterwards.
 */
#include "platform/ui/UiLayout.h"

#include "platform/core/Log.h"
#include "platform/data/Json.h"
#include "platform/data/JsonReader.h"
#include "platform/data/Templates.h"
#include "platform/draw/ColorText.h"
#include "platform/draw/LineRenderer.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiWidgets.h"

#include <fmt/format.h>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace engine
{

namespace
{
// The strings in these tables are what layout files spell out, so renaming one breaks the layouts
// that use it, and an enumerator without a row cannot be chosen from JSON.
const EnumName<UiScaleMode> SCALE_MODE_NAMES[] = {
    {UiScaleMode::MATCH_WIDTH_OR_HEIGHT, "MATCH_WIDTH_OR_HEIGHT"},
    {UiScaleMode::EXPAND, "EXPAND"},
};
const EnumName<GradientDirection> GRADIENT_NAMES[] = {
    {GradientDirection::VERTICAL, "VERTICAL"},
    {GradientDirection::HORIZONTAL, "HORIZONTAL"},
};
const EnumName<TextAlign> ALIGN_NAMES[] = {
    {TextAlign::LEFT, "LEFT"},
    {TextAlign::CENTER, "CENTER"},
    {TextAlign::RIGHT, "RIGHT"},
};
const EnumName<TextVerticalAlign> VERTICAL_ALIGN_NAMES[] = {
    {TextVerticalAlign::TOP, "TOP"},
    {TextVerticalAlign::MIDDLE, "MIDDLE"},
    {TextVerticalAlign::BOTTOM, "BOTTOM"},
};
const EnumName<TextEffect> EFFECT_NAMES[] = {
    {TextEffect::NONE, "NONE"},
    {TextEffect::OUTLINE, "OUTLINE"},
    {TextEffect::SHADOW, "SHADOW"},
};
const EnumName<UiImage::FillMethod> FILL_METHOD_NAMES[] = {
    {UiImage::FillMethod::HORIZONTAL, "HORIZONTAL"},
    {UiImage::FillMethod::VERTICAL, "VERTICAL"},
    {UiImage::FillMethod::RADIAL_360, "RADIAL_360"},
};
const EnumName<UiShapePart::Kind> SHAPE_KIND_NAMES[] = {
    {UiShapePart::Kind::RECT, "RECT"},
    {UiShapePart::Kind::DISC, "DISC"},
    {UiShapePart::Kind::POLYGON, "POLYGON"},
};
const EnumName<UiScrollView::MovementType> MOVEMENT_NAMES[] = {
    {UiScrollView::MovementType::UNRESTRICTED, "UNRESTRICTED"},
    {UiScrollView::MovementType::ELASTIC, "ELASTIC"},
    {UiScrollView::MovementType::CLAMPED, "CLAMPED"},
};
// Read in both directions: ReadTrack parses `property` with it and also uses it to name the
// property in an error message.
const EnumName<UiAnimatedProperty> PROPERTY_NAMES[] = {
    {UiAnimatedProperty::SCALE, "SCALE"},
    {UiAnimatedProperty::POSITION, "POSITION"},
    {UiAnimatedProperty::COLOR, "COLOR"},
    {UiAnimatedProperty::ALPHA, "ALPHA"},
};
const EnumName<Ease> EASE_NAMES[] = {
    {Ease::LINEAR, "LINEAR"},
    {Ease::IN_QUAD, "IN_QUAD"},
    {Ease::OUT_QUAD, "OUT_QUAD"},
    {Ease::IN_OUT_QUAD, "IN_OUT_QUAD"},
    {Ease::IN_CUBIC, "IN_CUBIC"},
    {Ease::OUT_CUBIC, "OUT_CUBIC"},
    {Ease::IN_OUT_CUBIC, "IN_OUT_CUBIC"},
    {Ease::IN_OUT_SINE, "IN_OUT_SINE"},
    {Ease::IN_BACK, "IN_BACK"},
    {Ease::OUT_BACK, "OUT_BACK"},
    {Ease::OUT_ELASTIC, "OUT_ELASTIC"},
    {Ease::OUT_BOUNCE, "OUT_BOUNCE"},
};

/// Reads an array of [x, y] (or [x, y, z] when `allowsZ`) points; errors name the element.
template <class Out> void ReadPoints(JsonReader& r, std::string_view key, bool allowsZ, Out&& add)
{
    // A missing key is no error here; `add` is simply not called. A caller that needs points has
    // to check the count itself, as the polygon case does.
    if (!r.Has(key))
        return;
    const Json* raw = r.Raw(key);
    if (!raw || !raw->IsArray())
    {
        r.AddError(key, "expected an array of points [x, y]");
        return;
    }
    for (std::size_t i = 0; i < raw->Size(); ++i)
    {
        const Json& p = (*raw)[i];
        // The size is asked for only once `p` is known to be an array. [1, 2] passes in both
        // modes, while [1, 2, 3] passes only with `allowsZ`.
        const bool isSized = p.IsArray() && (p.Size() == 2 || (allowsZ && p.Size() == 3));
        bool isNumeric = isSized;
        for (std::size_t c = 0; isSized && c < p.Size(); ++c)
            isNumeric = isNumeric && p[c].IsNumber();
        if (!isNumeric)
        {
            r.AddError(key,
                       fmt::format("point {} must be [x, y]{} numbers", i, allowsZ ? " or [x, y, z]" : ""));
            // Stops at the first bad element. Points before it have already gone to `add`, so the
            // caller can be left with a partial list.
            return;
        }
        // A two-component point gets z = 0.
        add(Vec3{p[0].AsFloat(), p[1].AsFloat(), p.Size() == 3 ? p[2].AsFloat() : 0.f});
    }
}

void RequireFraction(JsonReader& r, std::string_view key, Vec2 v)
{
    // Both ends are allowed, so 0 and 1 pass. The value is reported but not clamped, and the
    // caller carries on with it.
    if (v.x < 0.f || v.x > 1.f || v.y < 0.f || v.y > 1.f)
        r.AddError(key, "expected fractions of the parent's rectangle, each in [0, 1]");
}

void RequirePositive(JsonReader& r, std::string_view key, float v)
{
    // Written as a negation so that a NaN, for which every comparison is false, is reported as
    // well.
    if (!(v > 0.f))
        r.AddError(key, "expected a number greater than 0");
}

void RequireNotNegative(JsonReader& r, std::string_view key, float v)
{
    if (v < 0.f)
        r.AddError(key, "expected a number not below 0");
}

/// The fields every widget shares.
void ReadGraphic(JsonReader& r, UiGraphic& g)
{
    // Each fallback is the field's present value, so a widget class that sets its own default in
    // its constructor keeps it when the layout says nothing.
    g.color = ReadColor(r, "color", g.color);
    g.isRaycastTarget = r.Bool("isRaycastTarget", g.isRaycastTarget);
    g.isControl = r.Bool("isControl", g.isControl);
    g.orderInLayer = r.Int("orderInLayer", g.orderInLayer);
}

std::unique_ptr<Behaviour> MakeUiCanvas(JsonReader& r)
{
    auto c = std::make_unique<UiCanvas>();
    c->referenceResolution = r.Vec2("referenceResolution", c->referenceResolution);
    c->scaleMode = r.Enum("scaleMode", std::span(SCALE_MODE_NAMES), c->scaleMode);
    c->matchWidthOrHeight = r.Float("matchWidthOrHeight", c->matchWidthOrHeight);
    // Both sides must be above 0; the negated test also reports a NaN.
    if (!(c->referenceResolution.x > 0.f && c->referenceResolution.y > 0.f))
        r.AddError("referenceResolution", "expected a width and a height greater than 0");
    if (c->matchWidthOrHeight < 0.f || c->matchWidthOrHeight > 1.f)
        r.AddError("matchWidthOrHeight", "expected a number in [0, 1] (0 matches width, 1 height)");
    return c;
}

std::unique_ptr<Behaviour> MakeUiRect(JsonReader& r)
{
    auto u = std::make_unique<UiRect>();
    u->anchorMin = r.Vec2("anchorMin", u->anchorMin);
    // Must come after `anchorMin`, which it falls back to when only that one is given:
    // "anchorMin": [0.5, 1] alone yields a point anchor at (0.5, 1). With neither key present the
    // UiRect default stays.
    u->anchorMax = r.Vec2("anchorMax", r.Has("anchorMin") ? u->anchorMin : u->anchorMax);
    u->pivot = r.Vec2("pivot", u->pivot);
    u->anchoredPosition = r.Vec2("anchoredPosition", u->anchoredPosition);
    u->sizeDelta = r.Vec2("sizeDelta", u->sizeDelta);
    RequireFraction(r, "anchorMin", u->anchorMin);
    if (r.Has("anchorMax")) // else it copies anchorMin, already checked
        RequireFraction(r, "anchorMax", u->anchorMax);
    // Compares the values after fallbacks, so a lone `anchorMax` is measured against the default
    // `anchorMin`. For example, a minimum of [0.5, 0] with a maximum of [0.25, 1] is reported
    // because 0.25 is below 0.5. Equal components are fine.
    if (u->anchorMax.x < u->anchorMin.x || u->anchorMax.y < u->anchorMin.y)
        r.AddError("anchorMax", "each component must be at least anchorMin's");
    return u;
}

std::unique_ptr<Behaviour> MakeUiPanel(JsonReader& r)
{
    auto p = std::make_unique<UiPanel>();
    ReadGraphic(r, *p);
    p->cornerRadius = r.Float("cornerRadius", p->cornerRadius);
    p->borderWidth = r.Float("borderWidth", p->borderWidth);
    p->borderColor = ReadColor(r, "borderColor", p->borderColor);
    p->hasGradient = r.Bool("hasGradient", p->hasGradient);
    // Read whether or not `hasGradient` is set, so the colour is in place if code turns the
    // gradient on later.
    p->gradientColor = ReadColor(r, "gradientColor", p->gradientColor);
    p->gradientDirection = r.Enum("gradientDirection", std::span(GRADIENT_NAMES), p->gradientDirection);
    RequireNotNegative(r, "cornerRadius", p->cornerRadius);
    RequireNotNegative(r, "borderWidth", p->borderWidth);
    return p;
}

std::unique_ptr<Behaviour> MakeUiText(JsonReader& r)
{
    auto t = std::make_unique<UiText>();
    ReadGraphic(r, *t);
    // Giving both is reported; the code below then lets a non-empty `key` replace the text.
    if (r.Has("text") && r.Has("key"))
        r.AddError("key", "give either 'text' or a localisation 'key', not both");
    t->SetText(r.String("text", ""));
    t->key = r.String("key", "");
    if (!t->key.empty())
        t->SetText(t->key); // until the localised text is looked up at Awake
    t->fontSize = r.Float("fontSize", t->fontSize);
    t->isBold = r.Bool("isBold", t->isBold);
    t->align = r.Enum("align", std::span(ALIGN_NAMES), t->align);
    t->verticalAlign = r.Enum("verticalAlign", std::span(VERTICAL_ALIGN_NAMES), t->verticalAlign);
    t->effect = r.Enum("effect", std::span(EFFECT_NAMES), t->effect);
    t->effectColor = ReadColor(r, "effectColor", t->effectColor);
    t->effectSize = r.Float("effectSize", t->effectSize);
    t->isAutoShrinking = r.Bool("isAutoShrinking", t->isAutoShrinking);
    t->minFontSize = r.Float("minFontSize", t->minFontSize);
    t->isWrapping = r.Bool("isWrapping", t->isWrapping);
    RequirePositive(r, "fontSize", t->fontSize);
    RequirePositive(r, "minFontSize", t->minFontSize);
    RequireNotNegative(r, "effectSize", t->effectSize);
    return t;
}

std::unique_ptr<Behaviour> MakeUiImage(JsonReader& r)
{
    auto image = std::make_unique<UiImage>();
    ReadGraphic(r, *image);
    image->fillMethod = r.Enum("fillMethod", std::span(FILL_METHOD_NAMES), image->fillMethod);
    // Without the key the image is completely filled.
    const float fill = r.Float("fillAmount", 1.f);
    if (fill < 0.f || fill > 1.f)
        r.AddError("fillAmount", "expected a number in [0, 1]");
    // An out-of-range amount has been reported by now but is still passed on as read.
    image->SetFillAmount(fill);
    for (JsonReader& pr : r.Array("shape"))
    {
        UiShapePart part;
        part.kind = pr.RequireEnum("kind", std::span(SHAPE_KIND_NAMES));
        part.color = ReadColor(pr, "color", part.color);
        // Only the fields of the chosen kind are read; the others keep the defaults of
        // UiShapePart.
        switch (part.kind)
        {
        case UiShapePart::Kind::RECT:
            part.min = pr.Vec2("min", part.min);
            part.max = pr.Vec2("max", part.max);
            break;
        case UiShapePart::Kind::DISC:
            part.center = pr.Vec2("center", part.center);
            part.radius = pr.Float("radius", part.radius);
            RequirePositive(pr, "radius", part.radius);
            break;
        case UiShapePart::Kind::POLYGON:
            ReadPoints(pr, "points", false, [&](Vec3 p) { part.points.push_back(p.XY()); });
            // Counts the points that were accepted, so one mistake can cause two errors: with five
            // points and the third malformed, ReadPoints stops after two and this adds "got 2".
            if (part.points.size() < 3 || part.points.size() > UiShapePart::MAX_POLYGON_POINTS)
                pr.AddError("points", fmt::format("a polygon needs 3 to {} points, got {}",
                                                  UiShapePart::MAX_POLYGON_POINTS, part.points.size()));
            break;
        }
        // The part is moved, points included, and must not be read after this line.
        image->shape.push_back(std::move(part));
    }
    return image;
}

std::unique_ptr<Behaviour> MakeUiButton(JsonReader& r)
{
    auto b = std::make_unique<UiButton>();
    ReadGraphic(r, *b);
    b->cornerRadius = r.Float("cornerRadius", b->cornerRadius);
    // The state colours are separate from the shared `color` that ReadGraphic has already read.
    b->normalColor = ReadColor(r, "normalColor", b->normalColor);
    b->pressedColor = ReadColor(r, "pressedColor", b->pressedColor);
    b->disabledColor = ReadColor(r, "disabledColor", b->disabledColor);
    b->isInteractable = r.Bool("isInteractable", b->isInteractable);
    RequireNotNegative(r, "cornerRadius", b->cornerRadius);
    return b;
}

std::unique_ptr<Behaviour> MakeUiToggle(JsonReader& r)
{
    auto t = std::make_unique<UiToggle>();
    ReadGraphic(r, *t);
    t->cornerRadius = r.Float("cornerRadius", t->cornerRadius);
    t->offColor = ReadColor(r, "offColor", t->offColor);
    t->onColor = ReadColor(r, "onColor", t->onColor);
    t->pressedTint = ReadColor(r, "pressedTint", t->pressedTint);
    t->isInteractable = r.Bool("isInteractable", t->isInteractable);
    // The fallback is a literal false here, not the new toggle's own value as for its other
    // fields.
    t->SetIsOnWithoutNotify(r.Bool("isOn", false));
    RequireNotNegative(r, "cornerRadius", t->cornerRadius);
    return t;
}

std::unique_ptr<Behaviour> MakeUiToggleGroup(JsonReader& r)
{
    auto g = std::make_unique<UiToggleGroup>();
    g->isSwitchOffAllowed = r.Bool("isSwitchOffAllowed", g->isSwitchOffAllowed);
    return g;
}

std::unique_ptr<Behaviour> MakeUiScrollView(JsonReader& r)
{
    auto s = std::make_unique<UiScrollView>();
    ReadGraphic(r, *s);
    s->contentWidth = r.Float("contentWidth", s->contentWidth);
    s->movementType = r.Enum("movementType", std::span(MOVEMENT_NAMES), s->movementType);
    s->elasticitySeconds = r.Float("elasticitySeconds", s->elasticitySeconds);
    s->isInertial = r.Bool("isInertial", s->isInertial);
    s->decelerationRate = r.Float("decelerationRate", s->decelerationRate);
    RequireNotNegative(r, "contentWidth", s->contentWidth);
    RequirePositive(r, "elasticitySeconds", s->elasticitySeconds);
    // 0 is allowed but 1 is not. A rate of 0.25 leaves a quarter of the speed after one second,
    // whereas 1 would leave all of it and the view would not slow down.
    if (s->decelerationRate < 0.f || s->decelerationRate >= 1.f)
        r.AddError("decelerationRate", "expected a number in [0, 1): the share of speed left after a second");
    return s;
}

UiAnimatorTrack ReadTrack(JsonReader& tr)
{
    UiAnimatorTrack track;
    track.property = tr.RequireEnum("property", std::span(PROPERTY_NAMES));
    track.ease = tr.Enum("ease", std::span(EASE_NAMES), track.ease);
    // Numbers expected in `value`: one for ALPHA, two for SCALE and POSITION. COLOR keys take the
    // other branch below and do not use it.
    const std::size_t width = track.property == UiAnimatedProperty::ALPHA ? 1 : 2;
    for (JsonReader& kr : tr.RequireArray("keys"))
    {
        UiAnimatorKey key;
        key.timeSeconds = kr.RequireFloat("timeSeconds");
        if (track.property == UiAnimatedProperty::COLOR)
        {
            if (!kr.Has("color"))
                kr.AddError("color", "a COLOR key needs a 'color'");
            // White fills in for a missing colour, already reported above, so the remaining keys
            // can still be read.
            const Color c = ReadColor(kr, "color", Color::White());
            key.value[0] = c.r;
            key.value[1] = c.g;
            key.value[2] = c.b;
            key.value[3] = c.a;
        }
        else
        {
            const std::vector<float> v = kr.FloatArray("value");
            if (v.size() != width)
                kr.AddError(
                    "value",
                    fmt::format("a {} key needs {} number{}",
                                NameOfEnum(std::span<const EnumName<UiAnimatedProperty>>(PROPERTY_NAMES),
                                           track.property),
                                width, width == 1 ? "" : "s"));
            // The second bound protects the four-element array when the layout gives more numbers
            // than that. Components not given keep their default of 1: an ALPHA value of [0.5] is
            // stored as 0.5, 1, 1, 1.
            for (std::size_t i = 0; i < v.size() && i < 4; ++i)
                key.value[i] = v[i];
        }
        // Equal times pass: 0, 0.5, 0.5 is accepted, while 0, 0.5, 0.4 is reported. A bad key is
        // stored all the same, so the next one is compared with 0.4 and not with 0.5.
        if (key.timeSeconds < 0.f || (!track.keys.empty() && key.timeSeconds < track.keys.back().timeSeconds))
            kr.AddError("timeSeconds", "key times must be 0 or more and in order");
        track.keys.push_back(key);
    }
    if (track.keys.empty())
        tr.AddError("keys", "a track needs at least one key");
    return track;
}

std::unique_ptr<Behaviour> MakeUiAnimator(JsonReader& r)
{
    auto a = std::make_unique<UiAnimator>();
    a->usesRealTime = r.Bool("usesRealTime", a->usesRealTime);
    // First of two passes over the states: this one builds them, and names that refer to other
    // states are checked once all are known.
    for (JsonReader& sr : r.RequireArray("states"))
    {
        UiAnimatorState state;
        state.name = sr.RequireString("name");
        state.isLooping = sr.Bool("isLooping", false);
        state.shouldHoldAtEnd = sr.Bool("shouldHoldAtEnd", false);
        state.exitState = sr.String("exitState", "");
        for (JsonReader& tr : sr.Array("tracks"))
            state.tracks.push_back(ReadTrack(tr));
        // Runs before the new state is added, or it would match itself. States are referred to by
        // name, so a duplicate would make those references ambiguous.
        for (const UiAnimatorState& earlier : a->states)
            if (earlier.name == state.name)
                sr.AddError("name", fmt::format("a second state named '{}'", state.name));
        a->states.push_back(std::move(state));
    }
    // Looks at `a->states` at the time of the call, so it gives a full answer only after the loop
    // above.
    const auto isState = [&](const std::string& name)
    {
        for (const UiAnimatorState& s : a->states)
            if (s.name == name)
                return true;
        return false;
    };
    // Without the key the first state in the layout becomes the default, and its name is stored
    // explicitly.
    a->defaultState = r.String("defaultState", a->states.empty() ? "" : a->states.front().name);
    if (!a->states.empty() && !isState(a->defaultState))
        r.AddError("defaultState", fmt::format("no state named '{}'", a->defaultState));
    // The second pass exists because an exit may point forward: a first state "Flash" may exit to
    // "Idle", listed after it. Checking while reading would reject that. An empty exit is skipped,
    // as it stands for the default state.
    for (JsonReader& sr : r.Array("states"))
    {
        const std::string exit = sr.String("exitState", "");
        if (!exit.empty() && !isState(exit))
            sr.AddError("exitState", fmt::format("no state named '{}'", exit));
    }
    for (JsonReader& tr : r.Array("transitions"))
    {
        UiAnimatorTransition t;
        t.from = tr.String("from", "");
        t.to = tr.RequireString("to");
        t.trigger = tr.String("trigger", "");
        t.boolName = tr.String("boolName", "");
        t.boolValue = tr.Bool("boolValue", true);
        // An empty `from` means any state, so there is no name to look up.
        if (!t.from.empty() && !isState(t.from))
            tr.AddError("from", fmt::format("no state named '{}'", t.from));
        if (!t.to.empty() && !isState(t.to))
            tr.AddError("to", fmt::format("no state named '{}'", t.to));
        // At least one condition is needed; naming both a trigger and a flag passes this check.
        if (t.trigger.empty() && t.boolName.empty())
            tr.AddError("a transition needs a 'trigger' or a 'boolName'");
        a->transitions.push_back(std::move(t));
    }
    return a;
}

std::unique_ptr<Behaviour> MakeUiEventSystem(JsonReader& r)
{
    auto e = std::make_unique<UiEventSystem>();
    e->dragThresholdPoints = r.Float("dragThresholdPoints", e->dragThresholdPoints);
    // 0 is allowed and makes any movement at all start a drag, because the event system keeps a
    // press only while the distance is not above the threshold.
    RequireNotNegative(r, "dragThresholdPoints", e->dragThresholdPoints);
    return e;
}

std::unique_ptr<Behaviour> MakeLineRenderer(JsonReader& r)
{
    auto l = std::make_unique<LineRenderer>();
    // The default layer is turned into its name and back, so a missing key and a written one go
    // through the same lookup.
    const std::string layer = r.String("sortingLayer", SortingLayers::NameOf(l->sortingLayer));
    l->sortingLayer = SortingLayers::IndexOf(layer);
    if (l->sortingLayer < 0)
    {
        r.AddError("sortingLayer",
                   fmt::format("unknown sorting layer '{}': expected Background, Middleground, "
                               "Stage, Foreground or Overlay",
                               layer));
        // The negative index only means "not found"; a valid layer replaces it so the object does
        // not carry it further.
        l->sortingLayer = SortingLayers::STAGE;
    }
    l->orderInLayer = r.Int("orderInLayer", l->orderInLayer);
    l->startWidth = r.Float("startWidth", l->startWidth);
    l->endWidth = r.Float("endWidth", l->endWidth);
    l->startColor = ReadColor(r, "startColor", l->startColor);
    l->endColor = ReadColor(r, "endColor", l->endColor);
    l->useWorldSpace = r.Bool("useWorldSpace", l->useWorldSpace);
    l->isLoop = r.Bool("isLoop", l->isLoop);
    std::vector<Vec3> points;
    // Unlike polygon points, these may have a z. There is no minimum count: without the key an
    // empty list is set.
    ReadPoints(r, "positions", true, [&](Vec3 p) { points.push_back(p); });
    l->SetPositions(points);
    RequireNotNegative(r, "startWidth", l->startWidth);
    RequireNotNegative(r, "endWidth", l->endWidth);
    return l;
}

} // namespace

void RegisterUiBehaviours()
{
    // "UiRect" stands for the whole set, which makes repeated calls harmless. If that name were
    // registered elsewhere first, none of the kinds below would be added.
    if (BehaviourRegistry::Find("UiRect"))
        return;
    BehaviourRegistry::Register("UiCanvas", &MakeUiCanvas);
    BehaviourRegistry::Register("UiRect", &MakeUiRect);
    BehaviourRegistry::Register("UiPanel", &MakeUiPanel);
    BehaviourRegistry::Register("UiText", &MakeUiText);
    BehaviourRegistry::Register("UiImage", &MakeUiImage);
    BehaviourRegistry::Register("UiButton", &MakeUiButton);
    BehaviourRegistry::Register("UiToggle", &MakeUiToggle);
    BehaviourRegistry::Register("UiToggleGroup", &MakeUiToggleGroup);
    BehaviourRegistry::Register("UiScrollView", &MakeUiScrollView);
    BehaviourRegistry::Register("UiAnimator", &MakeUiAnimator);
    BehaviourRegistry::Register("UiEventSystem", &MakeUiEventSystem);
    BehaviourRegistry::Register("LineRenderer", &MakeLineRenderer);
}

GameObject* FindWidgetObject(const GameObject& root, std::string_view name)
{
    // The root itself can match. The cast gives callers an object they can change although the
    // search takes a const root.
    if (root.Name() == name)
        return const_cast<GameObject*>(&root);
    // Depth first, so with duplicate names a deeper match in an earlier child wins: if child A
    // contains a "Title" and the next child is itself named "Title", the one inside A is returned.
    // Names should be unique within a layout that is searched this way.
    for (GameObject* child : root.Children())
        if (GameObject* found = FindWidgetObject(*child, name))
            return found;
    return nullptr;
}

void LogMissingWidget(const GameObject& root, std::string_view name, const std::type_info& kind,
                      bool hasObject)
{
    int status = 0;
    // The runtime allocates this buffer with malloc and hands it over, so it has to be released
    // with free and not delete. On failure `status` is not 0 and the raw type name is used
    // instead.
    char* demangled = abi::__cxa_demangle(kind.name(), nullptr, nullptr, &status);
    const std::string kindName = status == 0 && demangled ? demangled : kind.name();
    // Comes after the copy into `kindName`, which must not depend on the buffer. Freeing a null
    // pointer does nothing, so the failure case needs no test.
    std::free(demangled);
    // Tells two layout mistakes apart: the object exists but lacks the wanted behaviour, or no
    // object has that name.
    if (hasObject)
        LogError(fmt::format("layout '{}': widget '{}' has no {}", root.Name(), name, kindName));
    else
        LogError(fmt::format("layout '{}' has no widget named '{}' (looking for a {})", root.Name(), name,
                             kindName));
}

} // namespace engine
