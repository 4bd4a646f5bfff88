#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

#include <string_view>

namespace engine
{
class UiAnimator;
class UiImage;
class UiText;
} // namespace engine

class AwardStarsPopupUI;

/// A star of a won battle flying into the stars bar: from where it was shown to the bar's star, eased,
/// on real time; half a second later it has landed.
class StarEffect final : public engine::BehaviourOf<StarEffect>
{
public:
    static constexpr float FLIGHT_SECONDS = 0.5f;

    void Update() override;

    AwardStarsPopupUI* awardStarsPopup = nullptr; ///< the bar it flies to; not owned
    double timeStarted = 0.;                       ///< real time it set off
    engine::Vec2 originalPosition{};               ///< where it set off, design points
    engine::Vec2 targetPosition{};                 ///< the bar's star, design points
};

/// The stars of a won battle arriving in the stars bar (at the bottom of the win screen): the bar
/// starts at the stars held before, one star flies in about every half second, each moving the bar and
/// the count ("13/20") on; the twentieth fills a chest and announces it. Runs on real time while the
/// battle stands still after the win. It goes with the next screen.
class AwardStarsPopupUI final : public engine::BehaviourOf<AwardStarsPopupUI>
{
public:
    static constexpr std::string_view LAYOUT = "Layouts/AwardStars";
    /// Seconds one step of the bar takes.
    static constexpr float ANIMATION_LENGTH = 0.3f;

    /// The pop-up on show, or null. Not owned.
    static inline AwardStarsPopupUI* instance = nullptr;

    /// Shows `amount` stars flying in over `starsBefore`: the i-th (from 0) sets off 1.5 + 0.54 i + 0.2 r
    /// seconds of real time from now (r uniform in [0, 1]). A pop-up already on show makes way for the
    /// new one. What `LootBoxData::AwardStars` calls.
    static void Init(int starsBefore, int amount);
    /// Sends one star off toward the bar.
    void LaunchStar();
    /// A star has landed: the bar moves on by one, and the twentieth announces a chest.
    void StarArrived();
    /// Takes the pop-up away.
    void Remove();
    /// Moves the bar from `from` stars by `amount`, over `ANIMATION_LENGTH`.
    void StartBarAnimation(int from, int amount);

    /// The stars the bar counts now.
    int CurrentStars() const { return currentStars; }
    /// The bar's fill now (0 to 1).
    float ShownFill() const;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    engine::GameObject* starPrefab = nullptr;       // the star template (hidden)
    engine::GameObject* starLandingPoint = nullptr; // the bar's star
    engine::UiImage* progressBar = nullptr;
    engine::UiText* progressText = nullptr;
    engine::UiAnimator* starAwardedAnimator = nullptr;
    int starsBefore = 0;     // where the bar's running step starts
    int amount = 0;          // how far it goes
    double animationStartTime = -1000.;
    int currentStars = 0;
    int totalAmount = 0;
    int shownText = -1;      // the count on the text
};
