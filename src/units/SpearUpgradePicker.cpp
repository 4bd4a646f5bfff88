/*
 * Shows one child picture of a spear by activating the child for the asked level and deactivating
 * the other listed ones.
 */
#include "units/SpearUpgradePicker.h"

#include "platform/data/JsonReader.h"

#include <algorithm>

void SpearUpgradePicker::SetSpear(int level)
{
    // Must precede the clamp, whose upper bound would be -1 for an empty list, below its lower
    // bound.
    if (spears.empty())
        return;
    // With three names, level 5 shows index 2 and level -1 shows index 0.
    const int shown = std::clamp(level, 0, static_cast<int>(spears.size()) - 1);
    // Child lookups by name are few (a handful of variants) and happen once per throw.
    for (int i = 0; i < static_cast<int>(spears.size()); ++i)
        if (engine::GameObject* child = Object().FindChild(spears[static_cast<std::size_t>(i)]))
            child->SetActive(i == shown);
    shownSpear = shown;
}

std::unique_ptr<engine::Behaviour> SpearUpgradePicker::FromJson(engine::JsonReader& r)
{
    auto picker = std::make_unique<SpearUpgradePicker>();
    if (r.Has("spears"))
        picker->spears = r.StringArray("spears");
    if (picker->spears.empty())
        r.AddError("spears", "needs at least one child name");
    return picker;
}
