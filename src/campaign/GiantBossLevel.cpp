/*
 * Runs a boss battle in which the enemy statue breaks open instead of falling, a giant king climbs
 * out, and his defeat leads into a played finale. `UpdateWinCondition` drives it through flags:
 * `hasSpawnedSuperGiant` (the statue has burst), `isGiantAlive` (the king is on the field) and
 * `hasStartedWinSequence` (the finale runs). From the burst to the king's arrival, scheduled calls
 * follow each other on fixed delays; in the finale, the member function in `state` runs on each
 * update and `GoTo` moves to the next. `StatueBurst` and `FadeOutIn` animate the break-up and the
 * black veil on their own.
 */
#include "campaign/GiantBossLevel.h"

#include "battle/GameUI.h"
#include "battle/HealthBar.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "campaign/LessonHud.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/data/JsonReader.h"
#include "platform/draw/Camera.h"
#include "platform/draw/ParticleEmitter.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Null until both teams exist, so a caller that gets a driver may use either team without asking.
// The statues still need their own check.
GameUI* Driver()
{
    GameUI* driver = GameUI::instance;
    return driver && driver->friendlyTeam && driver->enemyTeam ? driver : nullptr;
}

// Game time follows the time scale, so the finale's waits stretch when the scene is slowed.
float Now()
{
    return static_cast<float>(engine::Time::GameTime());
}

// The shock's push: (2 + 2.5 r) times this, away from the statue: the shove of a giant's club (twice
// the Giant's authored push power), so those it catches are thrown back as a giant's blow throws them.
constexpr float SHOCK_PUSH = 3000.f;
constexpr float SHOCK_STUN_SECONDS = 2.f;
// The king climbs out where his figure woke, this much in front of the statue's middle.
constexpr float BOSS_OFFSET_X = 0.2f;
// The finale's Zovuvazi stops this far short of the king, and runs this fast.
constexpr float GRAB_DISTANCE = 2.9f;
constexpr float ZOVUVAZI_RUN_SPEED = 2.5f;

/// The statue's break-up: the stone trembles harder and its cracks open one by one while it holds,
/// then the pieces fly apart, spinning, fall and are gone. Put on the statue's "BreakApart" object
/// when the statue breaks.
class StatueBurst final : public engine::BehaviourOf<StatueBurst>
{
public:
    // Tied to the delays in `GiantBossLevel::Burst`: the cloud comes at 5.3 s, as the pieces take
    // off, and "BreakApart" is hidden at 6.3 s, just after they have shrunk to nothing at 5.3 +
    // 0.95 = 6.25 s.
    static constexpr float BURST_SECONDS = 5.3f; // the pieces fly at this time
    static constexpr float FLIGHT_SECONDS = 0.95f;

    // Must be called before the first `Update`, which works from the start time and places taken
    // here. Children whose names begin with "Crack" only open; all the others are pieces that will
    // fly, starting from where they now stand.
    void Begin()
    {
        startTime = Now();
        pieces.clear();
        cracks.clear();
        for (engine::GameObject* child : Object().Children())
        {
            if (child->Name().rfind("Crack", 0) == 0)
                cracks.push_back(child);
            else
                pieces.push_back({child, child->GetTransform().LocalPosition(), {}, 0.f});
        }
        basePosition = Object().GetTransform().LocalPosition();
        hasBurst = false;
    }

    void Update() override
    {
        const float t = Now() - startTime;
        engine::Transform& transform = Object().GetTransform();
        if (t < BURST_SECONDS)
        {
            // Trembling that grows toward the burst; the cracks open at a third, half and four fifths.
            const float strength = 0.015f + 0.07f * t / BURST_SECONDS;
            // The offset is always taken from `basePosition`, not from the last frame's place, so
            // the statue shakes on the spot and does not wander. Its strength grows from 0.015 to
            // 0.085 units, half of that up and down.
            engine::Random& random = engine::Random::Game();
            transform.SetLocalPosition({basePosition.x + random.Range(-strength, strength),
                                        basePosition.y + random.Range(-strength, strength) * 0.5f, basePosition.z});
            for (std::size_t i = 0; i < cracks.size(); ++i)
            {
                // Spreads the cracks evenly from 30% to 80% of the wait. Three of them open at
                // 1.59, 2.92 and 4.24 s. The `max` avoids a division by zero when there is a
                // single crack.
                const float opensAt = BURST_SECONDS * (0.3f + 0.5f * static_cast<float>(i) /
                                                                  static_cast<float>(std::max<std::size_t>(cracks.size() - 1, 1)));
                if (t > opensAt && !cracks[i]->IsActiveSelf())
                    cracks[i]->SetActive(true);
            }
            return;
        }
        // Runs once, on the first frame past the burst: the statue is put back from its last
        // tremble and each piece gets its random speed and spin.
        if (!hasBurst)
        {
            hasBurst = true;
            transform.SetLocalPosition(basePosition);
            for (engine::GameObject* crack : cracks)
                crack->SetActive(false);
            engine::Random& random = engine::Random::Game();
            for (Piece& piece : pieces)
            {
                // Outward from the statue's middle, and up.
                const float side = piece.home.x >= 0.f ? 1.f : -1.f;
                piece.velocity = {side * random.Range(2.f, 6.f), random.Range(4.f, 9.f)};
                piece.spin = random.Range(-400.f, 400.f);
            }
        }
        // Place, turn and size follow from the time since the burst alone, not from the last
        // frame, so the flight looks the same at any frame rate. A piece thrown up at 6 is 6 * 0.5
        // - 6 * 0.25 = 1.5 units above its home after half a second, at about 47% of its size.
        const float flight = t - BURST_SECONDS;
        const float left = std::max(0.f, 1.f - flight / FLIGHT_SECONDS);
        for (Piece& piece : pieces)
        {
            const engine::Vec3 p{piece.home.x + piece.velocity.x * flight,
                                 piece.home.y + piece.velocity.y * flight - 6.f * flight * flight, piece.home.z};
            piece.object->GetTransform().SetLocalPosition(p);
            piece.object->GetTransform().SetLocalRotationDegrees(piece.spin * flight);
            piece.object->GetTransform().SetLocalScale({left, left, 1.f});
            if (left <= 0.f && piece.object->IsActiveSelf())
                piece.object->SetActive(false);
        }
    }

private:
    struct Piece
    {
        engine::GameObject* object = nullptr;
        engine::Vec3 home{};     // its place in the statue
        engine::Vec2 velocity{}; // world units per second, in the statue's space
        float spin = 0.f;        // degrees per second
    };
    std::vector<Piece> pieces;
    std::vector<engine::GameObject*> cracks;
    engine::Vec3 basePosition{};
    float startTime = 0.f;
    bool hasBurst = false;
};

// Accepts null, so the result of `StatuePart` can be passed straight in.
void SetVisible(engine::GameObject* object, bool isVisible)
{
    if (object && object->IsActiveSelf() != isVisible)
        object->SetActive(isVisible);
}
} // namespace

// ---- FadeOutIn

FadeOutIn* FadeOutIn::Create()
{
    // The veil starts fully transparent and takes no taps, so creating it changes nothing on
    // screen until `isFadingIn` is set.
    engine::GameObject* root = engine::GameObject::Create("FadeOutIn");
    root->SetTag("Fade");
    root->AddComponent<engine::UiCanvas>();
    engine::GameObject* veil = engine::GameObject::Create("Veil");
    veil->SetParent(root);
    auto* black = veil->AddComponent<engine::UiPanel>();
    black->color = engine::Color::Black();
    black->tint = {1.f, 1.f, 1.f, 0.f};
    black->isRaycastTarget = false;
    black->isControl = false;
    black->orderInLayer = 10;
    FadeOutIn* fade = root->AddComponent<FadeOutIn>();
    fade->panel = black;
    return fade;
}

// "In" means toward black, "out" means clear again. Real frame time keeps the speed independent of
// the time scale. If both flags are set, fading in wins, so it has to be cleared before a fade out
// can begin.
void FadeOutIn::Update()
{
    const float step = static_cast<float>(engine::Time::RealFrameTime()) / FADE_SECONDS;
    if (isFadingIn)
        alpha = std::min(1.f, alpha + step);
    else if (isFadingOut)
        alpha = std::max(0.f, alpha - step);
    if (auto* black = dynamic_cast<engine::UiPanel*>(panel))
        black->tint = {1.f, 1.f, 1.f, alpha};
    // Switches the whole object off once it is clear, which ends its updates too.
    if (isFadingOut && alpha <= 0.f)
        Object().SetActive(false);
}

// ---- GiantBossLevel

void GiantBossLevel::ReadKindFields(engine::JsonReader& reader)
{
    // The default applies only when the level file lacks the field; a name that is present is kept
    // as it was read.
    giantBossMusic = ReadMusicName(reader, "giantBossMusic");
    if (!reader.Has("giantBossMusic"))
        giantBossMusic = "GiantBossTheme";
}

// The finale slows the global clock. Leaving in the middle of it must not hand that slow motion to
// the next scene. A scale of exactly 0 is left alone.
void GiantBossLevel::OnDestroy()
{
    if (hasStartedWinSequence && engine::Time::TimeScale() > 0.f && engine::Time::TimeScale() < 1.f)
        engine::Time::SetTimeScale(1.f);
    Level::OnDestroy();
}

// In the finale the usual end is held back, because the statue it would bring down has already
// burst.
void GiantBossLevel::EndOfGameCheeringAndStatueFall()
{
    if (!hasStartedWinSequence)
        Level::EndOfGameCheeringAndStatueFall();
}

engine::GameObject* GiantBossLevel::StatuePart(std::string_view name) const
{
    const GameUI* driver = GameUI::instance;
    return driver && driver->enemyStatue ? driver->enemyStatue->Object().FindChild(name) : nullptr;
}

// The sound comes from the enemy statue, else from the main camera, else from the origin.
void GiantBossLevel::PlaySound(std::string_view sound, float volume) const
{
    const GameUI* driver = GameUI::instance;
    const engine::Vec3 at = driver && driver->enemyStatue ? driver->enemyStatue->Position()
                            : engine::Camera::main       ? engine::Camera::main->Position()
                                                         : engine::Vec3{};
    GetBattleServices().PlaySound(sound, at, volume, 0, BattleServices::MIXER_GROUP::DEFAULT, false);
}

void GiantBossLevel::ShowLine(std::string_view key)
{
    ShowTutorialMessage(key);
}

// The gold is emptied after the base update on each frame, so whatever the enemy gains after the
// burst does not pile up for new units.
void GiantBossLevel::Update()
{
    Level::Update();
    GameUI* driver = Driver();
    if (driver && hasSpawnedSuperGiant)
        driver->enemyTeam->gold = 0;
    if (driver && driver->winningTeam && state == &GiantBossLevel::Finish)
        LessonHud::SelectUnit(nullptr);
}

// After the burst the king fights without the level's waves.
void GiantBossLevel::UpdateSpawnGroups()
{
    if (!hasSpawnedSuperGiant)
        Level::UpdateSpawnGroups();
}

bool GiantBossLevel::ShouldUnitCheer(const Unit& unit) const
{
    return Level::ShouldUnitCheer(unit);
}

// The player's army stands still twice: from the burst until the king is on the field, and again
// through the finale. In between it fights as usual. Apart from that, the winning side stands
// still.
bool GiantBossLevel::ShouldUnitStandStill(const Unit& unit) const
{
    const GameUI* driver = GameUI::instance;
    if (!driver)
        return false;
    const bool isPlayers = unit.team && unit.team == driver->friendlyTeam.get();
    if (isPlayers && (hasStartedWinSequence || (hasSpawnedSuperGiant && !isGiantAlive)))
        return true;
    return driver->winningTeam && unit.team == driver->winningTeam;
}

void GiantBossLevel::MoveCameraToward(float x)
{
    const GameUI* driver = Driver();
    if (!driver)
        return;
    const float halfWidth = GameUI::ScreenWidth() / 2.f;
    // Keeps the view inside the field. On a field from 0 to 40 with a screen 18 wide, the middle
    // of the view stays between 9 and 31, so x = 38 becomes 31.
    const float target = std::min(std::max(driver->FieldLeftX() + halfWidth, x), driver->FieldRightX() - halfWidth);
    FixCameraToPosition(target);
    LessonHud::HoldCameraFollow();
}

// Picks the phase from the flags, in order: before the burst, waiting for the king, fighting him,
// the finale. The player's own statue is checked ahead of them all, so losing it loses the battle
// even after the burst.
void GiantBossLevel::UpdateWinCondition()
{
    GameUI* driver = Driver();
    if (!driver)
        return;
    if (driver->friendlyStatue && driver->friendlyStatue->IsDead())
    {
        driver->Lose();
        return;
    }
    Statue* statue = driver->enemyStatue;
    if (!hasSpawnedSuperGiant)
    {
        // The statue bursts while it still has health left. `Burst` sets `hasSpawnedSuperGiant`,
        // so this branch is not entered again.
        if (statue && statue->health < BURST_HEALTH_FRACTION * statue->maxHealth)
            Burst();
        return;
    }
    if (!hasStartedWinSequence)
    {
        if (!isGiantAlive)
        {
            // Repeated on each update of the wait, since the player could pick a unit again in
            // between. The view rests 4.5 units to the left of the statue, on the side where the
            // shock strikes.
            LessonHud::SelectUnit(nullptr);
            if (statue)
                MoveCameraToward(statue->Position().x - 4.5f);
            return;
        }
        // The king counts as beaten when his pointer is gone, when he is dead, or when his object
        // has been switched off.
        if (!giant || giant->IsDead() || !giant->Object().IsActiveInHierarchy())
            EndSequenceBegin();
        return;
    }
    // Runs the current step of the finale. A step that calls `GoTo` only names its successor,
    // which runs on the next update.
    if (state)
        (this->*state)();
    // The view follows the king until the grab begins. From then on `WaitForAnimationToPlayOut`
    // moves the camera, and following him here would pull against it.
    if (!isCameraLookingAtZovuvazi && giant)
        MoveCameraToward(giant->Position().x);
    if (!isCameraLookingAtZovuvazi)
        LessonHud::SelectUnit(nullptr);
}

// ---- the burst

void GiantBossLevel::Burst()
{
    // Neither pointer is checked here: `UpdateWinCondition`, which calls this, has already made
    // sure of the driver and the statue.
    GameUI& driver = *Driver();
    Statue& statue = *driver.enemyStatue;
    engine::Log("The giant king's statue breaks");
    if (engine::GameObject* pieces = StatuePart("BreakApart"))
    {
        pieces->SetActive(true);
        auto* burst = pieces->GetComponent<StatueBurst>();
        if (!burst)
            burst = pieces->AddComponent<StatueBurst>();
        burst->Begin(); // "BreakApart": the trembling, the cracks, the pieces flying at 5.3 s
    }
    PlaySound("GiantStatueBreak", 0.7f);
    SetVisible(StatuePart("Body"), false);
    if (HealthBar* bar = statue.GetHealthBar())
        bar->Object().SetActive(false);
    // The rubble is no target any more: nobody strikes it or shoots at it.
    std::erase(driver.enemyTeam->units, static_cast<Unit*>(&statue));
    if (auto* box = statue.Object().GetComponent<engine::BoxCollider2D>())
        box->SetEnabled(false);
    // From here on the spawn groups stop and the win check waits for the king.
    hasSpawnedSuperGiant = true;
    KillEnemyArmy();
    // Counted from the burst, the chain runs: cloud at 5.3 s, waking figure at 6.3 s, shock at 8.5
    // s, second cloud at 12.8 s, the king himself at 14.8 s, and the figure hidden at 14.9 s.
    // Moving one delay in `SwitchGiantWithAnimatedUnit` shifts its step against the waking
    // animation.
    engine::Scheduler::Invoke(&Object(), 5.3f, [this] { ExplosionParticleEffect(); });
    engine::Scheduler::Invoke(&Object(), 6.3f, [this] { SwitchGiantWithAnimatedUnit(); });
}

void GiantBossLevel::KillEnemyArmy()
{
    GameUI* driver = Driver();
    if (!driver)
        return;
    Team& enemy = *driver->enemyTeam;
    // Works on a copy, because a unit that dies may leave the team's list during the loop. The
    // statue and the king are spared.
    const std::vector<Unit*> units = enemy.units;
    for (Unit* unit : units)
        if (unit->type != UnitType::STATUE && unit != giant && !unit->IsDead())
            unit->Kill(false, 1, false);
    // Cancels from the back until the queue is empty, so each call has to take an entry out for
    // the loop to end. The gold is cleared last, so that anything a cancelled unit pays back is
    // gone as well.
    while (!enemy.buildQueue.empty())
        enemy.DeQueueUnit(enemy.buildQueue.back().type);
    enemy.gold = 0;
}

void GiantBossLevel::ExplosionParticleEffect()
{
    SetVisible(StatuePart("Burst"), true);
    PlaySound("GiantStatueBreak2", 1.f);
}

void GiantBossLevel::SwitchGiantWithAnimatedUnit()
{
    SetVisible(StatuePart("BreakApart"), false);
    // The figure inside the statue is only a picture that plays the waking once. The unit that
    // fights takes its place in `SpawnGiant`.
    if (engine::GameObject* figure = StatuePart("DormantGiant"))
    {
        figure->SetActive(true);
        if (auto* animation = figure->GetComponent<engine::SkeletonAnimation>(); animation && animation->HasSkeleton())
            animation->State().SetAnimation(0, "Giant-Awaken", false);
    }
    PlayMusic(giantBossMusic, true);
    engine::Scheduler::Invoke(&Object(), 2.2f, [this] { HitUnits(); });
    engine::Scheduler::Invoke(&Object(), 6.5f, [this] { backgroundParticleChange(); });
    engine::Scheduler::Invoke(&Object(), 8.5f, [this] { SpawnGiant(); });
}

void GiantBossLevel::backgroundParticleChange()
{
    // The sky answers the king's roar: the burst's cloud rises again over the field.
    if (engine::GameObject* burst = StatuePart("Burst"))
        if (auto* emitter = burst->GetComponent<engine::ParticleEmitter>())
            emitter->Play();
    PlaySound("EndExplosion", 6.f);
}

void GiantBossLevel::HitUnits()
{
    FindTargetsToHit(SHOCK_DAMAGE);
}

// Strikes the player's living units to the left of the enemy statue and within `SHOCK_RADIUS`.
// Distances are compared squared, which spares the root: a unit 3 to the left and 4 below gives
// 25, so it is hit when the radius is above 5. The list is copied because damage can kill a unit
// and change it.
void GiantBossLevel::FindTargetsToHit(float damage)
{
    GameUI* driver = Driver();
    if (!driver || !driver->enemyStatue)
        return;
    const engine::Vec3 at = driver->enemyStatue->Position();
    const std::vector<Unit*> units = driver->friendlyTeam->units;
    for (Unit* unit : units)
    {
        if (unit->type == UnitType::STATUE || unit->IsDead())
            continue;
        const engine::Vec3 p = unit->Position();
        const float dx = p.x - at.x, dy = p.y - at.y;
        if (p.x < at.x && dx * dx + dy * dy < SHOCK_RADIUS * SHOCK_RADIUS)
            HitTarget(*unit, damage);
    }
}

void GiantBossLevel::HitTarget(Unit& targetHit, float damage)
{
    targetHit.Damage(damage, -1.f, nullptr, false, true, Unit::DAMAGE_TYPE::NORMAL);
    const GameUI* driver = GameUI::instance;
    // A unit that is already falling gets no push, but it is still stunned.
    if (engine::Rigidbody2D* body = targetHit.Body(); body && !targetHit.IsFalling() && driver && driver->enemyStatue)
    {
        const float away = targetHit.Position().x < driver->enemyStatue->Position().x ? -1.f : 1.f;
        // The random part makes the force anything from 2 * 3000 = 6000 to 4.5 * 3000 = 13500, so
        // the units do not fly back in one line.
        body->AddForce({away * (2.f + 2.5f * engine::Random::Game().Range(0.f, 1.f)) * SHOCK_PUSH, 0.f});
    }
    targetHit.Stun(SHOCK_STUN_SECONDS, true);
}

void GiantBossLevel::SpawnGiant()
{
    GameUI* driver = Driver();
    // A king who is already there is not built a second time.
    if (!driver || giant)
        return;
    Unit* boss = driver->enemyTeam->BuildUnit(UnitType::GIANT_BOSS, false);
    if (!boss)
        return;
    giant = boss;
    const engine::Vec3 statue = driver->enemyStatue ? driver->enemyStatue->Position() : boss->Position();
    // The depth is set to his y, as for the other figures on the field.
    boss->SetPosition({statue.x - BOSS_OFFSET_X, statue.y, statue.y});
    boss->FaceDirection(-1);
    boss->Attack();
    // Set after `Attack`, so that this swing is the one left on track 0 as he climbs out.
    if (engine::AnimationState* animation = boss->GetAnimationState())
        animation->SetAnimation(0, "Giant-Attack2", false);
    // Ends the waiting phase in `UpdateWinCondition`: the player's units may move again, and the
    // king's death now starts the finale.
    isGiantAlive = true;
    engine::Log("The giant king climbs out of his statue");
    // The figure stays a tenth of a second longer than needed, so there is no moment in which
    // neither it nor the king can be seen.
    engine::Scheduler::Invoke(&Object(), 0.1f, [this] { EnableGiantRenderer(); });
}

void GiantBossLevel::EnableGiantRenderer()
{
    SetVisible(StatuePart("DormantGiant"), false);
}

// ---- the finale

void GiantBossLevel::GoTo(State next)
{
    state = next;
    timeOfStateChange = Now();
}

void GiantBossLevel::EndSequenceBegin()
{
    hasStartedWinSequence = true;
    engine::Log("The giant king has fallen: the finale");
    if (giant)
        if (engine::AnimationState* animation = giant->GetAnimationState())
        {
            animation->SetTimeScale(1.f);
            animation->SetAnimation(0, "Giant-Stunned", true);
        }
    KillEnemyArmy();
    GoTo(&GiantBossLevel::MoveCameraToFocusOnGiant);
}

void GiantBossLevel::MoveCameraToFocusOnGiant()
{
    // Two seconds for the view to rest on the king before the hero comes.
    if (Now() - timeOfStateChange > 2.f)
        GoTo(&GiantBossLevel::SpawnZovuvazi);
}

void GiantBossLevel::SpawnZovuvazi()
{
    // `UpdateWinCondition` has checked the driver in the same call that runs this step.
    GameUI& driver = *Driver();
    const engine::Vec3 king = giant ? giant->Position() : driver.enemyStatue->Position();
    Unit* hero = Unit::CreateUnit(UnitType::ZOVUVAZI);
    if (hero)
    {
        // The player's colours and looks, but no part of the army: the scene plays it, not its AI.
        hero->Init(driver.friendlyTeam.get());
        hero->SetEnabled(false);
        if (engine::GameObject* madness = hero->Object().FindChild("MadnessEffect"))
            madness->SetActive(false);
        if (engine::Skeleton* skeleton = hero->GetSkeleton())
        {
            skeleton->SetToSetupPose();
            hero->SetSlotsFromCampaignData(*skeleton);
        }
        // Drawn just in front of the king.
        hero->SetPosition({king.x - GameUI::ScreenWidth(), king.y, king.y - 0.05f});
        hero->FaceDirection(1);
        if (engine::AnimationState* animation = hero->GetAnimationState())
            animation->SetAnimation(0, "Zovuvazi-Run", true);
        zovuvazi = hero;
    }
    if (giant)
    {
        // From here the scene moves the king as well: his own updates stop, he leaves the team's
        // list, and his speed is cleared so that he does not slide on.
        giant->SetEnabled(false);
        std::erase(driver.enemyTeam->units, giant);
        if (engine::Rigidbody2D* body = giant->Body())
            body->SetVelocity({});
    }
    DisableAllInteractions();
    // The scene is the player's to watch, not to command: the build row (and any queued unit's
    // cancel button over the king's hand) and the item bar leave the screen.
    for (UnitType kind : {UnitType::MINER, UnitType::RURIDUZUZE, UnitType::ARCHER, UnitType::ZOVUVAZI,
                          UnitType::ZAVAZEZO, UnitType::GIANT})
        LessonHud::ShowBuildButton(kind, false);
    LessonHud::ShowItemBar(false);
    LessonHud::SelectUnit(nullptr);
    LessonHud::SetSelectionEnabled(false);
    LessonHud::SetCameraMovementEnabled(false);
    GoTo(&GiantBossLevel::RunZovuvaziTowardsGiant);
}

void GiantBossLevel::StartAudioEndSequence()
{
    // `endSequenceAudio` counts the sounds of the finale. Each one plays only when the count
    // stands at the number before it, which keeps them in order and lets none play twice.
    if (endSequenceAudio != 0)
        return;
    endSequenceAudio = 1;
    PlaySound("EndSequence1", 1.f);
    ShowLine("boss_end_1");
}

void GiantBossLevel::RunZovuvaziTowardsGiant()
{
    // This step runs on each update, so the flag makes sure the first line is scheduled once.
    if (!hasScheduledAudio)
    {
        hasScheduledAudio = true;
        engine::Scheduler::Invoke(&Object(), 1.5f, [this] { StartAudioEndSequence(); });
    }
    // Without one of the two there is nobody to run or to reach, and the scene goes straight on to
    // the grab.
    if (!zovuvazi || !giant)
    {
        GoTo(&GiantBossLevel::StopAndStartTheGrab);
        return;
    }
    // On a screen 18 wide the run covers 18 - 2.9 = 15.1 units, about 6 s at 2.5 units per second.
    const float goal = giant->Position().x - GRAB_DISTANCE;
    engine::Vec3 p = zovuvazi->Position();
    // The `min` stops a long frame from carrying him past the goal. Within 0.2 of it he is set
    // exactly on the spot, so that the two grab animations fit together.
    p.x = std::min(goal, p.x + ZOVUVAZI_RUN_SPEED * engine::Time::FrameTime());
    zovuvazi->SetPosition(p);
    zovuvazi->FaceDirection(1);
    giant->FaceDirection(-1);
    if (goal - p.x < 0.2f)
    {
        p.x = goal;
        zovuvazi->SetPosition(p);
        GoTo(&GiantBossLevel::StopAndStartTheGrab);
    }
}

void GiantBossLevel::StopAndStartTheGrab()
{
    if (zovuvazi)
        if (engine::AnimationState* animation = zovuvazi->GetAnimationState())
            animation->SetAnimation(0, "Zovuvazi-Lifted", false);
    if (giant)
        if (engine::AnimationState* animation = giant->GetAnimationState())
            animation->SetAnimation(0, "Giant-Grabbng-Zovuvazi", false);
    if (endSequenceAudio == 1)
    {
        endSequenceAudio = 2;
        PlaySound("GiantBossLaugh", 4.f);
        ShowLine("boss_end_2");
    }
    // Tells `UpdateWinCondition` to let go of the camera.
    isCameraLookingAtZovuvazi = true;
    GoTo(&GiantBossLevel::WaitForAnimationToPlayOut);
}

bool GiantBossLevel::IsScreenPressed() const
{
    if (!LessonHud::HasHud())
        return true; // nobody to tap: the finale taps itself
    const engine::Input* input = engine::Input::current;
    return input && (input->TouchCount() > 0 || input->GetMouseButton(engine::MouseButton::LEFT));
}

void GiantBossLevel::WaitForAnimationToPlayOut()
{
    // The time since the grab decides what happens, with the latest window tested first: nothing
    // up to 2.5 s, taps up to 4.5 s, free running up to 8 s, the camera closing in up to 11 s,
    // then the fade. The king's last sound stands before them because it falls inside a window
    // that returns early.
    const float now = Now();
    const float t = now - timeOfStateChange;
    if (t > 5.f && endSequenceAudio == 5)
    {
        endSequenceAudio = 6;
        PlaySound("GiantBossDeath", 3.f);
    }
    if (t > 11.f)
    {
        fade = FadeOutIn::Create();
        GoTo(&GiantBossLevel::FadeOut);
        return;
    }
    if (t > 8.f)
    {
        if (engine::Camera* camera = engine::Camera::main; camera && zovuvazi)
        {
            // Each call covers half a percent of what is left, so the camera glides and slows as
            // it nears its target: a size of 5 becomes 5 - 4 * 0.005 = 4.98. The view aims one
            // unit above the hero's position.
            camera->SetOrthographicSize(camera->OrthographicSize() + (1.f - camera->OrthographicSize()) * 0.005f);
            engine::Vec3 p = camera->Position();
            const engine::Vec3 target = zovuvazi->Position();
            p.x += (target.x - p.x) * 0.005f;
            p.y += (target.y + 1.f - p.y) * 0.005f;
            camera->SetPosition(p);
        }
        return;
    }
    if (t > 4.5f)
    {
        // The tapping is over, so the clock returns to normal from whatever speed the last tap
        // left.
        engine::Time::SetTimeScale(1.f);
        LessonHud::ShowTapPrompt(false);
        if (endSequenceAudio == 4)
        {
            endSequenceAudio = 5;
            PlaySound("EndSequence4", 1.f);
            ShowLine("boss_end_4");
        }
        return;
    }
    if (t > 2.5f)
    {
        LessonHud::ShowTapPrompt(true);
        // Only taps move the scene on: each lets it run for a moment, then it slows to a standstill.
        const float scale = engine::Time::TimeScale();
        const float target = now - lastScreenTapTime < TAP_SECONDS ? 1.f : 0.f;
        // Moves 40% of the way to the target on each call: from 1 toward 0 it goes 0.6, 0.36,
        // 0.216. It never goes below `SLOWEST_TIME_SCALE`, because the tap interval is measured in
        // game time too, and on a stopped clock it would never run out.
        engine::Time::SetTimeScale(std::max(SLOWEST_TIME_SCALE, scale + (target - scale) * 0.4f));
        const bool isPressed = IsScreenPressed();
        if (isPressed && now - lastScreenTapTime > TAP_SECONDS)
        {
            lastScreenTapTime = now;
            // A press that is held down counts as one tap until it is let go, though it still
            // renews the time of the last tap.
            if (!screenTapped)
            {
                totalTaps += 1.f;
                screenTapped = true;
            }
            // Counted from 0, the second tap brings the next line and the fourth the one after it.
            if (endSequenceAudio == 2 && totalTaps > 1.f)
            {
                endSequenceAudio = 3;
                PlaySound("EndSequence2", 1.f);
                ShowLine("boss_end_2");
            }
            else if (endSequenceAudio == 3 && totalTaps > 3.f)
            {
                endSequenceAudio = 4;
                PlaySound("EndSequence3", 1.f);
                ShowLine("boss_end_3");
            }
        }
        // With nobody tapping, each of the finale's own taps is a new press.
        if (!isPressed || !LessonHud::HasHud())
            screenTapped = false;
    }
}

void GiantBossLevel::FadeOut()
{
    const float t = Now() - timeOfStateChange;
    // The last picture is held for 3 s before it goes black. The battle ends behind the veil at 5
    // s.
    if (t > 3.f && fade && !fade->isFadingIn)
        fade->isFadingIn = true;
    if (t <= 5.f)
        return;
    HideTutorialMessage();
    GameUI& driver = *Driver();
    // The battle is decided here, as a win decides it (the result screens, the end of the battle's
    // controls), though the statue has long gone.
    driver.isPlaying = false;
    driver.winningTeam = driver.friendlyTeam.get();
    driver.hasEnded = true;
    GameUI::Screens().ReportEvent("Level Complete", GameUI::levelToLoad);
    // The state changes before the win is announced, so this ending is not run a second time.
    GoTo(&GiantBossLevel::Finish);
    driver.DelayedWin();
    if (fade)
    {
        // Fading in has to be cleared, since `FadeOutIn::Update` lets it win over fading out. The
        // veil then lifts and uncovers the result.
        fade->isFadingIn = false;
        fade->isFadingOut = true;
    }
}

// The last step: nothing follows it, and it only keeps units from being selected.
void GiantBossLevel::Finish()
{
    LessonHud::SelectUnit(nullptr);
}
