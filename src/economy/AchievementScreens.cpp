/*
 * Shows achievements in two places: a banner that announces each new unlock, and a screen that
 * lists them all as cards. RegisterAchievementScreens has to run first, because it hands
 * ShowAchievement to AchievementsData, whose Unlock then calls it. The banner takes one type at a
 * time from the pending queue, and a timer hides it and asks for the next until the queue is
 * empty. The screen's cards read the same unlocked set when they are built, and each frame they
 * are placed according to the strip the finger drags.
 */
#include "economy/AchievementScreens.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/SceneManager.h"
#include "platform/data/Assets.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/Templates.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/flow/MenuMusic.h"
#include "shell/flow/ScreenKit.h"

#include <fmt/format.h>

#include <cmath>

using Type = AchievementsData::AchievementType;

namespace
{
constexpr float CARD_STEP_X = 396.f; // design points: a card and the gap after it
constexpr float CARD_STEP_Y = 164.f;

// An absent localization service and an empty translation both give the fallback, so callers pass
// the English text of the built-in table and a missing key never leaves a blank label.
std::string Localised(std::string_view key, std::string_view fallback)
{
    if (engine::Localization::instance)
        if (std::string text = engine::Localization::instance->Get(key); !text.empty())
            return text;
    return std::string(fallback);
}

/// The picture "Achievements/<NAME>" into `target`; false when there is none.
bool LoadPicture(Type type, engine::UiImage& target)
{
    const std::string path = AchievementsData::GetPicturePath(type);
    // On every failure `target` keeps the shape it had, so callers clear it themselves; otherwise
    // a reused banner would show the previous achievement's picture.
    if (!engine::Assets::Exists(path + ".json"))
        return false;
    engine::GameObject* picture = engine::Templates::Load(path);
    const engine::UiImage* source = picture ? picture->GetComponent<engine::UiImage>() : nullptr;
    if (source)
        target.shape = source->shape;
    if (picture)
        engine::GameObject::Destroy(picture);
    return source != nullptr;
}

// Null when the widget or its component is missing, so a layout may leave parts out as long as
// each caller tests the result.
template <class T> T* Under(const engine::GameObject& root, std::string_view name)
{
    engine::GameObject* object = engine::FindWidgetObject(root, name);
    return object ? object->GetComponent<T>() : nullptr;
}
} // namespace

// ---- the pop-up ---------------------------------------------------------------------------------------

void AchievementPopupUI::ShowAchievement()
{
    if (!instance)
    {
        engine::GameObject* layout = engine::Templates::Load(LAYOUT);
        if (!layout)
        {
            // Nothing has been taken from the queue at this point, so the announcement keeps
            // waiting and the next unlock tries the layout again.
            engine::LogError(fmt::format("No achievement pop-up: '{}' did not load", LAYOUT));
            return;
        }
        engine::GameObject* root = engine::GameObject::Instantiate(*layout);
        engine::GameObject::Destroy(layout);
        engine::GameObject::KeepAcrossScenes(root);
        root->AddComponent<AchievementPopupUI>(); // shows the queue as it starts
        return;
    }
    // Leaving the queue alone while a banner shows is what makes unlocks wait their turn. The
    // pending test also guarantees that the optional taken below holds a value.
    if (instance->IsShowing() || !AchievementsData::HasPendingAnnouncement())
        return;
    instance->Fill(*AchievementsData::TakePendingAnnouncement());
}

void AchievementPopupUI::Awake()
{
    if (instance && instance != this)
    {
        // One pop-up serves the whole run.
        engine::GameObject::Destroy(&Object());
        return;
    }
    instance = this;
    banner = engine::FindWidgetObject(Object(), "Banner");
    if (banner)
    {
        animator = banner->GetComponent<engine::UiAnimator>();
        picture = Under<engine::UiImage>(*banner, "Picture");
        title = Under<engine::UiText>(*banner, "Title");
        description = Under<engine::UiText>(*banner, "Description");
        // IsShowing reads this active flag, so a banner left on by the layout would count as an
        // announcement and hold up the queue.
        banner->SetActive(false);
    }
}

void AchievementPopupUI::Start()
{
    if (instance == this)
        ShowAchievement();
}

void AchievementPopupUI::OnDestroy()
{
    // A duplicate that Awake turned away also ends here, and it must not clear the pointer to the
    // pop-up still in use.
    if (instance == this)
        instance = nullptr;
}

bool AchievementPopupUI::IsShowing() const
{
    return banner && banner->IsActiveSelf();
}

void AchievementPopupUI::Fill(Type type)
{
    if (!banner)
        return;
    showing = type;
    const AchievementsData::Achievement& row = AchievementsData::GetAchievement(type);
    const std::string name(AchievementsData::TypeName(type));
    if (title)
        title->SetText(Localised(name + "_TITLE", row.name));
    if (description)
        description->SetText(Localised(name + "_DESCRIPTION", row.description));
    if (picture && !LoadPicture(type, *picture))
        picture->shape.clear();
    banner->SetActive(true);
    if (animator)
        animator->Play("SlideIn");
    ScreenKit::PlayUiSound("Get_a_Star");
    engine::Log(fmt::format("Achievement shown: {}", name));
    // The callback looks the pop-up up through `instance` when it fires instead of capturing
    // `this`, so it does nothing if the pop-up is gone by then.
    finishCall = engine::Scheduler::Invoke(
        &Object(), SHOW_SECONDS,
        [] {
            if (instance)
                instance->FinishShowingAchievement();
        },
        engine::Scheduler::Clock::REAL);
}

void AchievementPopupUI::FinishShowingAchievement()
{
    // Needed when this is called before the time is up. If an announcement were ended after 2
    // seconds with its timer left running, that timer would hide the next one after 5 seconds
    // instead of 7.
    engine::Scheduler::Cancel(finishCall);
    finishCall = 0;
    if (banner)
        banner->SetActive(false);
    ShowAchievement();
}

// ---- the screen ---------------------------------------------------------------------------------------

void AchievementCardUI::Show(Type shown)
{
    type = shown;
    // IsUnlocked may read the preference store, so without a store the card shows as locked
    // instead of asking.
    isUnlocked = engine::PreferenceStore::instance && AchievementsData::IsUnlocked(type);
    const AchievementsData::Achievement& row = AchievementsData::GetAchievement(type);
    const std::string name(AchievementsData::TypeName(type));
    const engine::GameObject& root = Object();
    if (auto* text = Under<engine::UiText>(root, "Title"))
        text->SetText(Localised(name + "_TITLE", row.name));
    if (auto* text = Under<engine::UiText>(root, "Description"))
        text->SetText(Localised(name + "_DESCRIPTION", row.description));
    if (auto* image = Under<engine::UiImage>(root, "Picture"))
    {
        if (!LoadPicture(type, *image))
            image->shape.clear();
        // A locked achievement's picture is shown faded.
        image->color.a = isUnlocked ? 1.f : 0.4f;
    }
    if (engine::GameObject* check = engine::FindWidgetObject(root, "Check"))
        check->SetActive(isUnlocked);
    if (engine::GameObject* locked = engine::FindWidgetObject(root, "Locked"))
        locked->SetActive(!isUnlocked);
}

void AchievementsMenu::Start()
{
    const engine::GameObject& root = Object();
    ScreenKit::BindSceneButton(root, "BackButton", "MainMenu");
    BackKey::Create([] { LoadingScreen::LoadLevel("MainMenu"); });

    content = engine::FindWidgetObject(root, "Content");
    engine::GameObject* cardTemplate = engine::FindWidgetObject(root, "AchievementCard");
    if (!content || !cardTemplate)
    {
        // The back button and back key are already bound, so the player can still leave. `strip`
        // stays null, which keeps Update idle.
        engine::LogError("The achievements screen's layout lacks 'Content' or 'AchievementCard'");
        return;
    }
    cardTemplate->SetActive(false);
    // Has to be read before Update first moves the content, since every later position is measured
    // from it.
    if (auto* rect = content->GetComponent<engine::UiRect>())
        contentLeft = rect->anchoredPosition.x;
    int unlocked = 0;
    for (int value = 0; value < AchievementsData::ACHIEVEMENT_TYPE_COUNT; ++value)
    {
        const Type type = static_cast<Type>(value);
        engine::GameObject* copy = engine::GameObject::Instantiate(*cardTemplate, content);
        copy->SetName(fmt::format("Achievement_{}", AchievementsData::TypeName(type)));
        // Cards fill a column before starting the next. Value 7 gives column 7 / 3 = 2 and row 7 %
        // 3 = 1, so it sits at (792, 164).
        if (auto* rect = copy->GetComponent<engine::UiRect>())
            rect->anchoredPosition = {CARD_STEP_X * static_cast<float>(value / ROWS),
                                      CARD_STEP_Y * static_cast<float>(value % ROWS)};
        copy->SetActive(true);
        AchievementCardUI* card = copy->AddComponent<AchievementCardUI>();
        card->Show(type);
        unlocked += card->isUnlocked ? 1 : 0;
        cards.push_back(card);
    }
    engine::Log(fmt::format("Achievements: {} of {} unlocked", unlocked, AchievementsData::ACHIEVEMENT_TYPE_COUNT));
    if (auto* count = Under<engine::UiText>(root, "Count"))
        count->SetText(fmt::format("{} / {}", unlocked, AchievementsData::ACHIEVEMENT_TYPE_COUNT));
    strip = Under<engine::UiScrollView>(root, "Strip");
    if (strip)
    {
        // Rounds up so that a partly filled last column still counts: 41 achievements give (41 +
        // 2) / 3 = 14 columns, 5544 points wide, plus the left margin repeated on both sides.
        const int columns = (AchievementsData::ACHIEVEMENT_TYPE_COUNT + ROWS - 1) / ROWS;
        strip->contentWidth = CARD_STEP_X * static_cast<float>(columns) + 2.f * contentLeft;
        strip->SetNormalizedPosition(0.f);
    }
}

void AchievementsMenu::Update()
{
    // The cards follow the strip under them: dragging it slides them sideways.
    auto* rect = content ? content->GetComponent<engine::UiRect>() : nullptr;
    if (!strip || !rect)
        return;
    // Computed afresh from the strip, so no error builds up over frames. With a left edge of 40
    // and 4000 points to scroll, the halfway position gives 40 - 2000 = -1960.
    const float x = contentLeft - strip->NormalizedPosition() * strip->ScrollableWidth();
    if (std::fabs(rect->anchoredPosition.x - x) > 0.01f)
        rect->anchoredPosition.x = x;
}

namespace
{
void BuildAchievements()
{
    ScreenKit::ShowBackdrop("Dusk");
    MenuMusic::Create();
    engine::GameObject* layout = ScreenKit::InstantiateLayout(AchievementsMenu::LAYOUT);
    if (!layout)
        return;
    // Runs before the menu is added so that its cards show the stored record. Load needs a
    // preference store, hence the test.
    if (engine::PreferenceStore::instance)
        AchievementsData::Load();
    layout->AddComponent<AchievementsMenu>();
}
} // namespace

void RegisterAchievementScreens()
{
    engine::SceneManager::Register("Achievements", &BuildAchievements);
    AchievementsData::announcementShower = &AchievementPopupUI::ShowAchievement;
}
