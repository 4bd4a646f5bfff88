#include "campaign/UnitPreview.h"

#include "battle/BattleServices.h"
#include "battle/Unit.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/SkeletonData.h"
#include "platform/animation/SkeletonRenderer.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/Templates.h"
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
constexpr PreviewKind PREVIEW_KINDS[] = {
    {UnitType::MINER, "Units/Miner"},       {UnitType::RURIDUZUZE, "Units/Ruriduzuze"},
    {UnitType::ARCHER, "Units/Archer"},     {UnitType::ZOVUVAZI, "Units/Zovuvazi"},
    {UnitType::ZAVAZEZO, "Units/Zavazezo"}, {UnitType::GIANT, "Units/Giant"},
    {UnitType::ZEZAZ, "Units/Zezaz"},
};
} // namespace

std::string_view UnitPreview::TemplatePath(UnitType type)
{
    for (const PreviewKind& kind : PREVIEW_KINDS)
        if (kind.type == type)
            return kind.path;
    return {};
}

engine::GameObject* UnitPreview::LoadTemplate(UnitType type)
{
    const std::string_view path = TemplatePath(type);
    if (path.empty())
        return nullptr;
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
    engine::GameObject* object =
        engine::Templates::FromJson(parsed.value, file, path.substr(path.rfind('/') + 1), nullptr, UNIT_KEYS);
    if (object && !object->GetComponent<Unit>())
    {
        engine::LogError(fmt::format("{} is not a unit template: it has no unit behaviour", path));
        engine::GameObject::Destroy(object);
        return nullptr;
    }
    return object;
}

UnitPreview* UnitPreview::Create(UnitType type, engine::Vec3 position, float scale, bool isEnemy,
                                 bool isCastleArcher)
{
    engine::GameObject* templateObject = LoadTemplate(type);
    if (!templateObject)
    {
        engine::LogError(fmt::format("No preview of {}: its unit template did not load",
                                     engine::NameOfEnum<UnitType>(UNIT_TYPE_NAMES, type)));
        return nullptr;
    }
    const auto* source = templateObject->GetComponentInChildren<engine::SkeletonAnimation>(true);
    engine::GameObject* object = engine::GameObject::Create(fmt::format("Preview{}", templateObject->Name()));
    object->SetActive(false);
    object->GetTransform().SetPosition(position);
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
    preview->baseScale = scale;
    preview->templateObject = templateObject;
    preview->unitTemplate = templateObject->GetComponent<Unit>();
    preview->animation = animation;
    object->SetActive(true);
    if (!animation->HasSkeleton())
    {
        engine::LogError(fmt::format("No preview of {}: its skeleton '{}' did not load",
                                     templateObject->Name(), animation->skeletonName));
        engine::GameObject::Destroy(object);
        return nullptr;
    }
    preview->Dress();
    preview->Stand();
    return preview;
}

UnitPreview::UnitPreview(const UnitPreview& other)
    : engine::BehaviourOf<UnitPreview>(other), type(other.type), isEnemy(other.isEnemy),
      isCastleArcher(other.isCastleArcher), baseScale(other.baseScale)
{
}

void UnitPreview::Dress()
{
    if (!animation || !animation->HasSkeleton() || !unitTemplate)
        return;
    engine::Skeleton& skeleton = animation->Skeleton();
    skeleton.SetSlotsToSetupPose();
    unitTemplate->SetSlots(skeleton);
    auto* archer = dynamic_cast<Archer*>(unitTemplate);
    if (archer)
        archer->isCastleArcher = isCastleArcher;
    float scale = baseScale;
    if (!isEnemy)
    {
        unitTemplate->SetSlotsFromCampaignData(skeleton);
        // The giant grows with its upgrade on its skeleton object, which a template has not got.
        if (const auto* giant = dynamic_cast<const Giant*>(unitTemplate))
            scale *= 1.f + giant->scaleIncreasePerLevel *
                               static_cast<float>(GetBattleServices().GetUpgradeLevel("giant_health"));
    }
    Object().GetTransform().SetLocalScale({isEnemy ? -scale : scale, scale, 1.f});
}

void UnitPreview::Stand()
{
    if (!animation || !animation->HasSkeleton())
        return;
    const std::vector<std::string>* stands = unitTemplate ? &unitTemplate->StandAnimations() : nullptr;
    const std::string_view stand = stands && !stands->empty() ? std::string_view(stands->front()) : "Stand";
    engine::AnimationState& state = animation->State();
    state.SetAnimation(0, stand, true);
    if (type == UnitType::ARCHER)
        state.SetAnimation(1, "Dudidari-Hold", true);
}

void UnitPreview::Play(std::string_view name)
{
    if (!animation || !animation->HasSkeleton() || !animation->Skeleton().Data().FindAnimation(name))
        return;
    const std::vector<std::string>* stands = unitTemplate ? &unitTemplate->StandAnimations() : nullptr;
    const std::string_view stand = stands && !stands->empty() ? std::string_view(stands->front()) : "Stand";
    engine::AnimationState& state = animation->State();
    state.SetAnimation(0, name, false);
    state.AddAnimation(0, stand, true, 0.f);
}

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
    unitTemplate = nullptr;
}
