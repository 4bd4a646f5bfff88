#pragma once

#include "platform/core/SmallFunction.h"
#include "platform/draw/Drawable.h"
#include "platform/ui/UiRect.h"

#include <array>
#include <cstdint>

namespace engine
{

/// What the event system tells a widget about one finger (or the mouse acting as one).
struct UiPointerEvent
{
    std::int64_t fingerId = 0;
    Vec2 positionPx;      ///< where the finger is now, screen pixels
    Vec2 deltaPx;         ///< moved since the previous frame, pixels
    Vec2 pressPositionPx; ///< where it went down
};

/// A small list of plain callbacks for a widget event (click, value changed, ...). Holds at most
/// CAPACITY listeners inside itself, so adding one and raising the event allocate nothing. Screen
/// code adds listeners to the live widget after instantiating its layout.
template <class... Args> class UiEvent
{
public:
    static constexpr int CAPACITY = 4;
    using Listener = SmallFunction<void(Args...)>;

    /// Adds `listener`; returns false (and adds nothing) when the list is full or the listener empty.
    bool AddListener(Listener listener)
    {
        if (count >= CAPACITY || !listener)
            return false;
        listeners[count++] = std::move(listener);
        return true;
    }
    void RemoveAllListeners()
    {
        for (int i = 0; i < count; ++i)
            listeners[i].Reset();
        count = 0;
    }
    int ListenerCount() const { return count; }
    /// Calls every listener in the order they were added.
    void Invoke(Args... args) const
    {
        for (int i = 0; i < count; ++i)
            listeners[i](args...);
    }

private:
    std::array<Listener, CAPACITY> listeners;
    int count = 0;
};

/// Base of every visible widget: a screen-space drawable placed by the UiRect of its object, with a
/// colour tint and the hooks the event system calls.
///
/// Hit testing: a widget with `isRaycastTarget` is found under a finger when the finger lies in its
/// screen rectangle; among several, the one drawn last (on top) wins. Pointer events go to the first
/// widget, from the one hit up through its parents, that handles pointers (buttons, toggles, scroll
/// views), so a button's label passes its taps on to the button.
class UiGraphic : public Drawable
{
public:
    // template state
    Color color = Color::White(); ///< main colour of the widget
    bool isRaycastTarget = true;  ///< can be found under a finger (false: fingers pass through)
    /// Counts as a control for `Input::IsPointerOverUi`: a finger on it is not a battlefield touch.
    /// The invisible battlefield scroll view sets this false.
    bool isControl = true;

    // live state
    /// Multiplies `color` and every colour the widget draws; animators drive it (default white).
    Color tint = Color::White();

    UiGraphic() { isScreenSpace = true; }

    /// The widget's screen rectangle in pixels.
    UiScreenRect ScreenRect() const { return UiRect::ScreenRectOf(Object()); }
    /// Pixels per design point here (canvas scale times transform scales).
    float Scale() const;

    // pointer handling (do-nothing defaults; the event system calls these)
    /// True for widgets that take taps (the event system routes pointer events to them).
    virtual bool HandlesPointer() const { return false; }
    /// True for widgets that take drags (a drag that begins on a child goes to them).
    virtual bool HandlesDrag() const { return false; }
    virtual void OnPointerDown(const UiPointerEvent& e) {}
    /// The finger that pressed this widget was lifted (anywhere).
    virtual void OnPointerUp(const UiPointerEvent& e) {}
    /// The finger went down and up on this widget without dragging.
    virtual void OnPointerClick(const UiPointerEvent& e) {}
    /// The press will not become a click: the finger dragged away, was cancelled, or this widget hid.
    virtual void OnPointerCancel() {}
    virtual void OnBeginDrag(const UiPointerEvent& e) {}
    virtual void OnDrag(const UiPointerEvent& e) {}
    virtual void OnEndDrag(const UiPointerEvent& e) {}

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    /// `c` times the live tint.
    Color Tinted(Color c) const { return c * tint; }
};

/// Base that gives a widget kind its Clone(): `class UiPanel final : public UiGraphicOf<UiPanel>`.
template <class T> class UiGraphicOf : public UiGraphic
{
public:
    std::unique_ptr<Behaviour> Clone() const override
    {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

} // namespace engine
