#pragma once

#include "platform/core/Math.h"
#include "platform/draw/Drawable.h"

#include <memory>
#include <vector>

namespace engine
{
class JsonReader;
}

/// A veil of colour over the whole view, drawn in its sorting layer and order: the night's darkness
/// over the sky and the scenery behind the battle, thinning as the night wears on, and the warm flash
/// of the sunrise. The night director sets `strength` (0 gone, 1 full) every frame; the drawn alpha
/// is `strength` × the colour's alpha. Follows the main camera, so it always covers the view.
class NightVeil final : public engine::DrawableOf<NightVeil>
{
public:
    /// Fills the camera's view (with a margin) in `color` at `strength`. Nothing at strength 0.
    void Draw(engine::Canvas& canvas) override;

    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // ---- template state
    engine::Color color{0.04f, 0.05f, 0.12f, 0.8f};

    // ---- live state
    float strength = 1.f; // 0 to 1, set by the night director
};

/// The stars of the night sky: small points at authored places (relative to the object, which
/// travels with the camera), each twinkling on its own phase. The night director fades them out with
/// `alpha` toward the dawn.
class StarField final : public engine::DrawableOf<StarField>
{
public:
    struct Star
    {
        engine::Vec2 position; // relative to the object, world units
        float radius = 0.03f;
        float phase = 0.f; // of the twinkle, radians
    };

    void Update() override;
    void Draw(engine::Canvas& canvas) override;
    bool GetWorldBounds(engine::WorldRect& bounds) const override;

    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // ---- template state
    std::vector<Star> stars;
    engine::Color color = engine::Color::White();
    float twinklePerSecond = 1.7f; // radians of twinkle phase per second

    // ---- live state
    float alpha = 1.f; // 0 to 1, set by the night director
    float clock = 0.f; // seconds of twinkle, real time
};

/// Turns its object slowly (the gut clump tumbling in flight): a random start turn of up to
/// `startTurnDegrees`, then `turnSpeed` degrees per second, each time the object is shown.
class Spin final : public engine::BehaviourOf<Spin>
{
public:
    void OnEnable() override;
    void Update() override;

    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // ---- template state
    float turnSpeed = 1.f; // degrees per second
    float startTurnDegrees = 10.f;

    // ---- live state
    float turn = 0.f; // degrees
};

/// Registers "NightVeil", "StarField" and "Spin" with the template loader. Safe to call more than once.
void RegisterNightSceneryBehaviours();
