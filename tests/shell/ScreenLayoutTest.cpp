// Every screen around the battles laid out at phone and tablet sizes from 4:3 to 21:9: each control on
// screen, no two controls over each other, every control a finger's size (at least 7 % of the screen's
// height) and every text legible.
#include "battle/LiveBattleServices.h"
#include "campaign/CampaignData.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/data/Assets.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Drawable.h"
#include "platform/input/Input.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"
#include "shell/MenuScreens.h"
#include "shell/Scenes.h"
#include "shell/sound/SoundManager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace
{
// Loads the menu and campaign screens at each size and measures their widgets' rectangles, without
// saving a picture. The fixture sets up what the scenes lean on: texts, a store, battle services,
// input, the registered scenes and a campaign in progress. Check then loads one state, runs a few
// frames, switches its panels and walks the drawables, testing texts and controls one by one and
// the controls again in pairs. Several globals point at fixture members, so TearDown has to clear
// them before the fixture goes.
struct Size
{
    int widthPx, heightPx;
};
// In order 4:3, 16:9, 20:9 and 21:9.
constexpr Size SIZES[] = {{1024, 768}, {1280, 720}, {2400, 1080}, {2520, 1080}};
/// The smallest text a screen may draw, in design points (a point is screen height / 720 pixels).
constexpr float MIN_TEXT_POINTS = 15.f;

/// A state of a screen to check: the scene, and the panels to show or hide on it first.
struct ScreenState
{
    // Panel names are looked up under the active scene's root object. Hiding is done first, so a
    // name in both lists ends up shown.
    const char* scene;
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
};

// Walks up the parents, starting at the object itself, so an object counts as under itself.
bool IsUnder(const GameObject& object, const GameObject& ancestor)
{
    for (const GameObject* o = &object; o; o = o->Parent())
        if (o == &ancestor)
            return true;
    return false;
}

class ScreenLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FrameLoop::Reset();
        FrameLoop::SetDeterministicFrameTime(1.f / 60.f);
        SetLogQuiet(true);
        Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        SoundManager::SetSoundsFolder(TORVANE_GENERATED_SOUNDS_DIR);
        ASSERT_TRUE(texts.Load(TORVANE_ASSETS_DIR, "English"));
        Localization::instance = &texts;
        store.Open(":memory:");
        // Has to be in place before the campaign is loaded and saved below.
        PreferenceStore::instance = &store;
        SetBattleServices(&services);
        input.MakeCurrent();
        RegisterPlatformBehaviours();
        RegisterScenes();
        MainMenuOncePerProcess::hasPlayedSplash = true; // the menu itself, not its splash
        // A campaign at level 10 with points: every box, preview and notice of the campaign screens.
        CampaignData::ResetToProgramStart();
        CampaignData::SetSaveSlot(0);
        // Load comes before the fields are set, so it can't overwrite them; Save then stores them
        // in slot 0 for the scenes.
        CampaignData::Load();
        CampaignData::level = 10;
        CampaignData::upgradePoints = 5;
        CampaignData::time = 1000.f;
        CampaignData::Save();
    }
    void TearDown() override
    {
        FrameLoop::Reset();
        CampaignData::ResetToProgramStart();
        SetBattleServices(nullptr);
        PreferenceStore::instance = nullptr;
        Localization::instance = nullptr;
        // Input::current names a fixture member, and the camera that Check made main was a local
        // of that call, so neither pointer may outlive this test.
        Input::current = nullptr;
        Camera::main = nullptr;
        SetLogQuiet(false);
    }

    /// Builds `state` at `size` and checks the rules, naming the screen, the size and the widget.
    void Check(const ScreenState& state, Size size)
    {
        Camera camera;
        // The size is set before the scene loads, so the layout is built for this screen from the
        // start.
        camera.SetScreenSizePx(size.widthPx, size.heightPx);
        camera.MakeMain();
        ASSERT_TRUE(SceneManager::Load(state.scene)) << state.scene;
        for (int i = 0; i < 3; ++i)
        {
            input.BeginFrame(1.f / 60.f);
            FrameLoop::RunFrame(1.f / 60.f);
        }
        // No frame runs after the switching, so the widgets are measured just as these two loops
        // leave them.
        for (const char* name : state.hidden)
            SetShown(name, false);
        for (const char* name : state.shown)
            SetShown(name, true);
        const std::string where = fmt::format("{} at {}x{}", state.scene, size.widthPx, size.heightPx);
        const float w = static_cast<float>(size.widthPx), h = static_cast<float>(size.heightPx);
        // About 1.07 at 1024x768, 1 at 1280x720 and 1.5 at a height of 1080.
        const float pixelsPerPoint = h / 720.f;

        std::vector<Drawable*> drawables;
        DrawSystem::CollectInOrder(drawables);
        std::vector<UiGraphic*> controls;
        // Counts the non-empty texts; inside this method it hides the fixture's Localization of
        // the same name.
        int texts = 0;
        for (Drawable* drawable : drawables)
        {
            auto* widget = dynamic_cast<UiGraphic*>(drawable);
            if (!widget || !widget->IsActiveAndEnabled())
                continue;
            const UiScreenRect r = widget->ScreenRect();
            const std::string name = widget->Object().Name();
            if (auto* text = dynamic_cast<UiText*>(widget); text && !text->Text().empty())
            {
                ++texts;
                EXPECT_GE(text->fontSize, MIN_TEXT_POINTS)
                    << where << ": text " << name << " '" << text->Text() << "'";
                // One pixel of slack on each side lets rounding at the screen's edge pass.
                EXPECT_TRUE(r.min.x >= -1.f && r.max.x <= w + 1.f && r.min.y >= -1.f && r.max.y <= h + 1.f)
                    << where << ": text " << name << " leaves the screen";
            }
            // A button or toggle that doesn't take the pointer can't be pressed, so the size and
            // overlap rules leave it out, as they do any other widget that takes the pointer.
            const bool isControl = widget->HandlesPointer() &&
                                   (dynamic_cast<UiButton*>(widget) || dynamic_cast<UiToggle*>(widget));
            if (!isControl)
                continue;
            controls.push_back(widget);
            EXPECT_TRUE(r.min.x >= -1.f && r.max.x <= w + 1.f && r.min.y >= -1.f && r.max.y <= h + 1.f)
                << where << ": " << name << " leaves the screen";
            // At 720 pixels high this asks for 49.9 pixels, at 1080 for 75.1. The width below may
            // be a little less, 44 points, which is 44 and 66 pixels.
            EXPECT_GE(r.Height(), 0.07f * h - 0.5f) << where << ": " << name << " is smaller than a finger";
            EXPECT_GE(r.Width(), 44.f * pixelsPerPoint) << where << ": " << name << " is too narrow";
        }
        // A screen that came up empty would pass the other checks, having nothing to measure.
        EXPECT_GT(texts, 0) << where;
        for (std::size_t i = 0; i < controls.size(); ++i)
            for (std::size_t j = i + 1; j < controls.size(); ++j)
            {
                const GameObject& a = controls[i]->Object();
                const GameObject& b = controls[j]->Object();
                if (IsUnder(a, b) || IsUnder(b, a))
                    continue; // a button on a card is the card's own part
                const UiScreenRect ra = controls[i]->ScreenRect(), rb = controls[j]->ScreenRect();
                // The overlap is the nearer right edge less the farther left one: spans 100 to 200
                // and 190 to 300 give 10, and spans that lie apart give a negative number. Both
                // directions must exceed one pixel to count, so controls that merely share an edge
                // pass.
                const float dx = std::min(ra.max.x, rb.max.x) - std::max(ra.min.x, rb.min.x);
                const float dy = std::min(ra.max.y, rb.max.y) - std::max(ra.min.y, rb.min.y);
                EXPECT_FALSE(dx > 1.f && dy > 1.f)
                    << where << ": " << a.Name() << " and " << b.Name() << " overlap";
            }
    }

    static void SetShown(const char* name, bool isShown)
    {
        // The scene's root object bears the scene's name. A missing root or panel is passed over
        // without a failure.
        for (const GameObject* root : {GameObject::Find(SceneManager::ActiveSceneName())})
            if (root)
                if (GameObject* object = FindWidgetObject(*root, name))
                    object->SetActive(isShown);
    }

    Localization texts;
    PreferenceStore store;
    LiveBattleServices services;
    Input input;
};
} // namespace

TEST_F(ScreenLayoutTest, EveryScreenFitsFromFourByThreeToTwentyOneByNine)
{
    // Where a panel opens over others, the controls it replaces are listed as hidden; left active,
    // they would be measured against the panel's own buttons.
    const ScreenState states[] = {
        {"MainMenu", {}, {}},
        {"MainMenu",
         {"TournamentConfirm"},
         {"BottomRow", "PlayButton", "PlayMenuButton", "PlayTournamentButton"}},
        {"PlayMenu", {}, {}},
        {"Credits", {}, {}},
        {"GameGuide", {}, {}},
        {"CampaignMenu", {}, {}},
        {"CampaignMenu", {"StartNewGame"}, {"PickSaveSlots"}},
        {"Map", {}, {}},
        {"Armory", {}, {}},
        {"EndOfGame", {}, {}},
    };
    // A scene that fails to load ends only its own Check, so the remaining states and sizes are
    // still tried.
    for (const ScreenState& state : states)
        for (const Size size : SIZES)
            Check(state, size);
}
