#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class Behaviour;
class GameObject;
class Json;
class JsonReader;

/// Builds one behaviour kind from the members of its JSON object. Reads what it needs through
/// `reader`; errors go into the reader's messages. Returns the behaviour (never null).
using BehaviourFactory = std::unique_ptr<Behaviour> (*)(JsonReader& reader);

/// The behaviour kinds a template may name, by "type". One explicit list per layer fills it
/// (RegisterPlatformBehaviours here, the game's own lists in its subsystems); nothing registers
/// itself behind the scenes.
class BehaviourRegistry
{
public:
    /// Adds `type`. Registering a name twice is a programming error.
    static void Register(std::string_view type, BehaviourFactory factory);
    /// The factory of `type`, or null.
    static BehaviourFactory Find(std::string_view type);
    /// Registered names, sorted.
    static std::vector<std::string> Types();
};

/// Registers the engine's own behaviour kinds (Rigidbody2D, BoxCollider2D, SetInActiveAfterTime, ...).
/// Safe to call more than once.
void RegisterPlatformBehaviours();

/// Scene-object templates kept as JSON in the data folder:
///
///     { "name": "Blood", "tag": "Effect", "active": true,
///       "position": [0, 0, 0], "rotation": 0, "scale": [1, 1, 1],
///       "behaviours": [ { "type": "SetInActiveAfterTime", "secondsToWait": 0.6 } ],
///       "children": [ { "name": "Drops", ... } ] }
///
/// Every member is optional; "name" defaults to the file name. A template becomes a template object
/// (GameObject::CreateTemplate) that Instantiate copies.
class Templates
{
public:
    /// The most objects one template tree may hold, itself and every child (the battle HUD, the largest
    /// shipped template, has about a hundred); and the most behaviours on one object. Every pooled copy
    /// repeats the whole tree, so a larger one is refused with the limit named.
    static constexpr int MAX_OBJECTS = 4096;
    static constexpr int MAX_BEHAVIOURS_PER_OBJECT = 64;

    /// Loads "<path>.json" from the data folder into a new template object owned by the scene.
    /// Returns null and logs every problem (file, position, field) when the file is missing or
    /// malformed or names an unknown behaviour type; unknown members are warnings.
    static GameObject* Load(std::string_view path);
    /// Builds a template object from an already parsed document; `fileName` starts the messages.
    /// On failure returns null and, when `errors` is given, appends the messages to it. Root members
    /// named in `callerKeys` belong to the caller (e.g. a unit template's "prefabType") and draw no
    /// unknown-key warning.
    static GameObject* FromJson(const Json& document, std::string_view fileName, std::string_view defaultName,
                                std::vector<std::string>* errors = nullptr,
                                std::span<const std::string_view> callerKeys = {});
};

} // namespace engine
