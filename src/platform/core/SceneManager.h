#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// Progress of a scene load started with SceneManager::LoadAsync.
struct SceneLoad
{
    std::string sceneName;
    float progress = 0.f;             // 0 to 0.9 while preparing; 1 once the scene is built
    bool allowSceneActivation = true; // false holds the load at 0.9 until set
    bool isDone = false;
};

/// Scenes by name. A scene is a builder function that creates the scene's objects. Loading a scene
/// destroys every object of the current one, except those kept across scenes (class-level holders
/// are plain static state and are not touched), then runs the new scene's builder.
class SceneManager
{
public:
    using Builder = void (*)();
    /// Told each time a scene is built, after the old scene's objects are gone and before the new
    /// scene's builder runs.
    using BuiltListener = void (*)();

    /// Registers (or replaces) the builder of `name`.
    static void Register(std::string_view name, Builder builder);
    static bool IsRegistered(std::string_view name);
    /// Registered names, sorted.
    static std::vector<std::string> Names();

    /// Loads `name`. Inside a frame the load happens at the end of the frame; outside one, at once.
    /// Returns false, logs and changes nothing when no scene has that name.
    static bool Load(std::string_view name);
    /// Starts loading `name` over the coming frames: the progress reaches 0.9 on the next frame;
    /// the scene is then built at the end of the first frame in which `allowSceneActivation` is set.
    /// Returns null (and logs) for an unknown name. The record is owned by the manager and valid
    /// until the next LoadAsync.
    static SceneLoad* LoadAsync(std::string_view name);
    /// The record of the last LoadAsync (in progress or done), or null when there was none since the
    /// last Reset. Owned by the manager.
    static SceneLoad* CurrentAsyncLoad();

    /// Adds a listener for the rest of the process; adding the same one again keeps one.
    static void AddSceneBuiltListener(BuiltListener listener);

    /// Name of the scene built last ("" before any).
    static const std::string& ActiveSceneName();

    /// Carries out a pending load. Called by the frame loop at the end of every frame.
    static void ProcessPending();
    /// Forgets pending loads and the active name (builders stay). For tests.
    static void Reset();
};

} // namespace engine
