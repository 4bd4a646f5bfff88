// The Sandbox: a small scene that shows what the engine layer can do (--scene Sandbox). It is also the
// scene the screenshot and scripted-input tests drive.
//
// What it shows: a battlefield theme in its three layers that the player pans by dragging (the
// invisible scroll view), a screen layout loaded from data (Layouts/Sandbox) with a title, a Play
// button that buys from a gold read-out (and flashes the read-out red when gold is short), a queue
// count, a radial build gauge, a sound switch, and a Back button; a sound on every tap.

#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/SkeletonRenderer.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Drawable.h"
#include "platform/draw/ParticleEmitter.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/input/Input.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiWidgets.h"
#include "shell/sound/SoundManager.h"
#include "shell/sound/SoundSettingsData.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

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

constexpr float BAND_TOP = -2.2807f;
constexpr float BAND_BOTTOM = -4.773f;
const Color FRIEND_COLOR = Color::FromRgba8(0x2f, 0x6f, 0xd6);
const Color ENEMY_COLOR = Color::FromRgba8(0xd6, 0x3a, 0x2f);

/// One figure of the line-up: what it wears, where it stands, what it does when Play is tapped.
struct FigureSpec
{
    const char* skeleton;
    const char* skin;
    float x;
    float depth; // 0 the back of the band, 1 the front
    bool isEnemy;
    const char* weapon;
    const char* helm;
    const char* extraSlot; // a third slot to fill ("" for none)
    const char* extraAttachment;
    const char* stand;
    const char* action; // played once on Play, then back to `stand`
    int actionTrack;
};

const FigureSpec FIGURES[] = {
    {"Humanoid", "", -4.2f, 0.3f, false, "sword3", "helm2", "", "", "Stand", "Attack1", 0},
    {"Humanoid", "", -2.6f, 0.7f, false, "spear2", "spearhelm2", "Arrow1", "shield2", "Stand",
     "Spear-Attack1", 0},
    {"Humanoid", "", -5.6f, 0.85f, false, "bow2", "archerhood", "Quiver1", "quiver2", "Stand",
     "Dudidari-Attack", 1},
    {"Humanoid", "Miner", -6.6f, 0.15f, false, "pickaxe2", "minercap", "bag", "bag2", "Stand", "Mine1", 0},
    {"Giant", "", 4.2f, 0.55f, true, "club2", "helm1", "", "", "Giant-Stand", "Giant-Attack", 0},
    {"Humanoid", "Zavazezo", 2.4f, 0.2f, true, "staff2", "magehat2", "", "", "Stand", "Attack1", 0},
};

/// A figure of the line-up: keeps its depth scale and plays its move when asked.
class SandboxFigure final : public BehaviourOf<SandboxFigure>
{
public:
    const FigureSpec* spec = nullptr;

    void Start() override
    {
        animation = Object().GetComponent<SkeletonAnimation>();
        if (!animation || !animation->HasSkeleton())
            return;
        Skeleton& skeleton = animation->Skeleton();
        skeleton.SetAttachment("weapon", spec->weapon);
        skeleton.SetAttachment("helm", spec->helm);
        if (*spec->extraSlot)
            skeleton.SetAttachment(spec->extraSlot, spec->extraAttachment);
        animation->State().SetAnimation(0, spec->stand, true);
        if (std::string_view(spec->skeleton) == "Humanoid" &&
            std::string_view(spec->weapon).starts_with("bow"))
            animation->State().SetAnimation(1, "Dudidari-Hold", true);
    }

    void Act()
    {
        if (!animation || !animation->HasSkeleton())
            return;
        AnimationState& state = animation->State();
        state.SetAnimation(spec->actionTrack, spec->action, false);
        if (spec->actionTrack == 0)
            state.AddAnimation(0, spec->stand, true, 0.f);
        else
            state.AddAnimation(1, "Dudidari-Hold", true, 0.f);
    }

private:
    SkeletonAnimation* animation = nullptr;
};

/// The screen's logic: reads the widgets of the layout once and answers their events.
class SandboxScreen final : public BehaviourOf<SandboxScreen>
{
public:
    GameObject* layout = nullptr;     // the instantiated layout
    GameObject* background = nullptr; // the sky layer, which moves with the camera
    std::vector<SandboxFigure*> figures;
    ParticleEmitter* sparks = nullptr; // a burst at the front of the line-up on every purchase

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
            sound->onValueChanged.AddListener(
                [](bool isOn)
                {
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
        const float x =
            std::clamp(-FIELD_HALF_WIDTH + halfView + normalized * 2.f * (FIELD_HALF_WIDTH - halfView),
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
        for (SandboxFigure* f : figures)
            f->Act();
        if (sparks)
            sparks->Emit(24);
        Log(fmt::format("Sandbox: bought one, {} queued", queued));
    }

    void Show()
    {
        if (gold)
            gold->SetNumber(static_cast<std::int64_t>(goldAmount));
        if (queueText)
            queueText->SetNumber(queued);
        // The gauge and its count show only while something is being built: an empty gauge left a
        // lone "0" on the field.
        if (gauge)
        {
            if (gauge->Object().IsActiveSelf() != (queued > 0))
                gauge->Object().SetActive(queued > 0);
            gauge->SetFillAmount(queued > 0 ? buildProgressSeconds / BUILD_SECONDS : 0.f);
        }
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

/// The back key leaves the Sandbox (a scene opened on its own, outside the menus).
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
    RegisterFigureBehaviours();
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

    for (const FigureSpec& spec : FIGURES)
    {
        // Farther back is smaller and drawn behind: depth goes into z and into the scale.
        const float y = BAND_TOP + (BAND_BOTTOM - BAND_TOP) * spec.depth;
        const float scale = 0.76f + (1.14f - 0.76f) * spec.depth;
        GameObject* o = GameObject::Create(spec.skeleton);
        o->SetActive(false);
        o->GetTransform().SetPosition({spec.x, y, y});
        o->GetTransform().SetLocalScale({spec.isEnemy ? -scale : scale, scale, 1.f});
        auto* animation = o->AddComponent<SkeletonAnimation>();
        animation->skeletonName = spec.skeleton;
        animation->skinName = spec.skin;
        auto* renderer = o->AddComponent<SkeletonRenderer>();
        renderer->teamColor = spec.isEnemy ? ENEMY_COLOR : FRIEND_COLOR;
        auto* figure = o->AddComponent<SandboxFigure>();
        figure->spec = &spec;
        o->SetActive(true);
        screen->figures.push_back(figure);
    }

    GameObject* sparkObject = GameObject::Create("Sparks");
    sparkObject->SetActive(false);
    sparkObject->GetTransform().SetPosition({-1.f, -3.f, -3.f});
    auto* sparks = sparkObject->AddComponent<ParticleEmitter>();
    sparks->capacity = 64;
    sparks->shouldPlayOnEnable = false;
    sparks->lifetimeMinSeconds = 0.3f;
    sparks->lifetimeMaxSeconds = 0.7f;
    sparks->speedMin = 3.f;
    sparks->speedMax = 6.f;
    sparks->coneDegrees = 120.f;
    sparks->gravity = {0.f, -9.f};
    sparks->startSize = 0.09f;
    sparks->endSize = 0.f;
    sparks->shape = ParticleShape::STREAK;
    sparks->colors = {{0.f, Color::FromRgba8(0xff, 0xf0, 0x90)},
                      {1.f, Color::FromRgba8(0xff, 0x70, 0x20, 0)}};
    sparkObject->SetActive(true);
    screen->sparks = sparks;
    GameObject::Create("BackKey")->AddComponent<BackKeyQuits>();
    GameObject::Create("TapSound")->AddComponent<TapSound>();
    SoundManager::Init();
}
} // namespace

void RegisterSandboxScene()
{
    SceneManager::Register("Sandbox", &BuildSandbox);
}
