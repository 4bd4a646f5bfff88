/*
 * Builds posed, animated figures of unit kinds for display outside a battle's own units. `Create`
 * loads the kind's unit template and keeps it beside the figure as the source of its slots, skins
 * and animation names, while a separate object carries the skeleton that is drawn. `Dress` and
 * `DressInSkin` set what the figure wears, and `Stand`, `Play` and `Cheer` set what it does.
 * `CreateOnScreen` wraps the same figure in a drawable that places it among the interface's
 * widgets. The preview owns its template and destroys it in `OnDestroy`.
 */
#include "campaign/UnitPreview.h"

#include "battle/BattleServices.h"
#include "battle/Unit.h"
#include "economy/Skin.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/SkeletonData.h"
#include "platform/animation/SkeletonRenderer.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Canvas.h"
#include "platform/draw/Drawable.h"
#include "platform/ui/UiRect.h"
#include "units/Archer.h"
#include "units/Giant.h"

#include <fmt/format.h>

#include <cmath>

namespace
{
struct PreviewKind
{
    UnitType type;
    std::string_view path;
};
// A kind missing from this table has no preview: `TemplatePath` returns an empty path for it, and
// `LoadTemplate` then returns null.
constexpr PreviewKind PREVIEW_KINDS[] = {
    {UnitType::MINER, "Units/Miner"},
    {UnitType::RURIDUZUZE, "Units/Ruriduzuze"},
    {UnitType::ARCHER, "Units/Archer"},
    {UnitType::ZOVUVAZI, "Units/Zovuvazi"},
    {UnitType::ZAVAZEZO, "Units/Zavazezo"},
    {UnitType::GIANT, "Units/Giant"},
    {UnitType::ZEZAZ, "Units/Zezaz"},
    {UnitType::STATUE, "Units/Statue"},
    // the dead of Zaruduz Urizu, shown on the night's cards
    {UnitType::ZOMBIE, "Units/Zombie"},
    {UnitType::ZOMBIE_RISER, "Units/ZombieRiser"},
    {UnitType::ZOMBIE_TANK, "Units/ZombieTank"},
    {UnitType::ZOMBIE_THROWER, "Units/ZombieThrower"},
    {UnitType::ZOMBIE_RUNNER, "Units/ZombieRunner"},
    {UnitType::ZOMBIE_ZAD, "Units/ZombieZad"},
    {UnitType::ZOMBIE_LEADER, "Units/ZombieLeader"},
    {UnitType::ZOMBIE_TANK_LEADER, "Units/ZombieTankLeader"},
};
} // namespace

std::string_view UnitPreview::TemplatePath(UnitType type)
{
    for (const PreviewKind& kind : PREVIEW_KINDS)
        if (kind.type == type)
            return kind.path;
    return {};
}

// The caller owns the returned object. A non-null result has a `Unit` on its root, which `Create`
// relies on; each failure gives null, and those after the path lookup are logged here.
engine::GameObject* UnitPreview::LoadTemplate(UnitType type)
{
    const std::string_view path = TemplatePath(type);
    if (path.empty())
        return nullptr;
    // Comes before the template is built, since a unit template contains battle behaviours.
    RegisterBattleBehaviours();
    const std::string file = fmt::format("{}.json", path);
    engine::JsonResult parsed = engine::Assets::LoadJson(file);
    if (!parsed.IsOk())
    {
        engine::LogError(parsed.error);
        return nullptr;
    }
    // A unit template's kind ("prefabType") is the asset cache's business, read there.
    constexpr std::string_view UNIT_KEYS[] = {"prefabType"};
    // The object is named after the last part of the path: in "Units/Miner" the slash is at 5, so
    // the name starts at 6 and is "Miner". For a path without a slash, `npos` + 1 wraps to 0 and
    // the whole path is used.
    engine::GameObject* object =
        engine::Templates::FromJson(parsed.value, file, path.substr(path.rfind('/') + 1), nullptr, UNIT_KEYS);
    if (object && !object->GetComponent<Unit>())
    {
        engine::LogError(fmt::format("{} is not a unit template: it has no unit behaviour", path));
        // The object was already created, so it has to be destroyed before failure is reported, or
        // it would be left with no owner.
        engine::GameObject::Destroy(object);
        return nullptr;
    }
    return object;
}

UnitPreview* UnitPreview::Create(UnitType type, engine::Vec3 position, float scale, bool isEnemy,
                                 bool isCastleArcher, bool showsUpgrades)
{
    engine::GameObject* templateObject = LoadTemplate(type);
    if (!templateObject)
    {
        engine::LogError(fmt::format("No preview of {}: its unit template did not load",
                                     engine::NameOfEnum<UnitType>(UNIT_TYPE_NAMES, type)));
        return nullptr;
    }
    // May be null when the template has no skeleton animation; the figure then falls back to the
    // "Humanoid" skeleton with no skin named.
    const auto* source = templateObject->GetComponentInChildren<engine::SkeletonAnimation>(true);
    engine::GameObject* object = engine::GameObject::Create(fmt::format("Preview{}", templateObject->Name()));
    // The object stays inactive while its components are added and filled in, so they first become
    // active with the skeleton name, the colour and the template already set.
    object->SetActive(false);
    object->GetTransform().SetPosition(position);
    // A negative x scale mirrors the figure, so an enemy faces the other way.
    object->GetTransform().SetLocalScale({isEnemy ? -scale : scale, scale, 1.f});
    auto* animation = object->AddComponent<engine::SkeletonAnimation>();
    animation->skeletonName = source ? source->skeletonName : "Humanoid";
    animation->skinName = source ? source->skinName : "";
    auto* renderer = object->AddComponent<engine::SkeletonRenderer>();
    renderer->teamColor = isEnemy ? Unit::ENEMY_TEAM_COLOR : Unit::FRIENDLY_TEAM_COLOR;
    auto* preview = object->AddComponent<UnitPreview>();
    preview->type = type;
    preview->isEnemy = isEnemy;
    preview->isCastleArcher = isCastleArcher;
    preview->showsUpgrades = showsUpgrades;
    preview->baseScale = scale;
    preview->templateObject = templateObject;
    preview->unitTemplate = templateObject->GetComponent<Unit>();
    preview->animation = animation;
    object->SetActive(true);
    // Can only be tested after activation. By now the preview holds the template, so destroying
    // the figure also disposes of the template through `OnDestroy`.
    if (!animation->HasSkeleton())
    {
        engine::LogError(fmt::format("No preview of {}: its skeleton '{}' did not load",
                                     templateObject->Name(), animation->skeletonName));
        engine::GameObject::Destroy(object);
        return nullptr;
    }
    // Kinds that look different on the enemy's side (the dead by kind) wear that skin there.
    if (isEnemy && preview->unitTemplate && !preview->unitTemplate->enemySkin.empty())
        animation->Skeleton().SetSkin(preview->unitTemplate->enemySkin);
    preview->Dress();
    preview->Stand();
    return preview;
}

// Copies the settings but not the template, unit or animation pointers. Were the template pointer
// shared, both previews would destroy the same object in `OnDestroy`.
UnitPreview::UnitPreview(const UnitPreview& other)
    : engine::BehaviourOf<UnitPreview>(other), type(other.type), isEnemy(other.isEnemy),
      isCastleArcher(other.isCastleArcher), showsUpgrades(other.showsUpgrades), baseScale(other.baseScale)
{
}

// Dresses the figure from its template, and from the player's upgrades when it is a friendly
// preview that shows them. It can be called again after an upgrade: slots and growth both start
// afresh.
void UnitPreview::Dress()
{
    if (!animation || !animation->HasSkeleton() || !unitTemplate)
        return;
    engine::Skeleton& skeleton = animation->Skeleton();
    // Going back to the setup pose first removes pieces left by an earlier dressing; the later
    // calls then add their own on top.
    skeleton.SetSlotsToSetupPose();
    unitTemplate->SetSlots(skeleton);
    auto* archer = dynamic_cast<Archer*>(unitTemplate);
    if (archer)
        archer->isCastleArcher = isCastleArcher;
    // Reset on every call, so growth doesn't build up and a figure without upgrades goes back to
    // its base size. A giant with 0.1 per level at level 3 gets 1 + 0.1 * 3 = 1.3.
    upgradeGrowth = 1.f;
    if (!isEnemy && showsUpgrades)
    {
        unitTemplate->SetSlotsFromCampaignData(skeleton);
        // The giant grows with its upgrade on its skeleton object, which a template has not got.
        if (const auto* giant = dynamic_cast<const Giant*>(unitTemplate))
            upgradeGrowth = 1.f + giant->scaleIncreasePerLevel *
                                      static_cast<float>(GetBattleServices().GetUpgradeLevel("giant_health"));
    }
    // Worked out from `baseScale`, not from the current transform, so repeated calls give the same
    // size.
    const float scale = baseScale * upgradeGrowth;
    Object().GetTransform().SetLocalScale({isEnemy ? -scale : scale, scale, 1.f});
}

// Shows `skin` at `level` in place of what the figure wore, starting from the setup pose as
// `Dress` does. The figure's scale isn't touched.
void UnitPreview::DressInSkin(const Torvane::Skin& skin, int level)
{
    if (!animation || !animation->HasSkeleton() || !unitTemplate)
        return;
    engine::Skeleton& skeleton = animation->Skeleton();
    skeleton.SetSlotsToSetupPose();
    unitTemplate->SetSlots(skeleton);
    unitTemplate->SetSlotsForSkinSelect(skeleton, skin, level);
}

// Empties each slot whose current piece isn't part of `skin`, leaving that skin's own pieces. It
// works on what is shown now, so the skin has to be put on first; dressing the figure again brings
// the rest back.
void UnitPreview::ShowOnlyPiecesOf(const Torvane::Skin& skin)
{
    if (!animation || !animation->HasSkeleton())
        return;
    engine::Skeleton& skeleton = animation->Skeleton();
    const engine::SkeletonData& data = skeleton.Data();
    for (int slot = 0; slot < static_cast<int>(data.Slots().size()); ++slot)
    {
        // An index into this slot's own list of names, negative when the slot is empty. The test
        // below checks that before it indexes, and -1 is also what clears a slot.
        const int shown = skeleton.GetSlot(slot).AttachmentNameIndex();
        const auto& names = data.Slots()[static_cast<std::size_t>(slot)].attachmentNames;
        if (shown >= 0 && !skin.HasAttachment(names[static_cast<std::size_t>(shown)]))
            skeleton.SetAttachment(slot, -1);
    }
}

namespace
{
/// Draws a preview's figure among the interface's widgets: its skeleton renderer stays out of the
/// world pass and is drawn here, in the interface's order, through a camera that maps the figure's
/// feet onto the bottom middle of its spot and its height onto the spot's height.
class InterfaceFigure final : public engine::DrawableOf<InterfaceFigure>
{
public:
    // Marks the drawable as part of the interface, not the world.
    InterfaceFigure() { isScreenSpace = true; }
    /// A copy draws nothing until it is given its own renderer and spot.
    InterfaceFigure(const InterfaceFigure& other)
        : engine::DrawableOf<InterfaceFigure>(other), heightUnits(other.heightUnits)
    {
    }

    void Draw(engine::Canvas& canvas) override
    {
        if (!renderer || !spot || !spot->IsActiveInHierarchy())
            return;
        const engine::UiScreenRect rect = engine::UiRect::ScreenRectOf(*spot);
        const float widthPx = static_cast<float>(canvas.TargetWidthPx());
        const float heightPx = static_cast<float>(canvas.TargetHeightPx());
        // Both heights are divided by, directly or through `pixelsPerUnit`, so a spot not yet laid
        // out or an empty target draws nothing.
        if (rect.Height() <= 0.f || heightPx <= 0.f)
            return;
        // A spot 360 pixels high with `heightUnits` 1.8 gives 200 pixels per world unit.
        const float pixelsPerUnit = rect.Height() / heightUnits;
        const engine::Vec3 feet = Object().GetTransform().Position();
        camera.SetScreenSizePx(canvas.TargetWidthPx(), canvas.TargetHeightPx());
        // The orthographic size is half the view's height in world units: on a target 1080 pixels
        // high at 200 per unit, 1080 / 400 = 2.7.
        camera.SetOrthographicSize(heightPx / (2.f * pixelsPerUnit));
        // Moves the camera instead of the figure. Screen y grows downward, so `rect.max.y` is the
        // spot's bottom edge. On a 1920 by 1080 target at 200 pixels per unit, a spot centred at x
        // = 1160 with its bottom at 740 puts the camera one unit left of the feet and one above,
        // so the feet appear 200 pixels right of and below the middle.
        camera.SetPosition({feet.x - (rect.Center().x - widthPx / 2.f) / pixelsPerUnit,
                            feet.y + (rect.max.y - heightPx / 2.f) / pixelsPerUnit, -10.f});
        canvas.SetCamera(&camera);
        canvas.SetSpace(engine::DrawSpace::WORLD);
        renderer->Draw(canvas);
        // The canvas is shared with whatever draws next, so the space and the main camera are put
        // back.
        canvas.SetSpace(engine::DrawSpace::SCREEN);
        canvas.SetCamera(engine::Camera::main);
    }

    engine::SkeletonRenderer* renderer = nullptr; // the figure's own renderer, kept out of the world pass
    const engine::GameObject* spot = nullptr;     // the layout object it stands in
    float heightUnits = 2.1f;                     // world height of a figure that fills the spot

private:
    engine::Camera camera; // live: set up at every draw
};
} // namespace

// Makes a figure that stands in `spot`. The figure keeps the address of `spot`, so the layout
// object must outlive the preview.
UnitPreview* UnitPreview::CreateOnScreen(UnitType type, const engine::GameObject& spot, bool isEnemy,
                                         int orderInLayer, bool isCastleArcher)
{
    UnitPreview* preview = Create(type, {}, 1.f, isEnemy, isCastleArcher);
    if (!preview)
        return nullptr;
    auto* renderer = preview->Object().GetComponent<engine::SkeletonRenderer>();
    if (!renderer)
        return preview;
    // Disabled so that the world pass doesn't draw the figure as well; `InterfaceFigure` calls the
    // renderer's `Draw` itself.
    renderer->SetEnabled(false);
    auto* figure = preview->Object().AddComponent<InterfaceFigure>();
    figure->renderer = renderer;
    figure->spot = &spot;
    figure->orderInLayer = orderInLayer;
    // A whole figure fills the spot; the giant's upgrades grow it past it.
    constexpr float HUMAN_HEIGHT_UNITS = 1.8f;
    constexpr float GIANT_HEIGHT_UNITS = 3.f;
    // A larger value draws the figure smaller: in a spot 360 pixels high the giant gets 360 / 3 =
    // 120 pixels per unit, the others 200.
    figure->heightUnits = type == UnitType::GIANT ? GIANT_HEIGHT_UNITS : HUMAN_HEIGHT_UNITS;
    return preview;
}

void UnitPreview::Stand()
{
    if (!animation || !animation->HasSkeleton())
        return;
    const std::string_view stand = StandName();
    engine::AnimationState& state = animation->State();
    // The stand loops on track 0. The archer's hold has its own track, so `Play` and `Cheer`,
    // which change only track 0, leave it running.
    state.SetAnimation(0, stand, true);
    if (type == UnitType::ARCHER)
        state.SetAnimation(1, "Dudidari-Hold", true);
}

// Plays `name` once and then returns to the looping stand. A name the skeleton lacks is ignored,
// and the figure goes on with what it was doing.
void UnitPreview::Play(std::string_view name)
{
    if (!animation || !animation->HasSkeleton() || !animation->Skeleton().Data().FindAnimation(name))
        return;
    const std::string_view stand = StandName();
    engine::AnimationState& state = animation->State();
    state.SetAnimation(0, name, false);
    // Queued behind the animation just set, so the figure doesn't stay frozen on its last frame.
    state.AddAnimation(0, stand, true, 0.f);
}

// Takes the first stand animation, then the first idle one, then the plain name "Stand", which
// also serves a preview without a template.
std::string_view UnitPreview::StandName() const
{
    // A kind that never stands to attention (the dead) idles instead.
    if (unitTemplate && !unitTemplate->StandAnimations().empty())
        return unitTemplate->StandAnimations().front();
    if (unitTemplate && !unitTemplate->IdleAnimations().empty())
        return unitTemplate->IdleAnimations().front();
    return "Stand";
}

// Cheers in a loop until `Stand` or `Play` changes track 0. Kinds without that animation keep
// their present one.
void UnitPreview::Cheer()
{
    if (animation && animation->HasSkeleton() && animation->Skeleton().Data().FindAnimation("Cheering"))
        animation->State().SetAnimation(0, "Cheering", true);
}

void UnitPreview::OnDestroy()
{
    if (templateObject)
        engine::GameObject::Destroy(templateObject);
    templateObject = nullptr;
    // This pointed into the template just destroyed, so both are cleared together; `Dress` and
    // `StandName` test it before use.
    unitTemplate = nullptr;
}
