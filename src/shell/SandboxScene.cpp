// The Sandbox: a small scene that shows what the engine layer can do, and the scene ./play.sh opens
// until the menus exist. It is also the scene the screenshot and scripted-input tests drive.

#include "platform/Camera.h"
#include "platform/Drawable.h"
#include "platform/FrameLoop.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Localization.h"
#include "platform/SceneManager.h"
#include "platform/SoundManager.h"
#include "platform/Time.h"
#include "shell/Scenes.h"

#include <cmath>
#include <string>

using namespace engine;

namespace
{
std::string Text(std::string_view key)
{
    return Localization::instance ? Localization::instance->Get(key) : std::string(key);
}

/// Sky and ground of the field, in world units around the camera.
class Backdrop final : public DrawableOf<Backdrop>
{
public:
    void Draw(Canvas& canvas) override
    {
        const WorldRect view = Camera::main->ViewBounds();
        const Vec2 skyTop{view.min.x, view.max.y};
        canvas.FillGradientRect(skyTop, {view.max.x, -1.f}, Color::FromRgba8(0x6f, 0xa8, 0xdc),
                                Color::FromRgba8(0xd8, 0xe8, 0xf0), GradientDirection::VERTICAL);
        canvas.FillGradientRect({view.min.x, -1.f}, {view.max.x, view.min.y},
                                Color::FromRgba8(0x7c, 0xa9, 0x4a), Color::FromRgba8(0x4f, 0x73, 0x2c),
                                GradientDirection::VERTICAL);
    }
};

/// A ring under every finger (and the mouse), so a person sees the input arrive.
class TouchMarkers final : public DrawableOf<TouchMarkers>
{
public:
    void Draw(Canvas& canvas) override
    {
        if (!Input::current)
            return;
        for (int i = 0; i < Input::current->TouchCount(); ++i)
        {
            const Touch& t = Input::current->GetTouch(i);
            canvas.DrawRing(t.position, canvas.Px(36.f), canvas.Px(6.f), Color::FromRgba8(0xff, 0xd5, 0x4a));
        }
    }
};

/// Title and hint, pinned to the top of the screen.
class Title final : public DrawableOf<Title>
{
public:
    // Looked up once, when the scene is built: drawing builds no strings.
    std::string titleText = Text("sandbox_title");
    std::string hintText = Text("sandbox_hint");

    void Draw(Canvas& canvas) override
    {
        TextStyle title = DefaultTextStyle();
        title.sizePx = canvas.Px(64.f);
        title.isBold = true;
        title.align = TextAlign::CENTER;
        title.effect = TextEffect::OUTLINE;
        title.effectSizePx = canvas.Px(3.f);
        const float midX = static_cast<float>(canvas.TargetWidthPx()) * 0.5f;
        canvas.DrawText(titleText, {midX, canvas.Px(24.f)}, title);
        TextStyle hint = title;
        hint.sizePx = canvas.Px(28.f);
        hint.isBold = false;
        hint.effectSizePx = canvas.Px(2.f);
        canvas.DrawText(hintText, {midX, canvas.Px(100.f)}, hint);
    }
};

/// A sound on every tap, placed where the finger is.
class TapSound final : public BehaviourOf<TapSound>
{
public:
    void Update() override
    {
        if (!Input::current || !Camera::main)
            return;
        for (int i = 0; i < Input::current->TouchCount(); ++i)
        {
            const Touch& t = Input::current->GetTouch(i);
            if (t.phase != TouchPhase::BEGAN)
                continue;
            const Vec2 at = Camera::main->ScreenToWorld(t.position);
            SoundManager::PlayRandomSound("UnitSelected", {at.x, at.y, 0.f}, 1.f, false, 1,
                                          SoundManager::MIXER_GROUP::UI);
        }
    }
};

/// The back key leaves the Sandbox (there is no menu to go back to yet).
class BackKeyQuits final : public BehaviourOf<BackKeyQuits>
{
public:
    void Update() override
    {
        if (Input::current && Input::current->GetKeyDown(Key::ESCAPE))
            FrameLoop::RequestQuit();
    }
};

void BuildSandbox()
{
    Camera::main->SetOrthographicSize(5.f);
    Camera::main->SetPosition({0.f, 0.f, -10.f});
    GameObject* backdrop = GameObject::Create("Backdrop");
    backdrop->GetTransform().SetPosition({0.f, 0.f, 100.f});
    backdrop->AddComponent<Backdrop>()->sortingLayer = SortingLayers::BACKGROUND;
    auto* title = GameObject::Create("Title")->AddComponent<Title>();
    title->isScreenSpace = true;
    auto* markers = GameObject::Create("TouchMarkers")->AddComponent<TouchMarkers>();
    markers->isScreenSpace = true;
    markers->orderInLayer = 100;
    GameObject::Create("BackKey")->AddComponent<BackKeyQuits>();
    GameObject::Create("TapSound")->AddComponent<TapSound>();
    SoundManager::Init();
}
} // namespace

void RegisterSandboxScene()
{
    SceneManager::Register("Sandbox", &BuildSandbox);
}
