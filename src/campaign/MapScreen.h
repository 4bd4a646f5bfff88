#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

#include <vector>

namespace engine
{
class UiAnimator;
class UiButton;
class UiText;
} // namespace engine

/// The campaign map's trail: the dots of the army's march from the camp to each level reached, and the
/// play flag at the level to play next. After a win only the new stretch marches, one dot every `rate`
/// seconds, and the flag lands at its end; everything else shows at once. In a finished campaign the
/// whole trail shows and the flag glides to the level chosen on the map.
///
/// Map points and dots are widgets of the map's layout, placed in the map's design points.
class MapTrail final : public engine::BehaviourOf<MapTrail>
{
public:
    /// Design points between two dots, and the most a dot strays from its line.
    static constexpr float SPACING = 26.f;
    static constexpr float RANDOMNESS = 2.f;

    // class-level state
    /// The last stretch shown in full in this run (-1: none, the next map marches from the start).
    static inline int levelDisplayedTo = -1;
    static inline MapTrail* instance = nullptr;
    /// The next map shows the trail from the start (the save slot changed).
    static void Reset();

    /// Collects the map points, lays the dots (hidden), hides the flag, starts the march (or the
    /// finished campaign's flag).
    void Start() override;
    /// Moves the flag, reveals dots.
    void Update() override;
    void OnDestroy() override;

    /// Lays the whole trail of dots, hidden.
    void CreateTrail();
    /// Lays the dots from point `index` to point `index + 1`, hidden.
    void CreateSubTrail(int index);
    /// Finished campaign: the flag moves `rate` (0..1) of the way to the chosen level's point; it lands
    /// with its animation and sound when it gets there.
    void UpdateFlagWhenCampaignFinished(float rate);
    /// The flag's button: plays the level of the flag.
    void PlayButton();
    /// Whether every dot up to the level to play is shown.
    bool IsTrailComplete() const;
    /// The level the flag stands at (or glides to).
    int FlagLevel() const;

    engine::GameObject* firstDot = nullptr;   ///< the dot template (hidden)
    engine::GameObject* playButton = nullptr; ///< the flag with its play button
    engine::GameObject* mapPoints = nullptr;  ///< one child per point: the camp, then levels 1 to 12
    engine::GameObject* levelSoon = nullptr;  ///< the note shown when the flag's level is not in this build
    engine::UiButton* flagPlayButton = nullptr;
    engine::UiAnimator* flagAnimator = nullptr;
    float rate = 0.35f;                                  ///< seconds between two dots of a march
    bool shouldSkip = false;                             ///< show the whole trail at once (development keys)
    std::vector<engine::Vec2> campaignPoints;            ///< the points' places, design points
    std::vector<std::vector<engine::GameObject*>> trail; ///< sub-trail k: point k to point k + 1
    bool hasMarched = false;                             ///< a march is under way or just ended
    bool isPlayButtonMovingInCampaignFinishedMode = false; ///< the finished campaign's flag is gliding

private:
    void RevealDots();
    void PlaceFlag(engine::Vec2 at);
    void ShowFlagArrived();
    void ShowLevelMarkers();
    engine::Vec2 FlagPosition() const;
    double lastDotTime = 0.0;
};

/// The finished campaign's level choice: a button on every point of the map; tapping one moves the
/// flag there and the play button then starts that level.
class CampaignFinishedMap final : public engine::BehaviourOf<CampaignFinishedMap>
{
public:
    /// Places one copy of `buttonPrefab` on each map point (hidden template), each calling `SelectLevel`.
    void Start() override;
    /// `finishedCampaignLevelSelected` = clamp(`levelIndex`, 1, 12), in memory.
    static void SelectLevel(int levelIndex);

    engine::GameObject* buttonPrefab = nullptr; ///< the level button template
    engine::GameObject* mapPoints = nullptr;
    std::vector<engine::GameObject*> buttons; ///< the copies, one per point
};

/// The one-time notice of a finished campaign: any level can now be played by tapping it on the map.
/// It hides at once once closed once ("HasSeenTheTapToPlayAnyLevelNotifications").
class TapToPlayAnyLevelOnlyShowOnce final : public engine::BehaviourOf<TapToPlayAnyLevelOnlyShowOnce>
{
public:
    static constexpr std::string_view SEEN_KEY = "HasSeenTheTapToPlayAnyLevelNotifications";
    void OnEnable() override;
    /// Remembers that the notice was seen and hides it.
    void Close();
};

/// The campaign map's frame: gems and upgrade points with their notices, the Armory, the Shop and Back.
class MapMenuUI final : public engine::BehaviourOf<MapMenuUI>
{
public:
    /// The notice under the gem balance shows from this many gems.
    static constexpr int GEMS_NOTICE_FROM = 20;

    /// Reads the shop's record and binds the buttons.
    void Start() override;
    /// Each physics step: the balances and their notices.
    void FixedUpdate() override;
    /// The back key: the notice, else back to the main menu.
    void Update() override;

    void LoadArmory();
    void LoadShop();
    void Back();

    engine::UiText* gemsText = nullptr;
    engine::UiText* upgradePointsText = nullptr;
    engine::GameObject* gemsToSpendNotification = nullptr;
    engine::GameObject* upgradePointsToSpendNotification = nullptr;
    engine::GameObject* tapToPlayAnyLevel = nullptr; ///< the finished campaign's notice; may be null
};
