/*
 * Shows the stars of a win flying one by one into a progress bar that counts toward a chest. Init
 * builds the pop-up from a layout and schedules one LaunchStar per star; each launch makes a copy
 * of the hidden star with a StarEffect, whose Update moves it and, on landing, calls StarArrived
 * to move the count and the bar on. The static instance is the shared link: scheduled launches and
 * the scene listener go through it, so it must be cleared whenever its pop-up goes. Timing uses
 * real time throughout.
 */
#include "campaign/AwardStarsPopupUI.h"

#include "economy/LootBoxData.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/data/Templates.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/ScreenKit.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int N = LootBoxData::CHEST_UNLOCK_WITH_STARS_AMOUNT;
constexpr float FIRST_STAR_SECONDS = 1.5f;
constexpr float STAR_GAP_SECONDS = 0.54f;
constexpr float STAR_JITTER_SECONDS = 0.2f;
constexpr float STAR_SPREAD_POINTS = 70.f; // stars set off from a little apart

// Eases from one value to the other with a slow start and end; t outside 0 to 1 is clamped, so a
// late call rests at the end value. For example, t = 0.25 gives 0.0625 * 2.5, about 0.16 of the
// way.
float SmoothStep(float from, float to, float t)
{
    t = std::clamp(t, 0.f, 1.f);
    t = t * t * (3.f - 2.f * t);
    return from + (to - from) * t;
}

// Set at the first registration and not reset here, so later pop-ups don't add the listener again.
bool isListening = false;

void RemoveOnSceneLoad()
{
    // The stars belong to the win they came with: the next screen, or the battle played again, starts
    // without them.
    if (AwardStarsPopupUI::instance)
        AwardStarsPopupUI::instance->Remove();
}
} // namespace

// ---- StarEffect

void StarEffect::Update()
{
    const float elapsed = static_cast<float>(engine::Time::RealTime() - timeStarted);
    if (auto* rect = Object().GetComponent<engine::UiRect>())
    {
        // The factor 2 brings t to 1 at 0.5 s, which is FLIGHT_SECONDS; change the two together,
        // or the star lands short of the target or waits there.
        const float t = 2.f * elapsed;
        rect->anchoredPosition = {SmoothStep(originalPosition.x, targetPosition.x, t),
                                  SmoothStep(originalPosition.y, targetPosition.y, t)};
    }
    if (elapsed < FLIGHT_SECONDS)
        return;
    if (awardStarsPopup)
        awardStarsPopup->StarArrived();
    ScreenKit::PlayUiSound("Star_Lands");
    // With the pointer cleared, this star can't move the count on a second time.
    awardStarsPopup = nullptr;
    engine::GameObject::Destroy(&Object());
}

// ---- AwardStarsPopupUI

void AwardStarsPopupUI::Init(int starsBefore, int amount)
{
    // The old pop-up goes even when the new win brings no stars.
    if (instance)
        instance->Remove();
    if (amount <= 0)
        return;
    engine::GameObject* layout = engine::Templates::Load(LAYOUT);
    if (!layout)
    {
        engine::LogError(fmt::format("No stars pop-up: '{}' did not load", LAYOUT));
        return;
    }
    engine::GameObject* root = engine::GameObject::Instantiate(*layout);
    engine::GameObject::Destroy(layout);
    // The root outlives scene changes, which is why RemoveOnSceneLoad has to take it away.
    engine::GameObject::KeepAcrossScenes(root);
    if (!isListening)
    {
        engine::SceneManager::AddSceneBuiltListener(&RemoveOnSceneLoad);
        isListening = true;
    }
    AwardStarsPopupUI* popup = root->AddComponent<AwardStarsPopupUI>();
    popup->starsBefore = starsBefore;
    popup->amount = 0;
    popup->currentStars = starsBefore;
    popup->totalAmount = starsBefore + amount;
    for (int i = 0; i < amount; ++i)
    {
        // Jitter can narrow the gap between two launches to 0.54 - 0.2 = 0.34 s, still longer than
        // the bar's 0.3 s step, so one step can finish before the next starts.
        const float delay = FIRST_STAR_SECONDS + STAR_GAP_SECONDS * static_cast<float>(i) +
                            STAR_JITTER_SECONDS * engine::Random::Looks().Value();
        engine::Scheduler::Invoke(
            root, delay,
            [] {
                // The pop-up is looked up when the call fires, so a launch that finds none on show
                // does nothing.
                if (instance)
                    instance->LaunchStar();
            },
            engine::Scheduler::Clock::REAL);
    }
    popup->Update(); // shown right from the first frame
}

void AwardStarsPopupUI::Awake()
{
    instance = this;
    const engine::GameObject& root = Object();
    starPrefab = engine::FindWidgetObject(root, "Star");
    starLandingPoint = engine::FindWidgetObject(root, "StarLandingPoint");
    progressBar = engine::FindWidget<engine::UiImage>(root, "Fill");
    progressText = engine::FindWidget<engine::UiText>(root, "ProgressText");
    if (engine::GameObject* panel = engine::FindWidgetObject(root, "Panel"))
        starAwardedAnimator = panel->GetComponent<engine::UiAnimator>();
    if (starPrefab)
        starPrefab->SetActive(false);
}

void AwardStarsPopupUI::OnDestroy()
{
    // The comparison keeps a pop-up that is destroyed late from clearing the pointer of its
    // replacement.
    if (instance == this)
        instance = nullptr;
}

void AwardStarsPopupUI::Remove()
{
    if (instance == this)
        instance = nullptr;
    engine::GameObject::Destroy(&Object());
}

void AwardStarsPopupUI::StartBarAnimation(int from, int by)
{
    starsBefore = from;
    amount = by;
    animationStartTime = engine::Time::RealTime();
}

float AwardStarsPopupUI::ShownFill() const
{
    // Before the first landing amount is 0 and the start time lies far in the past, so the bar
    // rests at starsBefore / N. With N at 20, the step from 19 runs from 0.95 up to 1, which wraps
    // to 0; the next runs from 0 to 0.05.
    const float t = static_cast<float>((engine::Time::RealTime() - animationStartTime) / ANIMATION_LENGTH);
    const float fill = SmoothStep(static_cast<float>(starsBefore) / N, static_cast<float>(starsBefore + amount) / N, t);
    // The twentieth star empties the bar for the next chest (1 reads as full only on its way there).
    const float wrapped = std::fmod(fill, 1.f);
    return wrapped;
}

void AwardStarsPopupUI::Update()
{
    if (progressBar)
        progressBar->SetFillAmount(ShownFill());
    const int shown = currentStars % N;
    // shownText starts at -1, which no count equals, so the first Update writes the text and later
    // ones write only on a change.
    if (progressText && shown != shownText)
    {
        shownText = shown;
        progressText->SetText(fmt::format("{}/{}", shown, N));
    }
}

void AwardStarsPopupUI::LaunchStar()
{
    // Without a star to copy, the star counts at once, so the total and the chest still come out
    // right.
    if (!starPrefab || !starPrefab->Parent())
    {
        StarArrived();
        return;
    }
    engine::GameObject* star = engine::GameObject::Instantiate(*starPrefab, starPrefab->Parent());
    auto* effect = star->AddComponent<StarEffect>();
    effect->awardStarsPopup = this;
    effect->timeStarted = engine::Time::RealTime();
    if (auto* rect = star->GetComponent<engine::UiRect>())
    {
        effect->originalPosition = rect->anchoredPosition;
        // Shifts the start sideways by up to 70 points either way: a random value of 0.75 gives
        // +35.
        effect->originalPosition.x += STAR_SPREAD_POINTS * (engine::Random::Looks().Value() - 0.5f) * 2.f;
        rect->anchoredPosition = effect->originalPosition;
    }
    // Where it lands, in the star's own frame: design points from the middle of the screen.
    if (starLandingPoint)
    {
        const engine::UiScreenRect screen = engine::UiRect::ScreenRectOf(Object());
        const engine::Vec2 scale = engine::UiRect::ScaleOf(Object());
        const engine::Vec2 target = engine::UiRect::ScreenRectOf(*starLandingPoint).Center();
        // Screen distance from the centre divided by the scale gives design points: 300 across at
        // scale 1.5 becomes 200. The lower bound avoids dividing by zero.
        effect->targetPosition = {(target.x - screen.Center().x) / std::max(scale.x, 1e-3f),
                                  (target.y - screen.Center().y) / std::max(scale.y, 1e-3f)};
    }
    star->SetActive(true);
}

void AwardStarsPopupUI::StarArrived()
{
    // Must come before the increment, because the step starts from the old count: at 12 the bar
    // runs from 12 to 13.
    StartBarAnimation(currentStars, 1);
    currentStars += 1;
    if (starAwardedAnimator)
        starAwardedAnimator->SetTrigger("awardStar");
    if (currentStars == N)
    {
        if (LootBoxData::chestAwardedShower)
            LootBoxData::chestAwardedShower();
        ScreenKit::PlayUiSound("Star_Chest_Full");
    }
}
