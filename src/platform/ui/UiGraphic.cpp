/*
 * Tells the event system when a widget appears or goes, so no finger keeps a pointer to it.
 */
#include "platform/ui/UiGraphic.h"

#include "platform/ui/UiEventSystem.h"

#include <algorithm>

namespace engine
{

float UiGraphic::Scale() const
{
    const Vec2 s = UiRect::ScaleOf(Object());
    // Scales of 2 and 1.5 give 1.5.
    return std::min(s.x, s.y);
}

void UiGraphic::Awake()
{
    Drawable::Awake();
}

void UiGraphic::OnEnable()
{
    UiEventSystem::MarkTargetsChanged();
}

void UiGraphic::OnDisable()
{
    UiEventSystem::ForgetWidget(this);
}

void UiGraphic::OnDestroy()
{
    UiEventSystem::ForgetWidget(this);
    Drawable::OnDestroy();
}

} // namespace engine
