#pragma once

#include "platform/draw/Canvas.h"
#include "platform/ui/UiGraphic.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class UiAnimator;
class UiToggleGroup;

/// A filled rectangle: rounded corners, an optional border and an optional vertical or horizontal
/// gradient. The background of dialogs, bars and read-outs. Sizes are design points.
class UiPanel final : public UiGraphicOf<UiPanel>
{
public:
    // template state
    float cornerRadius = 0.f; ///< points; 0 for square corners
    float borderWidth = 0.f;  ///< points; 0 for no border
    Color borderColor = Color::Black();
    bool hasGradient = false; ///< fade from `color` to `gradientColor` (square corners)
    Color gradientColor = Color::Black();
    GradientDirection gradientDirection = GradientDirection::VERTICAL;

    void Draw(Canvas& canvas) override;
};

/// A line (or lines) of text placed inside its rectangle. The text is either set from code or, with
/// a `key`, the localised text for that key (`Localization::instance`; the key itself without one).
/// The font size is in design points; with `isAutoShrinking` the size drops, down to `minFontSize`,
/// until the text fits the rectangle. With `isWrapping` the text is broken into lines at its spaces
/// to fit the rectangle's width (and, with auto-shrinking, the largest size whose lines fit the
/// rectangle is taken). Drawing an unchanged text builds no string.
/// Not a raycast target by default: taps go through a label to the button under it.
class UiText final : public UiGraphicOf<UiText>
{
public:
    // template state
    std::string key;       ///< localisation key; empty for text set from code
    float fontSize = 28.f; ///< points
    bool isBold = false;
    TextAlign align = TextAlign::CENTER;
    TextVerticalAlign verticalAlign = TextVerticalAlign::MIDDLE;
    TextEffect effect = TextEffect::NONE;
    Color effectColor = Color::Black();
    float effectSize = 2.f; ///< points: outline thickness or shadow offset
    bool isAutoShrinking = false;
    float minFontSize = 12.f; ///< points, the smallest an auto-shrinking text goes
    bool isWrapping = false;  ///< break lines at spaces to fit the width

    UiText() { isRaycastTarget = false; }

    // text
    /// Shows `text` (no localisation). Keeps its buffer: a text no longer than before allocates nothing.
    void SetText(std::string_view text);
    /// Shows `value` in decimal without allocating (for gold and population read-outs).
    void SetNumber(std::int64_t value);
    /// Shows the localised text for `localisationKey` (looked up now, not per frame).
    void SetKey(std::string_view localisationKey);
    /// Looks the key up again (after the language changed). Does nothing without a key.
    void RefreshLocalisation();
    /// The text shown (the localised text for a key).
    const std::string& Text() const { return text; }
    /// The font size, in pixels, of the last draw (after auto-shrinking).
    float DrawnFontSizePx() const { return drawnSizePx; }

    void Awake() override;
    void Draw(Canvas& canvas) override;

private:
    /// Breaks `text` into lines no wider than `widthPx` at `style`'s size into `out`.
    static void Wrap(Canvas& canvas, std::string_view text, const TextStyle& style, float widthPx, std::string& out);

    // live state
    std::string text;
    std::string wrappedText;       // `text` broken into lines (isWrapping), measured with the fitted size
    std::uint64_t textVersion = 1; // bumped on every change, so the fitted size is measured once
    std::uint64_t fittedVersion = 0;
    Vec2 fittedRectSizePx;
    float fittedBaseSizePx = 0.f;
    float drawnSizePx = 0.f;
};

/// One piece of a vector picture, in fractions of the image's rectangle ((0, 0) top-left, (1, 1)
/// bottom-right). A disc's radius is a fraction of the rectangle's shorter side.
struct UiShapePart
{
    enum class Kind : std::uint8_t
    {
        RECT,    ///< from `min` to `max`
        DISC,    ///< `center`, `radius`
        POLYGON, ///< `points`, 3 to MAX_POLYGON_POINTS of them
    };
    static constexpr int MAX_POLYGON_POINTS = 32;

    Kind kind = Kind::RECT;
    Color color = Color::White();
    Vec2 min{0.f, 0.f};
    Vec2 max{1.f, 1.f};
    Vec2 center{0.5f, 0.5f};
    float radius = 0.5f;
    std::vector<Vec2> points;
};

/// A picture: a small vector shape (rects, discs and polygons, each with its colour) or, with no
/// parts, a plain rectangle in `color`. Every colour is multiplied by `color` and the tint.
///
/// Fill, for gauges: with a fill amount below 1 only part of the picture is drawn:
///   HORIZONTAL  from the left edge rightwards
///   VERTICAL    from the bottom edge upwards
///   RADIAL_360  a sweep around the rectangle's centre from twelve o'clock, clockwise
/// Every part is clipped to the filled region, so any shape can be a gauge.
class UiImage final : public UiGraphicOf<UiImage>
{
public:
    enum class FillMethod : std::uint8_t
    {
        HORIZONTAL,
        VERTICAL,
        RADIAL_360,
    };
    /// Discs are drawn as polygons of this many sides when clipped by a partial fill.
    static constexpr int DISC_SEGMENTS = 32;

    // template state
    std::vector<UiShapePart> shape; ///< the picture; empty draws a plain rectangle
    FillMethod fillMethod = FillMethod::HORIZONTAL;

    /// How much is drawn, in [0, 1] (values outside are clamped, NaN reads as 0). 1 is all of it.
    void SetFillAmount(float amount);
    /// The fill amount in [0, 1].
    float FillAmount() const { return fillAmount; }

    void Draw(Canvas& canvas) override;

private:
    float fillAmount = 1.f; // template state too: layouts may start a gauge empty
};

/// A push button: background in the state's colour, a click event, and the visual states NORMAL,
/// PRESSED ("Pressed") and DISABLED. A click needs the finger to go down and up on the button without
/// dragging (see UiEventSystem). When the object also has a UiAnimator, every state change sets the
/// animator trigger of the state's name ("Normal", "Pressed", "Disabled").
/// Screen code listens with `onClick.AddListener(...)`.
class UiButton final : public UiGraphicOf<UiButton>
{
public:
    enum class State : std::uint8_t
    {
        NORMAL,
        PRESSED,
        DISABLED,
    };
    /// Smallest comfortable size for a finger, in design points; a smaller button or toggle logs a
    /// warning at start.
    static constexpr float MIN_FINGER_POINTS = 44.f;
    /// "Normal", "Pressed" or "Disabled".
    static std::string_view StateName(State state);

    // template state
    float cornerRadius = 12.f;          ///< points
    Color normalColor = Color::White(); ///< multiplies `color`
    Color pressedColor = {0.75f, 0.75f, 0.75f, 1.f};
    Color disabledColor = {0.55f, 0.55f, 0.55f, 0.6f};
    bool isInteractable = true;

    // events (live: added by screen code)
    UiEvent<> onClick;

    // state
    /// DISABLED when not interactable, PRESSED while any finger holds it, else NORMAL.
    State CurrentState() const;
    /// A disabled button takes no presses and shows the DISABLED state; a press in progress is dropped.
    void SetInteractable(bool interactable);

    bool HandlesPointer() const override { return isInteractable; }
    void OnPointerDown(const UiPointerEvent& e) override;
    void OnPointerUp(const UiPointerEvent& e) override;
    void OnPointerClick(const UiPointerEvent& e) override;
    void OnPointerCancel() override;
    void Start() override;
    void OnDisable() override;
    void Draw(Canvas& canvas) override;

private:
    void Release();
    void ShowState();

    int pressCount = 0;               // fingers holding it down; live
    State shownState = State::NORMAL; // last state told to the animator; live
};

/// An on/off switch: a click flips it and raises `onValueChanged` with the new value. In a group
/// (a UiToggleGroup on a parent object) exactly one toggle is on: switching one on switches the
/// others off, and the one that is on cannot be switched off by a click. With a UiAnimator on the
/// object, the animator's bool "isOn" follows the value.
class UiToggle final : public UiGraphicOf<UiToggle>
{
public:
    // template state
    float cornerRadius = 12.f;                   ///< points
    Color offColor = {0.35f, 0.35f, 0.38f, 1.f}; ///< background while off (times `color`)
    Color onColor = {0.95f, 0.75f, 0.2f, 1.f};   ///< background while on
    Color pressedTint = {0.8f, 0.8f, 0.8f, 1.f}; ///< multiplies the background while pressed
    bool isInteractable = true;

    // events (live)
    UiEvent<bool> onValueChanged;

    // value
    /// The current value.
    bool IsOn() const { return isOn; }
    /// Sets the value and raises `onValueChanged` when it changed. In a group, switching on switches
    /// the others off (each raises its event); switching off the group's only toggle that is on is
    /// refused unless the group allows it.
    void SetIsOn(bool on);
    /// The same without raising any event (to show a saved setting).
    void SetIsOnWithoutNotify(bool on);
    /// The group this toggle belongs to, or null.
    UiToggleGroup* Group() const { return group; }

    bool HandlesPointer() const override { return isInteractable; }
    void OnPointerDown(const UiPointerEvent& e) override;
    void OnPointerUp(const UiPointerEvent& e) override;
    void OnPointerClick(const UiPointerEvent& e) override;
    void OnPointerCancel() override;
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Draw(Canvas& canvas) override;

private:
    friend class UiToggleGroup;
    void Apply(bool on, bool shouldNotify);
    void ShowValue();

    bool isOn = false;              // template state: the starting value
    UiToggleGroup* group = nullptr; // live: found at Awake among the parents
    int pressCount = 0;             // live
};

/// Makes the UiToggles below its object (at any depth, up to a nearer group) a group in which exactly
/// one is on. Toggles join when they wake, so the group must be on its object before the toggles below
/// it wake (a layout's parents always wake before their children). At start, when none is on the first one (in creation order) is switched on, and when
/// several are on only the first stays on; neither raises events.
class UiToggleGroup final : public BehaviourOf<UiToggleGroup>
{
public:
    // template state
    bool isSwitchOffAllowed = false; ///< true lets the one that is on be switched off, leaving none

    /// The toggle that is on, or null.
    UiToggle* ActiveToggle() const;
    /// The members in the order they joined (creation order).
    const std::vector<UiToggle*>& Toggles() const { return toggles; }

    void Awake() override;
    void Start() override;

private:
    friend class UiToggle;
    void Join(UiToggle* toggle);
    void Leave(UiToggle* toggle);
    /// `toggle` switched on: every other member goes off (raising events when `shouldNotify`).
    void SwitchOthersOff(const UiToggle* toggle, bool shouldNotify);

    std::vector<UiToggle*> toggles; // live: members, not owned
};

} // namespace engine
