/*
 * Draws panels, text, vector pictures, buttons and toggles from their template fields and keeps
 * the live state behind them. Each Draw reads its pixel rectangle afresh, while text keeps its
 * fitted size until a version number, the room or the base size differs. Pointer events change
 * press counts and values; the next draw picks its colours from that state, and a UiAnimator on
 * the object hears of changes through triggers or the bool "isOn". Toggles join the nearest group
 * above them in Awake, and from then on Apply and the group together hold the rule of one toggle
 * on.
 */
#include "platform/ui/UiWidgets.h"

#include "platform/core/Log.h"
#include "platform/data/Localization.h"
#include "platform/ui/UiAnimator.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace engine
{

// Partial fills clip each part of a picture, turned into a polygon, against the filled region with
// the Sutherland-Hodgman rule: one half-plane at a time, keeping the side where dot(n, p) >= k.
// A linear fill is one half-plane. A radial fill of angle A (from twelve o'clock, clockwise on screen)
// is split into sweeps of at most a quarter turn; each sweep is the intersection of two half-planes
// through the centre, so each piece stays convex where the part was and is drawn on its own.

namespace
{
// Room for two cuts in a row. One cut turns n points into at most 1.5 n (every other point kept,
// every edge crossed), so the 32 points of a disc or of the longest polygon become at most 48 and
// then 72.
constexpr int MAX_CLIP_POINTS = 96;
using ClipBuffer = std::array<Vec2, MAX_CLIP_POINTS>;

float Dot(Vec2 a, Vec2 b)
{
    return a.x * b.x + a.y * b.y;
}

/// Keeps the part of polygon `in` (n points) where dot(normal, p) >= k; returns the new count.
int ClipHalfPlane(const Vec2* in, int n, Vec2 normal, float k, Vec2* out)
{
    // `out` must be a different buffer from `in`, which is still being read while points are
    // written. With n = 0 the loop does not run, so the modulo is not reached and an empty result
    // of an earlier cut stays empty.
    int count = 0;
    for (int i = 0; i < n; ++i)
    {
        const Vec2 a = in[i];
        const Vec2 b = in[(i + 1) % n];
        const float da = Dot(normal, a) - k;
        const float db = Dot(normal, b) - k;
        if (da >= 0.f && count < MAX_CLIP_POINTS)
            out[count++] = a;
        if ((da >= 0.f) != (db >= 0.f) && count < MAX_CLIP_POINTS)
        {
            // The ends lie on different sides, so da - db is not 0. For da = 3 and db = -1, t is 3
            // / 4: the crossing lies three quarters of the way from a to b.
            const float t = da / (da - db);
            out[count++] = Lerp(a, b, t);
        }
    }
    return count;
}

/// Screen direction at angle `turns` (0 = up, growing clockwise as seen on screen, y down).
Vec2 Direction(float turns)
{
    const float a = turns * 2.f * PI;
    // Since y grows downwards, up is -cos: 0 turns gives (0, -1) and a quarter turn gives (1, 0),
    // to the right.
    return {std::sin(a), -std::cos(a)};
}

/// The part as a polygon in pixels; returns the point count.
int PartPolygon(const UiShapePart& part, const UiScreenRect& r, Vec2* out)
{
    switch (part.kind)
    {
    case UiShapePart::Kind::RECT:
    {
        const Vec2 a = r.PointAt(part.min);
        const Vec2 b = r.PointAt(part.max);
        // The corners go round the outline in order; the clipper treats neighbours in the array,
        // and the last with the first, as edges.
        out[0] = a;
        out[1] = {b.x, a.y};
        out[2] = b;
        out[3] = {a.x, b.y};
        return 4;
    }
    case UiShapePart::Kind::DISC:
    {
        const Vec2 c = r.PointAt(part.center);
        const float radius = part.radius * std::min(r.Width(), r.Height());
        for (int i = 0; i < UiImage::DISC_SEGMENTS; ++i)
            out[i] = c + Direction(static_cast<float>(i) / UiImage::DISC_SEGMENTS) * radius;
        return UiImage::DISC_SEGMENTS;
    }
    case UiShapePart::Kind::POLYGON:
    {
        // Points past the limit are dropped, which keeps the outline within what a ClipBuffer can
        // take through two cuts.
        const int n = std::min(static_cast<int>(part.points.size()), UiShapePart::MAX_POLYGON_POINTS);
        for (int i = 0; i < n; ++i)
            out[i] = r.PointAt(part.points[i]);
        return n;
    }
    }
    return 0;
}

// Used for a full picture: no clipping, and a disc goes to the canvas as a real disc instead of
// the many-sided polygon that DrawFilled needs.
void DrawWhole(Canvas& canvas, const UiShapePart& part, const UiScreenRect& r, Color c)
{
    switch (part.kind)
    {
    case UiShapePart::Kind::RECT:
        canvas.FillRect(r.PointAt(part.min), r.PointAt(part.max), c);
        return;
    case UiShapePart::Kind::DISC:
        canvas.FillDisc(r.PointAt(part.center), part.radius * std::min(r.Width(), r.Height()), c);
        return;
    case UiShapePart::Kind::POLYGON:
    {
        ClipBuffer points;
        const int n = PartPolygon(part, r, points.data());
        // A polygon part with fewer than three points has no area and is skipped.
        if (n >= 3)
            canvas.FillPolygon(std::span<const Vec2>(points.data(), static_cast<std::size_t>(n)), c);
        return;
    }
    }
}

// Turns the part into an outline, cuts it to the filled region and draws what is left. The region
// is measured on the image's rectangle `r`, not on the part, so all parts of a picture are cut
// along the same line or sweep.
void DrawFilled(Canvas& canvas, const UiShapePart& part, const UiScreenRect& r, Color c,
                UiImage::FillMethod method, float amount)
{
    ClipBuffer polygon;
    ClipBuffer a;
    ClipBuffer b;
    const int n = PartPolygon(part, r, polygon.data());
    if (n < 3)
        return;
    if (method == UiImage::FillMethod::HORIZONTAL || method == UiImage::FillMethod::VERTICAL)
    {
        const bool isHorizontal = method == UiImage::FillMethod::HORIZONTAL;
        // Keep x <= left + amount * width, or y >= bottom - amount * height.
        const Vec2 normal = isHorizontal ? Vec2{-1.f, 0.f} : Vec2{0.f, 1.f};
        // The normal (-1, 0) flips the signs: left 100, width 200 and amount 0.25 give k = -150,
        // and -x >= -150 means x <= 150. Vertically, bottom 80, height 80 and amount 0.25 give k =
        // 60, which keeps the lowest 20 pixels.
        const float k = isHorizontal ? -(r.min.x + amount * r.Width()) : r.max.y - amount * r.Height();
        const int m = ClipHalfPlane(polygon.data(), n, normal, k, a.data());
        if (m >= 3)
            canvas.FillPolygon(std::span<const Vec2>(a.data(), static_cast<std::size_t>(m)), c);
        return;
    }
    const Vec2 center = r.Center();
    // An amount of 0.6 is drawn as three sweeps: 0 to 0.25, 0.25 to 0.5 and 0.5 to 0.6. Two
    // half-planes through the centre can only bound a wedge of less than half a turn, hence the
    // quarter steps; 0.25 is exact in a float, so the steps gather no error.
    for (float start = 0.f; start < amount; start += 0.25f)
    {
        const float end = std::min(amount, start + 0.25f);
        const Vec2 d0 = Direction(start);
        const Vec2 d1 = Direction(end);
        // Inside the sweep: cross(d0, v) >= 0 and cross(v, d1) >= 0 for v = p - center.
        const Vec2 n0{-d0.y, d0.x};
        // For the first quarter n0 is (1, 0) and n1 is (0, -1): right of the centre and above it.
        const Vec2 n1{d1.y, -d1.x};
        int m = ClipHalfPlane(polygon.data(), n, n0, Dot(n0, center), a.data());
        m = ClipHalfPlane(a.data(), m, n1, Dot(n1, center), b.data());
        if (m >= 3)
            canvas.FillPolygon(std::span<const Vec2>(b.data(), static_cast<std::size_t>(m)), c);
    }
}

/// Logs a warning when the control on `object` is smaller than a finger.
void WarnIfTooSmallForAFinger(const GameObject& object, std::string_view kind)
{
    const UiRect* rect = object.GetComponent<UiRect>();
    if (!rect)
        return;
    const Vec2 size = rect->DesignSize();
    // One short side is enough to warn: 200 x 40 is reported, 44 x 44 is not.
    if (size.x < UiButton::MIN_FINGER_POINTS || size.y < UiButton::MIN_FINGER_POINTS)
        LogWarning(fmt::format("{} '{}' is {:.0f} x {:.0f} points: a finger needs at least {:.0f} x {:.0f}",
                               kind, object.Name(), size.x, size.y, UiButton::MIN_FINGER_POINTS,
                               UiButton::MIN_FINGER_POINTS));
}

// The animator is optional; without one the trigger is simply not sent.
void SetAnimatorTrigger(const GameObject& object, std::string_view trigger)
{
    if (UiAnimator* animator = object.GetComponent<UiAnimator>())
        animator->SetTrigger(trigger);
}
} // namespace

// --- UiPanel ---------------------------------------------------------------------------------------

void UiPanel::Draw(Canvas& canvas)
{
    const UiScreenRect r = ScreenRect();
    if (r.Width() <= 0.f || r.Height() <= 0.f)
        return;
    const float scale = Scale();
    const Color fill = Tinted(color);
    if (hasGradient)
    {
        if (borderWidth > 0.f)
            canvas.FillRect(r.min, r.max, Tinted(borderColor));
        // A negative border width counts as 0 here, as it would otherwise push the gradient out
        // past the panel's rectangle.
        const float inset = std::max(0.f, borderWidth) * scale;
        canvas.FillGradientRect(r.min + Vec2{inset, inset}, r.max - Vec2{inset, inset}, fill,
                                Tinted(gradientColor), gradientDirection);
        return;
    }
    const float radiusPx = std::max(0.f, cornerRadius) * scale;
    if (borderWidth > 0.f)
    {
        const float inset = borderWidth * scale;
        // The border is a full shape under the fill, not a ring, so a translucent fill lets the
        // border colour through.
        canvas.FillRoundedRect(r.min, r.max, radiusPx, Tinted(borderColor));
        // The inner radius shrinks by the border so that both curves share a centre: radius 12
        // with border 4 gives 8, and a border thicker than the radius gives square inner corners.
        canvas.FillRoundedRect(r.min + Vec2{inset, inset}, r.max - Vec2{inset, inset},
                               std::max(0.f, radiusPx - inset), fill);
        return;
    }
    if (radiusPx > 0.f)
        canvas.FillRoundedRect(r.min, r.max, radiusPx, fill);
    else
        canvas.FillRect(r.min, r.max, fill);
}

// --- UiText ----------------------------------------------------------------------------------------

void UiText::Awake()
{
    UiGraphic::Awake();
    RefreshLocalisation();
}

void UiText::SetText(std::string_view newText)
{
    // Setting the same text again leaves the version alone, so code may call this every frame
    // without causing a new measurement.
    if (text == newText)
        return;
    // `key` is left as it is: while one is set, a later RefreshLocalisation replaces this text.
    text.assign(newText.data(), newText.size());
    ++textVersion;
}

void UiText::SetNumber(std::int64_t value)
{
    // The longest 64-bit value, with its minus sign, takes 20 characters, so to_chars cannot run
    // out of room. It writes no terminating zero; the length comes from result.ptr.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    SetText(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void UiText::SetKey(std::string_view localisationKey)
{
    key.assign(localisationKey.data(), localisationKey.size());
    RefreshLocalisation();
}

void UiText::RefreshLocalisation()
{
    // Text set from code has no key and must survive a language change. For the same reason SetKey
    // with an empty key keeps the text shown so far.
    if (key.empty())
        return;
    if (Localization::instance)
        SetText(Localization::instance->Get(key));
    else
        SetText(key);
}

void UiText::Wrap(Canvas& canvas, std::string_view source, const TextStyle& style, float widthPx, std::string& out)
{
    // `source` must not view `out`, which is emptied before the first word is read.
    out.clear();
    std::string line;
    std::string candidate;
    std::size_t start = 0;
    // Each turn takes one word, up to the next space, newline or the end. The <= lets a source
    // ending in a separator yield a last, empty word; otherwise `end` is the size, `start` becomes
    // one more and the loop ends.
    while (start <= source.size())
    {
        std::size_t end = source.find_first_of(" \n", start);
        if (end == std::string_view::npos)
            end = source.size();
        const std::string_view word = source.substr(start, end - start);
        candidate = line;
        if (!candidate.empty())
            candidate += ' ';
        candidate += word;
        // A word on an empty line is taken whatever its width, so a word wider than the room
        // stands alone on its line and is not split. Draw then sees the excess width when it
        // measures the result.
        if (!line.empty() && canvas.MeasureText(candidate, style).x > widthPx)
        {
            out += line;
            out += '\n';
            line.assign(word);
        }
        else
            line = candidate;
        // A newline in the source closes the line even when there is room left: "a b\nc" gives "a
        // b" and "c" at any width that holds "a b".
        if (end < source.size() && source[end] == '\n')
        {
            out += line;
            out += '\n';
            line.clear();
        }
        start = end + 1;
    }
    // The last line has no separator after it, so it is still waiting here.
    out += line;
}

void UiText::Draw(Canvas& canvas)
{
    if (text.empty())
        return;
    const UiScreenRect r = ScreenRect();
    const float scale = Scale();
    TextStyle style = DefaultTextStyle();
    style.color = Tinted(color);
    style.isBold = isBold;
    style.align = align;
    style.verticalAlign = verticalAlign;
    style.effect = effect;
    style.effectColor = Tinted(effectColor);
    style.effectSizePx = effectSize * scale;
    // Holds both the font size and the scale, so comparing this one value below notices a change
    // in either.
    const float baseSizePx = fontSize * scale;
    style.sizePx = baseSizePx;
    if (isAutoShrinking || isWrapping)
    {
        // Measured only when the text, the room or the scale changed.
        const Vec2 room = r.Size();
        // fittedVersion starts at 0 and textVersion at 1, so the first draw of a fitted text
        // measures.
        if (fittedVersion != textVersion || room != fittedRectSizePx || baseSizePx != fittedBaseSizePx)
        {
            float size = baseSizePx;
            if (isWrapping)
            {
                // The largest size whose wrapped lines fit; each try a tenth smaller.
                const float smallest = isAutoShrinking ? minFontSize * scale : baseSizePx;
                for (;;)
                {
                    style.sizePx = size;
                    Wrap(canvas, text, style, room.x, wrappedText);
                    const Vec2 measured = canvas.MeasureText(wrappedText, style);
                    // From 30 with a smallest size of 12 the tries are 30, 27, 24, 21, 18, 16, 14
                    // and 12. The last is accepted even if the text still overflows. wrappedText
                    // always holds the lines of the size that ended the loop.
                    if ((measured.x <= room.x && measured.y <= room.y) || size <= smallest)
                        break;
                    size = std::max(smallest, std::floor(size * 0.9f));
                }
            }
            else
            {
                const Vec2 measured = canvas.MeasureText(text, style);
                if (measured.x > room.x || measured.y > room.y)
                {
                    const float fx = measured.x > 0.f ? room.x / measured.x : 1.f;
                    const float fy = measured.y > 0.f ? room.y / measured.y : 1.f;
                    // A single line is scaled in one step by the tighter side: base 30, measured
                    // 320 x 36 in a room of 200 x 40, gives 30 * 0.625 = 18.75, rounded down to
                    // 18.
                    size = std::max(minFontSize * scale, std::floor(baseSizePx * std::min(fx, fy)));
                }
            }
            // Fitting must not enlarge text: with a minimum of 12 and a base of 10, an overflowing
            // text would otherwise grow to 12.
            drawnSizePx = std::min(size, baseSizePx);
            fittedVersion = textVersion;
            fittedRectSizePx = room;
            fittedBaseSizePx = baseSizePx;
        }
        style.sizePx = drawnSizePx;
    }
    // Text that is not fitted records its base size here, so DrawnFontSizePx holds for both cases.
    drawnSizePx = style.sizePx;
    Vec2 anchor;
    // The anchor is the edge or middle of the rectangle that matches the alignment given in
    // `style`; the two must agree for the text to sit inside.
    anchor.x = align == TextAlign::LEFT ? r.min.x : (align == TextAlign::RIGHT ? r.max.x : r.Center().x);
    anchor.y = verticalAlign == TextVerticalAlign::TOP
                   ? r.min.y
                   : (verticalAlign == TextVerticalAlign::BOTTOM ? r.max.y : r.Center().y);
    canvas.DrawText(isWrapping ? std::string_view(wrappedText) : std::string_view(text), anchor, style);
}

// --- UiImage ---------------------------------------------------------------------------------------

void UiImage::SetFillAmount(float amount)
{
    // NaN is caught by name because it would fail both comparisons in Draw and reach the clipping
    // code as an amount.
    fillAmount = std::isnan(amount) ? 0.f : Clamp01(amount);
}

void UiImage::Draw(Canvas& canvas)
{
    if (fillAmount <= 0.f)
        return;
    const UiScreenRect r = ScreenRect();
    if (r.Width() <= 0.f || r.Height() <= 0.f)
        return;
    const Color base = Tinted(color);
    const bool isWhole = fillAmount >= 1.f;
    if (shape.empty())
    {
        // A default part is a rectangle covering the whole image, so a picture without parts takes
        // the same fill path as one with them.
        const UiShapePart plain;
        if (isWhole)
            DrawWhole(canvas, plain, r, base);
        else
            DrawFilled(canvas, plain, r, base, fillMethod, fillAmount);
        return;
    }
    for (const UiShapePart& part : shape)
    {
        const Color c = part.color * base;
        if (isWhole)
            DrawWhole(canvas, part, r, c);
        else
            DrawFilled(canvas, part, r, c, fillMethod, fillAmount);
    }
}

// --- UiButton --------------------------------------------------------------------------------------

std::string_view UiButton::StateName(State state)
{
    switch (state)
    {
    case State::NORMAL:
        return "Normal";
    case State::PRESSED:
        return "Pressed";
    case State::DISABLED:
        return "Disabled";
    }
    return "Normal";
}

UiButton::State UiButton::CurrentState() const
{
    // Being disabled outranks being held, whatever the press count says.
    if (!isInteractable)
        return State::DISABLED;
    return pressCount > 0 ? State::PRESSED : State::NORMAL;
}

void UiButton::SetInteractable(bool interactable)
{
    isInteractable = interactable;
    // Drops the presses in progress. If their fingers lift later, Release finds 0 and does not
    // count below it.
    if (!interactable)
        pressCount = 0;
    ShowState();
}

void UiButton::Start()
{
    pressCount = 0;
    WarnIfTooSmallForAFinger(Object(), "button");
    // shownState begins as NORMAL, so a button that starts enabled sends no trigger and one that
    // starts disabled sends "Disabled".
    ShowState();
}

void UiButton::OnDisable()
{
    pressCount = 0;
    UiGraphic::OnDisable();
}

void UiButton::OnPointerDown(const UiPointerEvent&)
{
    ++pressCount;
    ShowState();
}

void UiButton::Release()
{
    // Fingers are counted, not flagged: with two down, the first to lift leaves 1 and the button
    // stays PRESSED; the second brings it to 0 and NORMAL.
    if (pressCount > 0)
        --pressCount;
    ShowState();
}

void UiButton::OnPointerUp(const UiPointerEvent&)
{
    Release();
}

void UiButton::OnPointerCancel()
{
    Release();
}

void UiButton::OnPointerClick(const UiPointerEvent&)
{
    // Checked again at the click, since the button may have been disabled after the finger went
    // down.
    if (isInteractable)
        onClick.Invoke();
}

void UiButton::ShowState()
{
    const State state = CurrentState();
    // Runs after every press and release, so this test keeps a second finger from sending
    // "Pressed" twice.
    if (state == shownState)
        return;
    shownState = state;
    SetAnimatorTrigger(Object(), StateName(state));
}

void UiButton::Draw(Canvas& canvas)
{
    const UiScreenRect r = ScreenRect();
    const State state = CurrentState();
    // The colour follows CurrentState directly, so a button without an animator still shows its
    // states.
    const Color stateColor = state == State::PRESSED    ? pressedColor
                             : state == State::DISABLED ? disabledColor
                                                        : normalColor;
    const Color c = Tinted(color * stateColor);
    if (c.a <= 0.f || r.Width() <= 0.f || r.Height() <= 0.f)
        return;
    const float radiusPx = std::max(0.f, cornerRadius) * Scale();
    if (radiusPx > 0.f)
        canvas.FillRoundedRect(r.min, r.max, radiusPx, c);
    else
        canvas.FillRect(r.min, r.max, c);
}

// --- UiToggle --------------------------------------------------------------------------------------

void UiToggle::Awake()
{
    UiGraphic::Awake();
    pressCount = 0;
    group = nullptr;
    // The search starts at the parent and stops at the first group, so a group on the toggle's own
    // object does not count and nested groups keep separate members.
    for (const GameObject* o = Object().Parent(); o && !group; o = o->Parent())
        group = o->GetComponent<UiToggleGroup>();
    if (group)
        group->Join(this);
}

void UiToggle::Start()
{
    WarnIfTooSmallForAFinger(Object(), "toggle");
    // Marked started only after this returns, so tell the animator directly.
    if (UiAnimator* animator = Object().GetComponent<UiAnimator>())
        animator->SetBool("isOn", isOn);
}

void UiToggle::OnDisable()
{
    pressCount = 0;
    UiGraphic::OnDisable();
}

void UiToggle::OnDestroy()
{
    // The group holds a plain pointer to this toggle, which must be gone from its list before the
    // toggle is.
    if (group)
        group->Leave(this);
    group = nullptr;
    UiGraphic::OnDestroy();
}

void UiToggle::SetIsOn(bool on)
{
    Apply(on, true);
}

void UiToggle::SetIsOnWithoutNotify(bool on)
{
    Apply(on, false);
}

void UiToggle::Apply(bool on, bool shouldNotify)
{
    // Nothing happens for an unchanged value: no animator call and no event.
    if (on == isOn)
        return;
    // Clicking the toggle that is on ends here, without an event, unless the group allows none to
    // be on.
    if (!on && group && !group->isSwitchOffAllowed && group->ActiveToggle() == this)
        return; // the group keeps exactly one on
    // Set before the others go off, so their listeners already find the new toggle on. With A on
    // and B clicked, the order is: B on, A off, A's event with false, B's event with true.
    isOn = on;
    if (on && group)
        group->SwitchOthersOff(this, shouldNotify);
    ShowValue();
    if (shouldNotify)
        onValueChanged.Invoke(isOn);
}

void UiToggle::ShowValue()
{
    // Before Start the toggle may not be on an object yet (a layout being read); Start shows it.
    if (!HasStarted())
        return;
    if (UiAnimator* animator = Object().GetComponent<UiAnimator>())
        animator->SetBool("isOn", isOn);
}

void UiToggle::OnPointerDown(const UiPointerEvent&)
{
    ++pressCount;
}

void UiToggle::OnPointerUp(const UiPointerEvent&)
{
    if (pressCount > 0)
        --pressCount;
}

void UiToggle::OnPointerCancel()
{
    if (pressCount > 0)
        --pressCount;
}

void UiToggle::OnPointerClick(const UiPointerEvent&)
{
    // The click only asks for the opposite value; Apply may still refuse it.
    if (isInteractable)
        SetIsOn(!isOn);
}

void UiToggle::Draw(Canvas& canvas)
{
    const UiScreenRect r = ScreenRect();
    Color c = color * (isOn ? onColor : offColor);
    if (pressCount > 0)
        c = c * pressedTint;
    // Fades a disabled toggle to 60% of its alpha, on top of the on or off colour, so the value
    // stays visible.
    if (!isInteractable)
        c.a *= 0.6f;
    c = Tinted(c);
    if (c.a <= 0.f || r.Width() <= 0.f || r.Height() <= 0.f)
        return;
    const float radiusPx = std::max(0.f, cornerRadius) * Scale();
    canvas.FillRoundedRect(r.min, r.max, radiusPx, c);
}

// --- UiToggleGroup ---------------------------------------------------------------------------------

void UiToggleGroup::Awake()
{
    toggles.clear(); // a copy of a live group must not keep the original's members
}

void UiToggleGroup::Start()
{
    if (isSwitchOffAllowed || toggles.empty() || ActiveToggle())
        return;
    // Written directly rather than through SetIsOn, so no event is raised. If the toggle has not
    // started yet, ShowValue does nothing and the toggle's own Start tells the animator; either
    // order works.
    toggles.front()->isOn = true;
    toggles.front()->ShowValue();
}

UiToggle* UiToggleGroup::ActiveToggle() const
{
    // Returns the first match in joining order, which matters in the moment when a newly switched
    // toggle and the old one are both on.
    for (UiToggle* t : toggles)
        if (t->isOn)
            return t;
    return nullptr;
}

void UiToggleGroup::Join(UiToggle* toggle)
{
    // A second toggle that starts on goes off: the first one on keeps the place.
    if (toggle->isOn && ActiveToggle())
        toggle->isOn = false;
    // Added only after the check above: otherwise ActiveToggle could find the newcomer itself and
    // switch off a toggle that is the only one on.
    toggles.push_back(toggle);
}

void UiToggleGroup::Leave(UiToggle* toggle)
{
    // The others keep their order, and none is switched on in place of the one that left.
    std::erase(toggles, toggle);
}

void UiToggleGroup::SwitchOthersOff(const UiToggle* toggle, bool shouldNotify)
{
    for (UiToggle* t : toggles)
    {
        if (t == toggle || !t->isOn)
            continue;
        // Set directly because Apply could refuse: with A before B in the list and both on for the
        // moment, ActiveToggle returns A, and switching A off would count as leaving the group
        // with none.
        t->isOn = false;
        t->ShowValue();
        if (shouldNotify)
            t->onValueChanged.Invoke(false);
    }
}

} // namespace engine
