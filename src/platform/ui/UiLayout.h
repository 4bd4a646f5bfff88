#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

#include <string>
#include <string_view>
#include <typeinfo>

namespace engine
{

/// Registers every interface kind with BehaviourRegistry, so screen layouts can be JSON templates
/// (`Templates::Load("Layouts/Sandbox")`): UiCanvas, UiRect, UiPanel, UiText, UiImage, UiButton,
/// UiToggle, UiToggleGroup, UiScrollView, UiAnimator, UiEventSystem and LineRenderer. The format is
/// described in docs/ui-layouts.md. Safe to call more than once.
void RegisterUiBehaviours();

/// The object named `name` in `root`'s tree (root included, inactive objects too, depth first), or
/// null when there is none.
GameObject* FindWidgetObject(const GameObject& root, std::string_view name);

/// The first behaviour of type T on the object named `name` in `root`'s tree. Screen code finds its
/// widgets this way after instantiating a layout: `FindWidget<UiButton>(*hud, "PauseButton")`.
/// Returns null, with an error in the log naming the layout and the widget, when there is no such
/// object or it has no T. Not for per-frame use: look widgets up once and keep the pointers.
template <class T> T* FindWidget(const GameObject& root, std::string_view name);

/// Logs that `root` lacks widget `name` of kind `kind`. Used by FindWidget.
void LogMissingWidget(const GameObject& root, std::string_view name, const std::type_info& kind,
                      bool hasObject);

template <class T> T* FindWidget(const GameObject& root, std::string_view name)
{
    GameObject* object = FindWidgetObject(root, name);
    T* widget = object ? object->GetComponent<T>() : nullptr;
    if (!widget)
        LogMissingWidget(root, name, typeid(T), object != nullptr);
    return widget;
}

} // namespace engine
