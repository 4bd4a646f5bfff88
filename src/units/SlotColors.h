#pragma once

#include "platform/core/Math.h"

#include <string>
#include <vector>

namespace engine
{
class JsonReader;
class Skeleton;
} // namespace engine

/// A tint on one skeleton slot, authored with a kind's template so that variants sharing one figure
/// and one set of attachments read apart at a glance (a golden spear, a dark helm).
struct SlotColor
{
    std::string slot;    // skeleton slot name ("weapon", "helm", "Arrow1")
    engine::Color color; // multiplied into the attachment's colours
};

/// Reads the optional "slotColors" member: an array of {"slot": name, "color": "#rrggbb[aa]"}.
/// A missing slot name or a colour that does not parse is an error naming the entry.
std::vector<SlotColor> ReadSlotColors(engine::JsonReader& reader);

/// Tints the slots; a slot the figure lacks is skipped. Slots go back to white at the set-up pose, so
/// call it after every `SetToSetupPose` (each Init).
void ApplySlotColors(engine::Skeleton& skeleton, const std::vector<SlotColor>& colors);
