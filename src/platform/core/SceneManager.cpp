/*
 * Switches scenes by name: it removes the current scene's objects, tells the listeners and runs
 * the registered builder. Load and LoadAsync check the name first, then either build at once or
 * leave a request in the shared state for ProcessPending to pick up at the end of a frame. Both
 * routes end in Build. Builders are added or replaced but not removed, so a name accepted by Load
 * still has its builder when the frame ends.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <memory>

namespace engine
{

namespace
{
struct SceneState
{
    std::map<std::string, SceneManager::Builder, std::less<>> builders;
    std::string activeName;
    std::string pendingName; // a plain Load waiting for the end of the frame
    std::unique_ptr<SceneLoad> asyncLoad;
    std::int64_t asyncStartFrame = 0; // frame in which LoadAsync was asked
    std::vector<SceneManager::BuiltListener> builtListeners; // in the order they were added
};

SceneState& State()
{
    static SceneState state;
    return state;
}

// Expects a registered name, since the iterator is used without a check. The active name changes
// before the listeners run, so both they and the builder read the new scene from ActiveSceneName.
void Build(const std::string& name)
{
    SceneState& s = State();
    const auto it = s.builders.find(name);
    Log(fmt::format("Load scene: {}", name));
    World::DestroySceneObjects();
    s.activeName = name;
    for (SceneManager::BuiltListener listener : s.builtListeners)
        listener();
    it->second();
}
} // namespace

void SceneManager::Register(std::string_view name, Builder builder)
{
    TORVANE_ASSERT(builder != nullptr, "a scene needs a builder");
    State().builders[std::string(name)] = builder;
}

bool SceneManager::IsRegistered(std::string_view name)
{
    return State().builders.contains(name);
}

std::vector<std::string> SceneManager::Names()
{
    std::vector<std::string> names;
    for (const auto& [name, builder] : State().builders)
        names.push_back(name);
    return names;
}

bool SceneManager::Load(std::string_view name)
{
    SceneState& s = State();
    if (!s.builders.contains(name))
    {
        LogError(fmt::format("There is no scene named '{}'", name));
        return false;
    }
    // A second Load in the same frame overwrites the first, so the last name wins.
    if (FrameLoop::IsInFrame())
        s.pendingName = name;
    else
        Build(std::string(name));
    return true;
}

SceneLoad* SceneManager::LoadAsync(std::string_view name)
{
    SceneState& s = State();
    if (!s.builders.contains(name))
    {
        LogError(fmt::format("There is no scene named '{}'", name));
        return nullptr;
    }
    s.asyncLoad = std::make_unique<SceneLoad>();
    s.asyncLoad->sceneName = name;
    s.asyncStartFrame = Time::FrameCount();
    return s.asyncLoad.get();
}

SceneLoad* SceneManager::CurrentAsyncLoad()
{
    return State().asyncLoad.get();
}

void SceneManager::AddSceneBuiltListener(BuiltListener listener)
{
    std::vector<BuiltListener>& listeners = State().builtListeners;
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

const std::string& SceneManager::ActiveSceneName()
{
    return State().activeName;
}

void SceneManager::ProcessPending()
{
    SceneState& s = State();
    if (!s.pendingName.empty())
    {
        // Build gets a local copy because a Load made during the build may write pendingName
        // again. Clearing before the build, not after it, keeps that new request for the next
        // pass.
        const std::string name = std::move(s.pendingName);
        s.pendingName.clear();
        Build(name);
    }
    // With LoadAsync called in frame 10, the pass of frame 10 does nothing, frame 11 sets 0.9 and
    // frame 12 is the first that can build.
    if (s.asyncLoad && !s.asyncLoad->isDone && Time::FrameCount() > s.asyncStartFrame)
    {
        SceneLoad& load = *s.asyncLoad;
        if (load.progress < 0.9f)
            load.progress = 0.9f;
        else if (load.allowSceneActivation)
        {
            Build(load.sceneName);
            load.progress = 1.f;
            load.isDone = true;
        }
    }
}

void SceneManager::Reset()
{
    // Built listeners stay registered too.
    SceneState& s = State();
    s.activeName.clear();
    s.pendingName.clear();
    s.asyncLoad.reset();
}

} // namespace engine
