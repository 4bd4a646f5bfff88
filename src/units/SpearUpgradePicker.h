#pragma once

#include "platform/core/GameObject.h"

#include <memory>
#include <string>
#include <vector>

namespace engine
{
class JsonReader;
}

/// The look of a thrown spear: its template holds one child picture per spear variant (`spears`, by
/// child name) and this shows exactly one of them.
class SpearUpgradePicker final : public engine::BehaviourOf<SpearUpgradePicker>
{
public:
    /// Shows the variant at `level` (clamped into the list) and hides the others. Names that are not
    /// children of the spear are skipped.
    void SetSpear(int level);
    /// The variant now shown, or -1 before the first SetSpear.
    int ShownSpear() const { return shownSpear; }

    /// Reads "spears" (child names, at least one); errors name the field.
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // ---- template state
    std::vector<std::string> spears; // child object names, one per variant

private:
    int shownSpear = -1;
};
