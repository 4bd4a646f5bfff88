/*
 * Hosts the skeleton and animation state of one object and keeps them in step with its transform.
 * FromJson fills a template and loads its data, copies share that data, and Awake or SetData
 * builds the live pair through MakeInstance. Each Update then advances the state, poses the
 * skeleton and places it.
 */
#include "battle/UnitSkeleton.h"

#include "platform/AnimationState.h"
#include "platform/Assets.h"
#include "platform/JsonReader.h"
#include "platform/Log.h"
#include "platform/Skeleton.h"
#include "platform/SkeletonData.h"
#include "platform/Time.h"

#include <fmt/format.h>

namespace
{
// Two tracks: the whole body on 0, the guard on 1.
constexpr int UNIT_TRACK_COUNT = 2;
} // namespace

// Skeleton and state are left null in the copy, which builds its own in Awake or SetData.
UnitSkeleton::UnitSkeleton(const UnitSkeleton& other)
    : engine::BehaviourOf<UnitSkeleton>(other), SkeletonHost(other), skeletonPath(other.skeletonPath), data(other.data)
{
}

// Defaulted here because deleting the unique_ptr members needs the complete Skeleton and
// AnimationState types.
UnitSkeleton::~UnitSkeleton() = default;

bool UnitSkeleton::LoadData()
{
    const std::string path = skeletonPath + ".json";
    const engine::AssetText text = engine::Assets::ReadText(path);
    if (!text.IsOk())
    {
        engine::LogError(text.error);
        return false;
    }
    std::string error;
    std::unique_ptr<engine::SkeletonData> loaded = engine::SkeletonData::Load(text.text, path, error);
    if (!loaded)
    {
        engine::LogError(error);
        return false;
    }
    // Replaced only after a successful load, so a failure keeps the earlier data.
    data = std::move(loaded);
    return true;
}

void UnitSkeleton::SetData(std::shared_ptr<const engine::SkeletonData> newData)
{
    data = std::move(newData);
    state.reset();
    skeleton.reset();
    if (!Object().IsTemplate())
        MakeInstance();
}

void UnitSkeleton::Awake() { MakeInstance(); }

void UnitSkeleton::MakeInstance()
{
    if (!data || skeleton)
        return;
    skeleton = std::make_unique<engine::Skeleton>(*data);
    state = std::make_unique<engine::AnimationState>(*data, UNIT_TRACK_COUNT);
}

void UnitSkeleton::Update()
{
    if (!state)
        return;
    state->Update(engine::Time::FrameTime());
    state->Apply(*skeleton);
    const engine::Vec3 position = ObjectTransform().Position();
    const engine::Vec3 scale = ObjectTransform().LossyScale();
    skeleton->SetPosition(position.x, position.y);
    skeleton->SetScale(scale.x, scale.y);
    skeleton->UpdateWorldTransform();
}

std::unique_ptr<engine::Behaviour> UnitSkeleton::FromJson(engine::JsonReader& reader)
{
    auto host = std::make_unique<UnitSkeleton>();
    host->skeletonPath = reader.RequireString("skeletonPath");
    // An empty path is accepted: the host then stays without a skeleton until SetData.
    if (!host->skeletonPath.empty() && !host->LoadData())
        reader.AddError("skeletonPath", fmt::format("the skeleton '{}' does not load", host->skeletonPath));
    return host;
}
