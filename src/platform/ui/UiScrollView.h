#pragma once

#include "platform/ui/UiGraphic.h"

#include <cstdint>

namespace engine
{

/// An invisible horizontal scroll view: the battlefield under the HUD. It stands for content
/// `contentWidth` design points wide seen through its own rectangle (the viewport); dragging moves the
/// content with the finger, so dragging left shows what lies to the right. Its normalised position is
/// 0 with the content's left edge at the viewport's left edge and 1 with the right edges together
/// (always 0 when the content is no wider than the viewport).
///
/// After a release the content glides on (`isInertial`, slowing by `decelerationRate` per second).
/// Past an edge an ELASTIC view follows the finger with growing resistance and springs back over about
/// `elasticitySeconds` after the release, reporting positions a little outside [0, 1] meanwhile; a
/// CLAMPED view stops at the edges; an UNRESTRICTED one does neither.
///
/// Events: `onValueChanged` with (normalised position, 0) whenever a drag or the glide moves it;
/// `onPointerUp` whenever a finger that went down on it lifts, dragged or not (double taps on the
/// battlefield are read from it). Setting the position from code (`SetNormalizedPosition`, as the camera
/// does) raises no event and stops any glide: the camera listens to the event, and a position it set
/// itself must not come back to it.
///
/// It is a raycast target but not a control (`isControl` false): touches on it are battlefield
/// touches. It draws nothing unless its colour has some alpha. Runs on real time.
class UiScrollView final : public UiGraphicOf<UiScrollView>
{
public:
    enum class MovementType : std::uint8_t
    {
        UNRESTRICTED,
        ELASTIC,
        CLAMPED,
    };

    // template state
    float contentWidth = 2560.f; ///< design points
    MovementType movementType = MovementType::ELASTIC;
    float elasticitySeconds = 0.1f; ///< how long an overshoot takes to settle (> 0)
    bool isInertial = true;
    float decelerationRate = 0.135f; ///< share of the glide speed left after one second, in [0, 1)

    // events (live)
    UiEvent<Vec2> onValueChanged;
    UiEvent<const UiPointerEvent&> onPointerUp;

    UiScrollView()
    {
        isControl = false;
        color = Color::Clear();
    }

    // position
    /// See the class comment. May lie slightly outside [0, 1] while an elastic view overshoots.
    float NormalizedPosition() const;
    /// Moves the content to `position` (clamped to [0, 1]) without raising `onValueChanged`.
    void SetNormalizedPosition(float position);
    /// Sets the content width from pixels at the current scale (the battle measures the field in pixels).
    void SetContentWidthPx(float widthPx);
    /// The viewport's width in design points.
    float ViewportWidth() const;
    /// How far the content can move: content width minus viewport width, at least 0 (points).
    float ScrollableWidth() const;
    /// Glide speed in design points per second (positive moves towards 1).
    float VelocityPointsPerSecond() const { return velocity; }
    bool IsDragging() const { return isDragging; }

    bool HandlesPointer() const override { return true; }
    bool HandlesDrag() const override { return true; }
    void OnPointerDown(const UiPointerEvent& e) override;
    void OnPointerUp(const UiPointerEvent& e) override;
    void OnBeginDrag(const UiPointerEvent& e) override;
    void OnDrag(const UiPointerEvent& e) override;
    void OnEndDrag(const UiPointerEvent& e) override;
    void Update() override;
    void OnDisable() override;
    void Draw(Canvas& canvas) override;

private:
    float Rubber(float overPoints) const;
    void SetOffset(float offsetPoints, bool shouldNotify);

    // live state (design points)
    float offset = 0.f;   // how far the content has moved left
    float velocity = 0.f; // points per second
    float dragStartOffset = 0.f;
    float dragStartX = 0.f;       // pixels
    float lastFingerX = 0.f;      // pixels, the dragging finger's latest x
    float lastReported = 0.f;     // normalised position last sent to listeners
    std::int64_t dragFinger = -1; // the finger that drags it
    bool isDragging = false;
};

} // namespace engine
