// The Sandbox: a small scene that shows what the engine layer can do, and the scene ./play.sh opens
// until the menus exist. It is also the scene the screenshot and scripted-input tests drive.
//
// What it shows: a battlefield theme in its three layers that the player pans by dragging (the
// invisible scroll view), a screen layout loaded from data (Layouts/Sandbox) with a title, a Play
// button that buys from a gold read-out (and flashes the read-out red when gold is short), a queue
// count, a radial build gauge, a sound switch, and a Back button; a sound on every tap.

#include "platform/AudioMixer.h"
#include "platform/Camera.h"
#include "platform/Drawable.h"
#include "platform/FrameLoop.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/ShapeRenderer.h"
#include "platform/SoundManager.h"
#include "platform/SoundSettingsData.h"
#include "platform/Templates.h"
#include "platform/Time.h"
#include "platform/UiAnimator.h"
#include "platform/UiLayout.h"
#include "platform/UiScrollView.h"
#include "platform/UiWidgets.h"

#include <fmt/format.h>

#include <algorithm>

using namespace engine;

namespace
{
constexpr float FIELD_HALF_WIDTH = 35.f;
constexpr int PRICE = 150;
constexpr int MAX_GOLD = 500;
constexpr float GOLD_PER_SECOND = 40.f;
constexpr float BUILD_SECONDS = 2.f;

void PlayUiSound(std::string_view name)
{
    const Vec3 at = Camera::main ? Camera::main->Position() : Vec3{};
    SoundManager::PlayRandomSound(name, at, 1.f, false, 1, SoundManager::MIXER_GROUP::UI);
}

/// The screen's logic: reads the widgets of the layout once and answers their events.
class SandboxScreen final : public BehaviourOf<SandboxScreen>
{
public:
    GameObject* layout = nullptr;     // the instantiated layout
    GameObject* background = nullptr; // the sky layer, which moves with the camera

    void Start() override
    {
        gold = FindWidget<UiText>(*layout, "GoldReadout");
        goldAnimator = FindWidget<UiAnimator>(*layout, "GoldReadout");
        queueText = FindWidget<UiText>(*layout, "QueueCount");
        gauge = FindWidget<UiImage>(*layout, "BuildGauge");
        if (auto* play = FindWidget<UiButton>(*layout, "PlayButton"))
            play->onClick.AddListener([this] { Buy(); });
        if (auto* back = FindWidget<UiButton>(*layout, "BackButton"))
            back->onClick.AddListener([] { FrameLoop::RequestQuit(); });
        if (auto* sound = FindWidget<UiToggle>(*layout, "SoundToggle"))
        {
            sound->SetIsOnWithoutNotify(SoundSettingsData::IsSoundEnabled());
            sound->onValueChanged.AddListener([](bool isOn) {
                SoundSettingsData::SetEffectsEnabled(isOn);
                AudioMixer::Main().TransitionTo(SoundSettingsData::GetAudioMixerSnapshotName(), 0.5f);
            });
        }
        if (auto* field = FindWidget<UiScrollView>(*layout, "Battlefield"))
        {
            field->onValueChanged.AddListener([](Vec2 position) { PanCamera(position.x); });
            field->SetNormalizedPosition(0.5f);
        }
        PanCamera(0.5f);
        Show();
    }

    void Update() override
    {
        goldAmount = std::min(static_cast<float>(MAX_GOLD), goldAmount + GOLD_PER_SECOND * Time::FrameTime());
        if (queued > 0)
        {
            buildProgressSeconds += Time::FrameTime();
            if (buildProgressSeconds >= BUILD_SECONDS)
            {
                buildProgressSeconds = 0.f;
                --queued;
                PlayUiSound("Spawn");
            }
        }
        Show();
    }

    void LateUpdate() override
    {
        // The sky is far away: it stays with the camera.
        if (background && Camera::main)
            background->GetTransform().SetPosition({Camera::main->Position().x, 0.f, 100.f});
    }

private:
    static void PanCamera(float normalized)
    {
        if (!Camera::main)
            return;
        const float halfView = Camera::main->ViewWidth() * 0.5f;
        const float x = std::clamp(-FIELD_HALF_WIDTH + halfView + normalized * 2.f * (FIELD_HALF_WIDTH - halfView),
                                   -FIELD_HALF_WIDTH + halfView, FIELD_HALF_WIDTH - halfView);
        Camera::main->SetPosition({x, 0.f, -10.f});
    }

    void Buy()
    {
        if (goldAmount < static_cast<float>(PRICE))
        {
            if (goldAnimator)
                goldAnimator->SetTrigger("NotEnough");
            PlayUiSound("Error");
            Log("Sandbox: not enough gold");
            return;
        }
        goldAmount -= static_cast<float>(PRICE);
        ++queued;
        PlayUiSound("CashGold");
        Log(fmt::format("Sandbox: bought one, {} queued", queued));
    }

    void Show()
    {
        if (gold)
            gold->SetNumber(static_cast<std::int64_t>(goldAmount));
        if (queueText)
            queueText->SetNumber(queued);
        if (gauge)
            gauge->SetFillAmount(queued > 0 ? buildProgressSeconds / BUILD_SECONDS : 0.f);
    }

    // live state
    UiText* gold = nullptr;
    UiAnimator* goldAnimator = nullptr;
    UiText* queueText = nullptr;
    UiImage* gauge = nullptr;
    float goldAmount = 300.f;
    int queued = 0;
    float buildProgressSeconds = 0.f;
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
            SoundManager::PlayRandomSound("UnitSelected", {at.x, at.y, 0.f}, 0.6f, false, 128,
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

GameObject* InstantiateTemplate(std::string_view path)
{
    GameObject* prefab = Templates::Load(path);
    return prefab ? GameObject::Instantiate(*prefab) : nullptr;
}

void BuildSandbox()
{
    RegisterUiBehaviours();
    RegisterSceneryBehaviours();
    Camera::main->SetOrthographicSize(5.f);
    Camera::main->SetPosition({0.f, 0.f, -10.f});

    GameObject* background = InstantiateTemplate("LevelBackgrounds/Grassland/Background");
    InstantiateTemplate("LevelBackgrounds/Grassland/Middleground");
    InstantiateTemplate("LevelBackgrounds/Grassland/Foreground");
    GameObject* layout = InstantiateTemplate("Layouts/Sandbox");
    if (!layout)
    {
        LogError("The Sandbox layout did not load; see the messages above");
        return;
    }
    auto* screen = GameObject::Create("SandboxScreen")->AddComponent<SandboxScreen>();
    screen->layout = layout;
    screen->background = background;
    GameObject::Create("BackKey")->AddComponent<BackKeyQuits>();
    GameObject::Create("TapSound")->AddComponent<TapSound>();
    SoundManager::Init();
}
} // namespace

void RegisterSandboxScene() { SceneManager::Register("Sandbox", &BuildSandbox); }
