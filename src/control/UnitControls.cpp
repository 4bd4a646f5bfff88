/*
 * Builds the on-screen control sets from one layout and switches between them by unit type.
 * LoadUnitControls copies the layout under the canvas and lets BuildSet attach a behaviour to each
 * named set while it is hidden. ActivateUnitControls and HideUnitControls then toggle the sets and
 * keep currentControls in step. A set that could not be built is a null pointer, which Show skips
 * and IsComplete reports.
 */
#include "control/UnitControls.h"

#include "control/ArcherPlayerControls.h"
#include "control/PlayerControls.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Templates.h"
#include "platform/ui/UiLayout.h"

#include <fmt/format.h>

#include <array>

namespace
{
constexpr std::string_view LAYOUT = "Layouts/UnitControls";

// Compares the object's own active flag and leaves a set alone that is already in the wanted
// state.
void Show(PlayerControls* controls, bool isShown)
{
    if (controls && controls->Object().IsActiveSelf() != isShown)
        controls->Object().SetActive(isShown);
}

/// Puts a control behaviour of kind T on the set named `name` under `layout`, hidden.
template <class T> T* BuildSet(engine::GameObject& layout, std::string_view name)
{
    engine::GameObject* root = engine::FindWidgetObject(layout, name);
    if (!root)
    {
        engine::LogError(fmt::format("{}: no control set named '{}'", LAYOUT, name));
        return nullptr;
    }
    // Hidden before the behaviour is added, so it wakes and starts only when first shown.
    root->SetActive(false);
    T* controls = root->AddComponent<T>();
    // Widgets are bound while the set is still hidden, before its first Start. On failure the
    // object stays in the layout, hidden, and the null result keeps it from being shown.
    if (!controls->BindWidgets())
    {
        engine::LogError(fmt::format("{}: the control set '{}' lacks widgets (see above)", LAYOUT, name));
        return nullptr;
    }
    return controls;
}
} // namespace

// Types without a case of their own share the default set; for a GIANT, that set's OnEnable hides
// the block button. The result is null when the chosen set failed to build.
PlayerControls* UnitControls::ControlsFor(UnitType type) const
{
    switch (type)
    {
    case UnitType::ARCHER:
        return archerControls;
    case UnitType::ZOVUVAZI:
        return zovuvaziControls;
    case UnitType::ZAVAZEZO:
        return zavazezoControls;
    case UnitType::MINER:
        return minerControls;
    default:
        return ruriduzuzeControls;
    }
}

void UnitControls::ActivateUnitControls(UnitType type)
{
    PlayerControls* wanted = ControlsFor(type);
    // The others are hidden before the wanted set is shown, so two sets do not read input
    // together. The cast gives the braced list a single element type, which the loop needs.
    for (PlayerControls* set : {ruriduzuzeControls, minerControls, zovuvaziControls, zavazezoControls,
                                static_cast<PlayerControls*>(archerControls)})
        if (set != wanted)
            Show(set, false);
    Show(wanted, true);
    currentControls = wanted;
}

void UnitControls::HideUnitControls()
{
    for (PlayerControls* set : {ruriduzuzeControls, minerControls, zovuvaziControls, zavazezoControls,
                                static_cast<PlayerControls*>(archerControls)})
        Show(set, false);
    // Reset so that no hidden set is still reported as current.
    currentControls = nullptr;
}

bool UnitControls::IsComplete() const
{
    return ruriduzuzeControls && minerControls && zovuvaziControls && zavazezoControls && archerControls;
}

// A missing layout returns five null pointers, and one failed set leaves just its own null while
// the rest are still built, so the caller should check IsComplete.
UnitControls LoadUnitControls(engine::GameObject& canvas)
{
    UnitControls sets;
    engine::RegisterUiBehaviours();
    engine::GameObject* layoutTemplate = engine::Templates::Load(LAYOUT);
    if (!layoutTemplate)
    {
        engine::LogError(fmt::format("{}: the unit controls could not be loaded (see above)", LAYOUT));
        return sets;
    }
    // The copy becomes a child of the canvas, and the sets' behaviours live on its objects; the
    // returned struct holds plain pointers into it.
    engine::GameObject* layout = engine::GameObject::Instantiate(*layoutTemplate, &canvas);
    engine::GameObject::Destroy(layoutTemplate); // the copy is all the battle needs
    sets.ruriduzuzeControls = BuildSet<PlayerControls>(*layout, "RuriduzuzeControls");
    sets.minerControls = BuildSet<PlayerControls>(*layout, "MinerControls");
    sets.zovuvaziControls = BuildSet<PlayerControls>(*layout, "ZovuvaziControls");
    sets.zavazezoControls = BuildSet<PlayerControls>(*layout, "ZavazezoControls");
    sets.archerControls = BuildSet<ArcherPlayerControls>(*layout, "ArcherControls");
    return sets;
}
