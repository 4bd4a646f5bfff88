#pragma once

#include "battle/UnitType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

#include <string_view>

class Unit;
namespace engine
{
class SkeletonAnimation;
}
namespace Torvane
{
struct Skin;
}

/// A unit kind drawn by the game for the screens around the battles (the Armory, the unlock cards,
/// the menus and the unit guide): the kind's skeleton dressed as its unit template dresses it, with
/// the campaign's upgrades on the player's side, standing in its idle pose. It is no unit: it has no
/// body, no health and no team, and takes no part in any battle.
///
/// The preview keeps the kind's template (loaded from "Units/<Kind>") for its looks and numbers; the
/// template goes with the preview.
class UnitPreview final : public engine::BehaviourOf<UnitPreview>
{
public:
    /// The template file of a kind the player can field ("Units/Ruriduzuze"), or empty for kinds
    /// without a preview.
    static std::string_view TemplatePath(UnitType type);
    /// A preview of `type` at `position` (world units; z is the draw depth), `scale` times its template
    /// size, in the player's colours facing right, or in the enemy's facing left. A castle archer wears
    /// the wall's helmet and quiver. With `showsUpgrades` the player's figure wears the current save
    /// slot's upgrades (the Armory, the cards); the menus' figures, shown before any slot is chosen,
    /// wear the template's equipment only. Null (logged) when the kind has no template or its skeleton
    /// does not load. The scene owns the object.
    static UnitPreview* Create(UnitType type, engine::Vec3 position, float scale, bool isEnemy,
                               bool isCastleArcher = false, bool showsUpgrades = true);
    /// The same figure drawn over the interface (a card, a panel): standing on the bottom middle of
    /// the screen rectangle of `spot` (a layout object) and as tall as it, drawn in the interface's
    /// order `orderInLayer` (above the widgets of a lower order), and only while `spot` is shown.
    static UnitPreview* CreateOnScreen(UnitType type, const engine::GameObject& spot, bool isEnemy,
                                       int orderInLayer, bool isCastleArcher = false);
    /// Loads the template of `type` for its numbers (price, health, damage); null when it has none.
    /// The caller owns the template object (destroy it with `engine::GameObject::Destroy`).
    static engine::GameObject* LoadTemplate(UnitType type);

    UnitPreview() = default;
    UnitPreview(const UnitPreview& other);

    /// Dresses the figure again: the template's equipment, then (player's side) the campaign's upgrades.
    void Dress();
    /// Dresses the figure in `skin` at upgrade `level` (the skin screens show `SkinData::PREVIEW_LEVEL`,
    /// the top pictures): the template's equipment, then the skin's pictures.
    void DressInSkin(const Torvane::Skin& skin, int level);
    /// Leaves only the skin's own pictures showing (the rest of the figure goes blank): the skin's pieces
    /// as they sit on the figure.
    void ShowOnlyPiecesOf(const Torvane::Skin& skin);
    /// Plays `animation` once, then back to standing; an unknown name plays nothing.
    void Play(std::string_view animation);
    /// The cheer of a won battle, looping.
    void Cheer();
    /// The unit template behind the looks; null when it did not load. Not owned by the caller.
    const Unit* Template() const { return unitTemplate; }
    engine::SkeletonAnimation* Animation() const { return animation; }

    void OnDestroy() override;

    UnitType type = UnitType::RURIDUZUZE;
    bool isEnemy = false;
    bool isCastleArcher = false;
    bool showsUpgrades = true; ///< the player's figure wears the save slot's upgrades
    float baseScale = 1.f;     ///< the scale asked for, before the upgrades that grow a kind (the giant)

private:
    void Stand();
    std::string_view StandName() const;
    float upgradeGrowth = 1.f; // how much the upgrades grow the figure (the giant)

    engine::GameObject* templateObject = nullptr; // owned: destroyed with the preview
    Unit* unitTemplate = nullptr;                 // on `templateObject`
    engine::SkeletonAnimation* animation = nullptr;
};
