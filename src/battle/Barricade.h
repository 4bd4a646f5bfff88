#pragma once

#include "battle/Unit.h"

#include <memory>

namespace engine
{
class GameObject;
class JsonReader;
} // namespace engine

/// A wall of no team in mid-field: every unit of both teams stops 1.5 short of it (the unit's own
/// physics step reads `GameUI::barricades`), melee and splash can smash it. Status effects do not
/// take. Its bar appears with the first damage and stays until the barricade is smashed. Once its
/// health is down to `damagedHealthFraction` of the maximum it shows its broken picture (child
/// "Damaged") in place of the whole one (child "Intact").
class Barricade final : public Unit
{
public:
    Barricade() = default;
    Barricade(const Barricade& other) = default;
    std::unique_ptr<engine::Behaviour> Clone() const override { return std::make_unique<Barricade>(*this); }

    /// Starts the barricade (`team` is null when the battle driver places it): a do-nothing
    /// controller, full health, kind BARRICADE, its whole picture shown at its depth, its bar made hidden.
    /// It blocks once it is in `GameUI::barricades` (the driver appends it).
    void Init(Team* team) override;
    /// Makes (once) and places the bar 2.5 above the picture, at 0.6 scale, hidden, in the bad colour.
    void CreateHealthBar() override;
    /// Smashed: out of `GameUI::barricades`, bar hidden, deactivated, "BarricadeDestroy" played and 50
    /// bursts of stone chips (none without a stone emitter). Later calls do nothing.
    void Kill(bool isHeadShot, int dir, bool isSpearHeadShot) override;
    void Poison(int amount) override {}
    void Burn() override {}
    void Slow() override {}
    void Freeze() override {}

    /// Whether it shows its broken picture now.
    bool IsShowingDamage() const { return isShowingDamage; }

    /// The template factory: { "type": "Barricade", "maxHealth": ..., "damagedHealthFraction": 0.5 }.
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // template state
    float damagedHealthFraction = 0.5f; // at or below this fraction of the maximum it looks broken

protected:
    /// Nothing: a barricade has no physics step of its own.
    void FixedUpdate() override {}
    /// The bar and the broken look each frame.
    void Update() override;

private:
    /// Shows the broken picture or the whole one (each only when the barricade has it).
    void ShowDamage(bool isDamaged);

    // live state, found on each Init
    engine::GameObject* intactPicture = nullptr;  // child "Intact"; not owned
    engine::GameObject* damagedPicture = nullptr; // child "Damaged"; not owned
    bool isShowingDamage = false;
};
