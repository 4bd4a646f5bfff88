/*
 * Reads a template's slot tints into a list and later paints that list onto a skeleton, finding
 * each slot by name at every call.
 */
#include "units/SlotColors.h"

#include "platform/animation/Skeleton.h"
#include "platform/data/JsonReader.h"
#include "platform/draw/ColorText.h"

#include <fmt/format.h>

std::vector<SlotColor> ReadSlotColors(engine::JsonReader& r)
{
    std::vector<SlotColor> colors;
    if (!r.Has("slotColors"))
        return colors;
    // Counts from 0 and advances for dropped entries too, so the number in the message matches the
    // entry's place in the array.
    int index = 0;
    for (engine::JsonReader& entry : r.Array("slotColors"))
    {
        SlotColor tint;
        tint.slot = entry.RequireString("slot");
        const std::string text = entry.RequireString("color");
        if (!text.empty() && !engine::ParseHexColor(text, tint.color))
            r.AddError("slotColors", fmt::format("entry {}: \"{}\" is not a colour (expected #rrggbb or "
                                                 "#rrggbbaa)",
                                                 index, text));
        // Only a nameless entry is dropped; one whose colour failed to parse stays in the list
        // beside its error.
        if (!tint.slot.empty())
            colors.push_back(tint);
        ++index;
    }
    return colors;
}

void ApplySlotColors(engine::Skeleton& skeleton, const std::vector<SlotColor>& colors)
{
    for (const SlotColor& tint : colors)
        if (engine::Slot* slot = skeleton.FindSlot(tint.slot))
            slot->SetColor(tint.color);
}
