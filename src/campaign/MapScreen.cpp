/*
 * Builds and runs the campaign map scene. BuildMap loads the save slot, adds the components to one
 * layout and hands them its widgets; from then on each works from its own callbacks. The trail
 * turns map points into hidden dots when it starts and reveals them in its updates, as far as
 * CampaignData says, and the flag appears once the newest stretch is complete. levelDisplayedTo is
 * static, so it outlives the scene and decides whether a stretch marches or simply shows. The
 * level buttons reach the trail only through CampaignData::finishedCampaignLevelSelected, which
 * the trail polls.
 */
#include "campaign/MapScreen.h"

#include "campaign/ArmoryMenuUI.h"
#include "campaign/CampaignData.h"
#include "campaign/CampaignScreens.h"
#include "economy/ShopData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/data/PreferenceStore.h"
#include "platform/input/Input.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/flow/ScreenKit.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int LAST_LEVEL = static_cast<int>(CampaignData::levels.size());

// The anchor is a fraction of the area: (0.5, 0.2) in 940 by 500 gives (470, 100). A point without
// a UiRect lands at the origin.
engine::Vec2 PointOf(const engine::GameObject& point, engine::Vec2 areaSize)
{
    const auto* place = point.GetComponent<engine::UiRect>();
    const engine::Vec2 fraction = place ? place->anchorMin : engine::Vec2{};
    return {fraction.x * areaSize.x, fraction.y * areaSize.y};
}

void SetPlace(engine::GameObject& widget, engine::Vec2 at)
{
    if (auto* place = widget.GetComponent<engine::UiRect>())
        place->anchoredPosition = at;
}

int RoundHalfToEven(float value)
{
    return static_cast<int>(std::nearbyint(value)); // the default rounding mode rounds halves to even
}
} // namespace

// ---- MapTrail

void MapTrail::Reset()
{
    // levelDisplayedTo only grows while dots are revealed. If 5 were kept from another slot, a
    // slot at level 2 would compare 2 with 6 in IsTrailComplete and its flag would stay hidden.
    levelDisplayedTo = -1;
}

void MapTrail::Start()
{
    instance = this;
    campaignPoints.clear();
    if (mapPoints)
    {
        const engine::GameObject* area = mapPoints->Parent();
        const auto* areaRect = area ? area->GetComponent<engine::UiRect>() : nullptr;
        // 940 by 500 is used when the area has no UiRect. CampaignFinishedMap::Start has the same
        // fallback, which keeps the level buttons on the points the flag uses.
        const engine::Vec2 areaSize = areaRect ? areaRect->DesignSize() : engine::Vec2{940.f, 500.f};
        for (const engine::GameObject* point : mapPoints->Children())
            campaignPoints.push_back(PointOf(*point, areaSize));
    }
    CreateTrail();
    if (firstDot)
        firstDot->SetActive(false);
    if (playButton)
        playButton->SetActive(false);
    ShowLevelMarkers();
    if (CampaignData::isCampaignFinished)
    {
        hasMarched = false;
        // Set as if the flag were gliding, so that the jump with rate 1 below counts as an arrival
        // and plays the animation and sound.
        isPlayButtonMovingInCampaignFinishedMode = true;
        if (playButton)
            playButton->SetActive(true);
    }
    else if (CampaignData::level != levelDisplayedTo + 1)
        engine::Log(fmt::format("Map: the army marches to level {}", CampaignData::level));
    if (CampaignData::isCampaignFinished)
        UpdateFlagWhenCampaignFinished(1.f);
    lastDotTime = engine::Time::GameTime() - rate - 1.f; // the first pass comes at once
}

void MapTrail::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

void MapTrail::CreateTrail()
{
    trail.clear();
    for (int k = 0; k + 1 < static_cast<int>(campaignPoints.size()); ++k)
        CreateSubTrail(k);
}

void MapTrail::CreateSubTrail(int index)
{
    // Added before the template check, so trail[k] stands for stretch k even when it holds no
    // dots.
    std::vector<engine::GameObject*>& dots = trail.emplace_back();
    if (!firstDot)
        return;
    const engine::Vec2 from = campaignPoints[static_cast<std::size_t>(index)];
    const engine::Vec2 to = campaignPoints[static_cast<std::size_t>(index + 1)];
    const float distance = (to - from).Length();
    // A distance of 100 / 26 = 3.85 gives 4 dots. At 13 or less the count is 0: the loop is
    // skipped, nothing divides by count, and RevealDots takes the empty stretch as shown.
    const int count = RoundHalfToEven(distance / SPACING);
    engine::Random& random = engine::Random::Looks();
    for (int j = 0; j < count; ++j)
    {
        // Each dot sits in the middle of its share: 4 dots over 100 fall at 12.5, 37.5, 62.5 and
        // 87.5, which leaves the map points themselves clear.
        const float along = (static_cast<float>(j) + 0.5f) * distance / static_cast<float>(count);
        // A point inside a circle of radius RANDOMNESS.
        const float angle = random.Range(0.f, 6.2831853f);
        // The square root spreads the dots evenly over the circle's area; a plain random radius
        // would crowd them near the centre.
        const float radius = RANDOMNESS * std::sqrt(random.Value());
        const engine::Vec2 offset{std::cos(angle) * radius, std::sin(angle) * radius};
        engine::GameObject* dot = engine::GameObject::Instantiate(*firstDot, firstDot->Parent());
        SetPlace(*dot, from + (to - from) * (along / distance) + offset);
        dot->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
        dot->SetActive(false);
        dots.push_back(dot);
    }
}

int MapTrail::FlagLevel() const
{
    if (CampaignData::isCampaignFinished)
        return std::clamp(CampaignData::finishedCampaignLevelSelected, 0, LAST_LEVEL);
    return CampaignData::level;
}

engine::Vec2 MapTrail::FlagPosition() const
{
    const int level = std::clamp(FlagLevel(), 0, static_cast<int>(campaignPoints.size()) - 1);
    return campaignPoints.empty() ? engine::Vec2{} : campaignPoints[static_cast<std::size_t>(level)];
}

bool MapTrail::IsTrailComplete() const
{
    // Level n needs stretches 0 to n - 1, so it is complete when levelDisplayedTo is n - 1. Level
    // 0 is complete at once after a reset, with -1.
    return CampaignData::isCampaignFinished || CampaignData::level == levelDisplayedTo + 1;
}

void MapTrail::Update()
{
    if (CampaignData::isCampaignFinished)
        UpdateFlagWhenCampaignFinished(0.3f);
    const bool isDue = engine::Time::GameTime() - lastDotTime > rate;
    if (shouldSkip || CampaignData::isCampaignFinished || isDue)
        RevealDots();
    if (CampaignData::isCampaignFinished || !playButton)
        return;
    if (!IsTrailComplete())
    {
        playButton->SetActive(false);
        return;
    }
    // Only the change from hidden to shown places the flag; hasMarched keeps the arrival animation
    // and sound for a trail that really marched.
    if (!playButton->IsActiveSelf())
    {
        PlaceFlag(FlagPosition());
        playButton->SetActive(true);
        if (hasMarched)
        {
            ShowFlagArrived();
            hasMarched = false;
        }
    }
}

// One pass over the stretches up to the level. Older stretches open whole, while the marching one
// opens a single dot and ends the pass. A stretch is recorded as shown only when a pass finds
// nothing hidden in it, so the flag appears one pass after the last footstep.
void MapTrail::RevealDots()
{
    const bool isNewlyReached = CampaignData::level != levelDisplayedTo + 1;
    const int shown = CampaignData::isCampaignFinished ? static_cast<int>(trail.size()) : CampaignData::level;
    bool hasRevealed = false;
    for (int k = 0; k < shown && k < static_cast<int>(trail.size()); ++k)
    {
        // With level 3 and levelDisplayedTo 1, stretches 0 and 1 show at once and stretch 2
        // marches. With levelDisplayedTo 2 nothing marches.
        const bool isMarching = !CampaignData::isCampaignFinished && !shouldSkip && isNewlyReached &&
                                k == CampaignData::level - 1;
        bool hasHidden = false;
        for (engine::GameObject* dot : trail[static_cast<std::size_t>(k)])
        {
            if (dot->IsActiveSelf())
                continue;
            hasHidden = true;
            dot->SetActive(true);
            hasRevealed = true;
            if (isMarching)
            {
                hasMarched = true;
                ScreenKit::PlayUiSound("FootstepGrass"); // the marching sound, a step a dot
                break;
            }
        }
        if (!hasHidden)
            levelDisplayedTo = std::max(levelDisplayedTo, k);
        else if (isMarching)
            break;
    }
    if (hasRevealed)
        lastDotTime = engine::Time::GameTime();
}

void MapTrail::PlaceFlag(engine::Vec2 at)
{
    if (playButton)
        SetPlace(*playButton, at);
    const int level = FlagLevel();
    // Level 0 is the camp, where there is nothing to play: the button is unavailable, yet the note
    // stays hidden. The clamp keeps the number given to IsLevelPlayable in range.
    const bool isPlayable = level >= 1 && CampaignScreens::IsLevelPlayable(std::clamp(level, 1, LAST_LEVEL));
    if (flagPlayButton)
        ScreenKit::SetAvailable(*flagPlayButton, isPlayable);
    if (levelSoon)
        levelSoon->SetActive(!isPlayable && level >= 1);
}

void MapTrail::ShowFlagArrived()
{
    if (flagAnimator)
        flagAnimator->SetTrigger("FlagArrived");
    ScreenKit::PlayUiSound("FlagArrived");
    engine::Log(fmt::format("Map: the flag stands at level {}", FlagLevel()));
}

void MapTrail::ShowLevelMarkers()
{
    if (!mapPoints)
        return;
    // One past the last level makes a finished campaign all gold. At level 5, levels 1 to 4 are
    // gold, 5 is white and the rest grey. The loop starts at 1 because point 0 is the camp.
    const int reached = CampaignData::isCampaignFinished ? LAST_LEVEL + 1 : CampaignData::level;
    for (std::size_t i = 1; i < mapPoints->Children().size(); ++i)
    {
        engine::GameObject* marker = engine::FindWidgetObject(*mapPoints->Children()[i], "Marker");
        auto* picture = marker ? marker->GetComponent<engine::UiImage>() : nullptr;
        if (!picture)
            continue;
        const int level = static_cast<int>(i);
        // Won levels in gold, the next in white, the ones ahead greyed.
        picture->color = level < reached    ? engine::Color::FromRgba8(0xf2, 0xc2, 0x30)
                         : level == reached ? engine::Color::White()
                                            : engine::Color::FromRgba8(0x9a, 0x9a, 0x9a);
    }
}

// Each call leaves 1 - flagRate of the distance: at 0.3, 100 shrinks to 70, then 49, so the flag
// eases in. PlaceFlag runs on every call, so the button's availability follows a newly chosen
// level without waiting for the landing.
void MapTrail::UpdateFlagWhenCampaignFinished(float flagRate)
{
    if (!playButton || campaignPoints.empty())
        return;
    auto* place = playButton->GetComponent<engine::UiRect>();
    if (!place)
        return;
    const engine::Vec2 target = FlagPosition();
    const engine::Vec2 now = place->anchoredPosition;
    const engine::Vec2 next = now + (target - now) * std::clamp(flagRate, 0.f, 1.f);
    PlaceFlag(next);
    // Two thresholds keep the arrival to one per glide. Beyond 2.6 points the flag counts as
    // moving; it lands under 0.26, and the band between changes nothing. From 100 points at 0.3
    // that takes 17 updates.
    const float distance = (target - next).Length();
    if (distance > 0.1f * SPACING)
        isPlayButtonMovingInCampaignFinishedMode = true;
    else if (isPlayButtonMovingInCampaignFinishedMode && distance < 0.01f * SPACING)
    {
        isPlayButtonMovingInCampaignFinishedMode = false;
        ShowFlagArrived();
    }
}

// The flag can stand at a level that is not playable, so the check is repeated here and a refused
// tap answers with a sound.
void MapTrail::PlayButton()
{
    const int level = CampaignData::isCampaignFinished
                          ? std::clamp(CampaignData::finishedCampaignLevelSelected, 1, LAST_LEVEL)
                          : CampaignData::level;
    if (!CampaignScreens::IsLevelPlayable(level))
    {
        ScreenKit::PlayUiSound("Error");
        return;
    }
    CampaignScreens::PlayLevel(level);
}

// ---- CampaignFinishedMap

void CampaignFinishedMap::Start()
{
    if (!buttonPrefab || !mapPoints)
        return;
    buttonPrefab->SetActive(false);
    const engine::GameObject* area = mapPoints->Parent();
    const auto* areaRect = area ? area->GetComponent<engine::UiRect>() : nullptr;
    const engine::Vec2 areaSize = areaRect ? areaRect->DesignSize() : engine::Vec2{940.f, 500.f};
    for (std::size_t i = 0; i < mapPoints->Children().size(); ++i)
    {
        engine::GameObject* copy = engine::GameObject::Instantiate(*buttonPrefab, buttonPrefab->Parent());
        copy->SetName(fmt::format("LevelButton{}", i));
        SetPlace(*copy, PointOf(*mapPoints->Children()[i], areaSize));
        copy->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
        // The index is captured by value, since the button is pressed after the loop has ended.
        // The camp's button, index 0, selects level 1 through SelectLevel's clamp.
        if (auto* button = copy->GetComponent<engine::UiButton>())
            button->onClick.AddListener(
                [i]
                {
                    ScreenKit::PlayClick();
                    SelectLevel(static_cast<int>(i));
                });
        copy->SetActive(true);
        buttons.push_back(copy);
    }
}

// Only stores the choice. MapTrail::Update picks it up through FlagLevel and glides the flag
// there.
void CampaignFinishedMap::SelectLevel(int levelIndex)
{
    CampaignData::finishedCampaignLevelSelected = std::clamp(levelIndex, 1, LAST_LEVEL);
    engine::Log(fmt::format("Map: level {} chosen", CampaignData::finishedCampaignLevelSelected));
}

// ---- TapToPlayAnyLevelOnlyShowOnce

void TapToPlayAnyLevelOnlyShowOnce::OnEnable()
{
    if (engine::PreferenceStore::instance && engine::Prefs().GetInt(SEEN_KEY, 0) == 1)
        Object().SetActive(false);
}

void TapToPlayAnyLevelOnlyShowOnce::Close()
{
    if (engine::PreferenceStore::instance)
    {
        engine::Prefs().SetInt(SEEN_KEY, 1);
        engine::Prefs().Flush();
    }
    Object().SetActive(false);
}

// ---- MapMenuUI

void MapMenuUI::Start()
{
    if (engine::PreferenceStore::instance)
        ShopData::Load();
    const engine::GameObject& root = Object();
    gemsText = engine::FindWidget<engine::UiText>(root, "GemsText");
    upgradePointsText = engine::FindWidget<engine::UiText>(root, "UpgradePointsText");
    gemsToSpendNotification = engine::FindWidgetObject(root, "GemsToSpendNotification");
    upgradePointsToSpendNotification = engine::FindWidgetObject(root, "UpgradePointsToSpendNotification");
    ScreenKit::BindButton(root, "BackButton", [this] { Back(); });
    ScreenKit::BindButton(root, "ArmoryButton", [this] { LoadArmory(); });
    if (engine::UiButton* shop = ScreenKit::BindButton(root, "ShopButton", [this] { LoadShop(); }))
        ScreenKit::SetAvailable(*shop, ScreenKit::IsSceneAvailable("Shop"));
    FixedUpdate();
}

void MapMenuUI::FixedUpdate()
{
    // Read anew each step, so balances changed elsewhere show without any signal. No store counts
    // as 0 gems and hides the gem notice.
    const int gems = engine::PreferenceStore::instance ? ShopData::GetGems() : 0;
    if (gemsText)
        gemsText->SetNumber(gems);
    if (upgradePointsText)
        upgradePointsText->SetNumber(CampaignData::upgradePoints);
    if (gemsToSpendNotification)
        gemsToSpendNotification->SetActive(gems >= GEMS_NOTICE_FROM);
    if (upgradePointsToSpendNotification)
        upgradePointsToSpendNotification->SetActive(CampaignData::upgradePoints > 0);
}

void MapMenuUI::Update()
{
    const engine::Input* input = engine::Input::current;
    if (!input || !input->GetKeyDown(engine::Key::ESCAPE) || LoadingScreen::IsLoading())
        return;
    // The notice takes the key first, so one press closes it and a second leaves the map.
    if (tapToPlayAnyLevel && tapToPlayAnyLevel->IsActiveInHierarchy())
    {
        if (auto* notice = tapToPlayAnyLevel->GetComponent<TapToPlayAnyLevelOnlyShowOnce>())
            notice->Close();
        return;
    }
    Back();
}

void MapMenuUI::LoadArmory()
{
    ArmoryMenuUI::justCameFromMap = true;
    LoadingScreen::LoadLevel("Armory");
}

void MapMenuUI::LoadShop()
{
    LoadingScreen::LoadLevel("Shop");
}

void MapMenuUI::Back()
{
    LoadingScreen::LoadLevel("MainMenu");
}

// ---- the scene

namespace
{
void BuildMap()
{
    engine::GameObject* layout = ScreenKit::InstantiateLayout("Layouts/Map");
    if (!layout)
        return;
    if (engine::PreferenceStore::instance)
        CampaignData::Load(); // the slot as stored: the map shows what the record holds
    // The widgets are assigned after AddComponent, so this relies on Start running later. The slot
    // is loaded earlier still, because MapTrail::Start and the finished branch below read it.
    auto* frame = layout->AddComponent<MapMenuUI>();
    auto* trail = layout->AddComponent<MapTrail>();
    trail->firstDot = engine::FindWidgetObject(*layout, "FirstDot");
    trail->playButton = engine::FindWidgetObject(*layout, "PlayFlag");
    trail->mapPoints = engine::FindWidgetObject(*layout, "MapPoints");
    trail->levelSoon = engine::FindWidgetObject(*layout, "LevelSoon");
    if (trail->playButton)
    {
        trail->flagAnimator = trail->playButton->GetComponent<engine::UiAnimator>();
        trail->flagPlayButton =
            ScreenKit::BindButton(*trail->playButton, "PlayButton", [trail] { trail->PlayButton(); });
    }
    engine::GameObject* notice = engine::FindWidgetObject(*layout, "TapToPlayAnyLevel");
    if (CampaignData::isCampaignFinished)
    {
        auto* levels = layout->AddComponent<CampaignFinishedMap>();
        levels->buttonPrefab = engine::FindWidgetObject(*layout, "LevelButtonPrefab");
        levels->mapPoints = trail->mapPoints;
        if (notice)
        {
            auto* once = notice->AddComponent<TapToPlayAnyLevelOnlyShowOnce>();
            ScreenKit::BindButton(*notice, "CloseButton", [once] { once->Close(); });
            frame->tapToPlayAnyLevel = notice;
            notice->SetActive(true);
        }
    }
    else if (notice)
        notice->SetActive(false);
}
} // namespace

void RegisterMapScene()
{
    // Hooked up at registration, not in BuildMap, so a slot change resets the trail whether or not
    // a map is open.
    CampaignData::saveSlotChangedListener = &MapTrail::Reset;
    engine::SceneManager::Register("Map", &BuildMap);
}
