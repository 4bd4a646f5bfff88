#pragma once

#include "battle/Level.h"

#include <string>
#include <string_view>

namespace engine
{
class GameObject;
}
class Unit;

/// A full-screen black veil over the battle that fades in to black or out to nothing, tagged "Fade".
/// The giant king's finale ends behind it; the win screen (or the end of the campaign, which has its
/// own) fades it away again. Made by code (`Create`); it takes no taps.
class FadeOutIn final : public engine::BehaviourOf<FadeOutIn>
{
public:
    /// Seconds of real time a fade takes.
    static constexpr float FADE_SECONDS = 1.5f;

    /// A new veil, fully clear, on its own canvas over everything made so far. The scene owns it.
    static FadeOutIn* Create();

    /// Each frame (real time): the veil's opacity toward black while fading in, toward clear while
    /// fading out; once clear after fading out it hides itself.
    void Update() override;

    bool isFadingIn = false;  // toward black
    bool isFadingOut = false; // toward clear
    float alpha = 0.f;        // the veil's opacity now, 0 to 1
    engine::Behaviour* panel = nullptr; // the black panel (a UiPanel)
};

/// The campaign's last battle ("levelKind": "GiantBossLevel"): the enemy statue is the giant king's,
/// and he sleeps inside it. When it is nearly destroyed (below 5 % of its health) it cracks and bursts,
/// the king wakes in the rubble and throws back whoever stands close on its near side, then climbs
/// out as the boss giant (GIANT_BOSS) and fights. When he falls, a finale plays: a lone Zovuvazi runs
/// at the stunned king, is caught and lifted to his face, and the scene goes on in slow motion only as
/// the player taps, until the spear's thrust; then the screen fades and the battle is won. The
/// ordinary statue win does not apply; losing the player's statue loses the level at any point.
///
/// The statue template ("Statues/GiantKing") carries the pieces the level switches on by name:
/// "Body" (the whole statue), "BreakApart" (the same in pieces, and its cracks "Crack1"...),
/// "Burst" (dust and stones) and "DormantGiant" (the king's figure). A level file may set
/// "giantBossMusic" (a music name, "GiantBossTheme" when absent): the music from the burst on.
///
/// With nobody at the controls (no HUD: the simulator) the finale's taps come by themselves, one as
/// soon as the tap rule takes one.
class GiantBossLevel final : public Level
{
public:
    /// A step of the finale: one of the operations below.
    using State = void (GiantBossLevel::*)();

    /// The enemy statue bursts below this share of its health.
    static constexpr float BURST_HEALTH_FRACTION = 0.05f;
    /// Units of the player's this close to the bursting statue, on its near side, are thrown back.
    static constexpr float SHOCK_RADIUS = 5.f;
    static constexpr float SHOCK_DAMAGE = 20.f;
    /// A tap lets the finale run this long (game seconds) before it slows again.
    static constexpr float TAP_SECONDS = 0.4f;
    /// The slowest the finale goes without taps: frozen to the eye, yet the clock never stops outright.
    static constexpr float SLOWEST_TIME_SCALE = 0.001f;

    GiantBossLevel() = default;
    GiantBossLevel(const GiantBossLevel& other) : Level(other), giantBossMusic(other.giantBossMusic) {}
    std::unique_ptr<engine::Behaviour> Clone() const override { return std::make_unique<GiantBossLevel>(*this); }

    void ReadKindFields(engine::JsonReader& reader) override;
    /// The base frame; once the statue has burst the enemy's gold is held at 0.
    void Update() override;
    /// The timed groups come only until the statue bursts.
    void UpdateSpawnGroups() override;
    /// Giants never cheer; the rest cheer when their team has won.
    bool ShouldUnitCheer(const Unit& unit) const override;
    /// The player's units stand still between the burst and the king's coming, and through the
    /// finale; otherwise the winners do.
    bool ShouldUnitStandStill(const Unit& unit) const override;
    /// The three phases: the statue, the boss, the finale (see the class comment).
    void UpdateWinCondition() override;
    /// The time scale back to normal when the battle is left in the middle of the finale.
    void OnDestroy() override;
    /// After a lost battle, the base camera on the fallen statue; after the finale's win, nothing: the
    /// camera stays on the Zovuvazi behind the veil.
    void EndOfGameCheeringAndStatueFall() override;

    // the burst and the king's coming (scheduled from it)
    void ExplosionParticleEffect();
    void SwitchGiantWithAnimatedUnit();
    void backgroundParticleChange();
    void HitUnits();
    void SpawnGiant();
    void EnableGiantRenderer();
    void StartAudioEndSequence();
    /// Strikes every unit of the player's within `SHOCK_RADIUS` of the statue and on its near side.
    void FindTargetsToHit(float damage);
    /// The shock on one unit: the damage, a push away from the statue and a 2 s stun with a fall.
    void HitTarget(Unit& targetHit, float damage);

    // the finale's steps, in order
    void EndSequenceBegin();
    void MoveCameraToFocusOnGiant();
    void SpawnZovuvazi();
    void RunZovuvaziTowardsGiant();
    void StopAndStartTheGrab();
    void WaitForAnimationToPlayOut();
    void FadeOut();
    void Finish();

    // authored
    std::string giantBossMusic = "GiantBossTheme";

    // live state
    bool hasSpawnedSuperGiant = false; // the statue has burst
    bool isGiantAlive = false;         // the boss has been made
    Unit* giant = nullptr;             // the boss (its body stays on the field when it falls)
    Unit* zovuvazi = nullptr;          // the finale's Zovuvazi
    bool hasStartedWinSequence = false;
    float timeOfStateChange = 0.f;     // game time
    bool isCameraLookingAtZovuvazi = false;
    State state = nullptr;             // the finale's step; null before the finale
    int endSequenceAudio = 0;          // which line of the finale's story has played, 0 to 6
    float lastScreenTapTime = -1e9f;   // game time of the last counted tap
    bool screenTapped = false;         // a press was counted and the screen not released since
    float totalTaps = 0.f;
    bool hasScheduledAudio = false;    // StartAudioEndSequence is on its way
    FadeOutIn* fade = nullptr;         // the finale's veil; the scene owns it

private:
    engine::GameObject* StatuePart(std::string_view name) const;
    void Burst();
    void KillEnemyArmy();
    void MoveCameraToward(float x);
    void PlaySound(std::string_view sound, float volume) const;
    void ShowLine(std::string_view key);
    bool IsScreenPressed() const;
    void GoTo(State next);
};
