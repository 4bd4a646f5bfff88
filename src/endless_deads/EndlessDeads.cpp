/*
 * Runs one night of the endless mode as a small state machine that Update drives once a frame:
 * Begin, SpawnWaves, Night, WaitForWin, Sunrise, End. SpawnWaves schedules the whole wave in one
 * frame as waiting routines, which later put the zombies into the enemy team while Night moves the
 * clock and the sky. EndlessDeadsData carries the run between nights: StartNight reads the army,
 * gold and statue damage from it, and Win writes them back. A dead statue takes the other way out,
 * through UpdateWinCondition, which closes the run. The sky steps and the lightning share
 * backgroundTint, from which the darkness of the veils is worked out.
 */
#include "endless_deads/EndlessDeads.h"

#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "campaign/CampaignData.h"
#include "endless_deads/EndlessDeadsData.h"
#include "endless_deads/NightArmyCommander.h"
#include "endless_deads/NightScenery.h"
#include "endless_deads/Zombie.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/SkeletonRenderer.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/JsonEnum.h"
#include "platform/data/JsonReader.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Drawable.h"
#include "platform/draw/LightningBolt.h"
#include "platform/draw/ParticleEmitter.h"
#include "platform/physics/Physics2D.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

// The night clock: a = 1 - (cos(pi t / nightTime) + 1) / 2 eases from 0 at dusk to 1 at dawn, slow at
// both ends. The moon sinks with it, the scenery brightens toward it (the veils thin as the tint
// `backgroundTint` rises from 0.2 to 1, each frame closing 2 x the frame time of the gap, which is
// also how a lightning flash fades), and the stars fade out. Once every zombie scheduled has arrived
// and none is left standing, the clock runs ten times faster: an empty field at night is only a wait.
//
// The wave: a rating (the night's strength budget) is shared among the kinds of the night by random
// weights, each kind getting floor(share / its value) zombies; leaders and the Zad come on top of the
// rating. The list is then walked in groups: half the time the next entries (up to 6) form a group
// arriving within 2 s of each other at a time drawn by kind, the other half the next entry is dropped.
//
// Every draw that shapes the battle comes from the game's random source, so a seed replays a night;
// the lightning is looks only and draws from the looks source.

using engine::Vec2;
using engine::Vec3;

namespace
{
float Now()
{
    return static_cast<float>(engine::Time::GameTime());
}

// Each call moves the game's random sequence on, so adding, removing or reordering calls changes
// the later rolls for the same seed.
float Fresh()
{
    return engine::Random::Game().Value();
}

// Valid only while a battle exists: the reference is taken from GameUI::instance without any
// fallback.
GameUI& Driver()
{
    TORVANE_ASSERT(GameUI::instance != nullptr, "a night runs inside a battle");
    return *GameUI::instance;
}

bool IsLeaderKind(UnitType type)
{
    return type == UnitType::ZOMBIE_LEADER || type == UnitType::ZOMBIE_TANK_LEADER;
}

// Returns null after a logged warning when the template can't be loaded, so callers test the
// result. The loaded source serves only as the pattern and is destroyed once the copy under the
// parent exists.
engine::GameObject* InstantiateTemplate(const std::string& path, engine::GameObject* parent)
{
    engine::GameObject* source = engine::Templates::Load(path);
    if (!source)
    {
        engine::LogWarning(
            fmt::format("The night's '{}' could not be loaded; the night goes on without it", path));
        return nullptr;
    }
    engine::GameObject* object = engine::GameObject::Instantiate(*source, parent);
    engine::GameObject::Destroy(source);
    object->SetActive(true);
    return object;
}

/// Follows the camera in x, carrying what is drawn in the camera's own space (the moon, the sun, the
/// night sky). Runs after all frame updates, so it sees where the camera ended up.
class CameraAnchor final : public engine::BehaviourOf<CameraAnchor>
{
public:
    void LateUpdate() override
    {
        if (!engine::Camera::main)
            return;
        Vec3 p = ObjectTransform().Position();
        // Only x is replaced. The anchor keeps its own y and z, so the heights and depths given to
        // its children don't change as the camera moves.
        p.x = engine::Camera::main->Position().x;
        ObjectTransform().SetPosition(p);
    }
};

// Also the zero point of the darkness formula, (1 - tint) / (1 - 0.2), so the veils are at full
// strength at exactly this tint.
constexpr float TINT_AT_DUSK = 0.2f;
// Extra seconds of night clock per second of play, added on top of the normal second.
constexpr float EXTRA_CLOCK_WHEN_EMPTY = 10.f;
constexpr float MOON_DEPTH = 19.5f;
} // namespace

EndlessDeads::EndlessDeads() = default;

// Copies settings only. Members of this class missing from the list start from their own initial
// values, not from the other level's. A new setting read in ReadKindFields has to be added here
// too, or copies fall back to its default.
EndlessDeads::EndlessDeads(const EndlessDeads& other)
    : Level(other), nightTime(other.nightTime), sunSetPositionY(other.sunSetPositionY),
      sunPositionBeforeRising(other.sunPositionBeforeRising), sunPositionEnd(other.sunPositionEnd),
      moonPosition(other.moonPosition), sunriseCameraPosition(other.sunriseCameraPosition),
      lightIntensityNormal(other.lightIntensityNormal), lightIntensityPeak(other.lightIntensityPeak),
      scalingFactor(other.scalingFactor), scalingPeriod(other.scalingPeriod), waveUnits(other.waveUnits),
      endlessLevelMusic(other.endlessLevelMusic), nightScenery(other.nightScenery)
{
}

EndlessDeads::~EndlessDeads()
{
    // The check matters when another level has already put itself in instance: destroying this one
    // must not clear the newer pointer.
    if (instance == this)
        instance = nullptr;
}

void EndlessDeads::Awake()
{
    instance = this;
}

void EndlessDeads::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
    Level::OnDestroy();
}

// ---- reading

void EndlessDeads::ReadKindFields(engine::JsonReader& r)
{
    // Every optional field passes its present value as the default, so a key that is absent leaves
    // the setting as it was.
    nightTime = r.Float("nightTime", nightTime);
    sunSetPositionY = r.Float("sunSetPositionY", sunSetPositionY);
    sunPositionBeforeRising = r.Vec3("sunPositionBeforeRising", sunPositionBeforeRising);
    sunPositionEnd = r.Vec3("sunPositionEnd", sunPositionEnd);
    moonPosition = r.Vec2("moonPosition", moonPosition);
    sunriseCameraPosition = r.Float("sunriseCameraPosition", sunriseCameraPosition);
    lightIntensityNormal = r.Float("lightIntensityNormal", lightIntensityNormal);
    lightIntensityPeak = r.Float("lightIntensityPeak", lightIntensityPeak);
    scalingFactor = r.Float("scalingFactor", scalingFactor);
    scalingPeriod = r.Int("scalingPeriod", scalingPeriod);
    if (r.Has("endlessLevelMusic"))
        endlessLevelMusic = r.StringArray("endlessLevelMusic");
    nightScenery = r.String("nightScenery", nightScenery);
    // Reading replaces the table instead of adding to it, so a second read doesn't double the
    // rows.
    waveUnits.clear();
    for (engine::JsonReader& row : r.Array("waveUnits"))
    {
        WaveUnit unit;
        unit.unitType = row.RequireEnum("unitType", std::span(UNIT_TYPE_NAMES));
        unit.value = row.RequireInt("value");
        unit.levelBeforeCanBeSeen = row.Int("levelBeforeCanBeSeen", 0);
        unit.maxNumber = row.Int("maxNumber", 0);
        // BuildWave divides by this value, so zero can't be accepted. The row is still stored
        // after the error is recorded.
        if (unit.value <= 0)
            row.AddError("value", "expected rating points > 0");
        waveUnits.push_back(unit);
    }
    // Written as a negated comparison so that NaN fails as well. Night divides by nightTime.
    if (!(nightTime > 0.f))
        r.AddError("nightTime", "expected seconds > 0");
    // The factor is the base of a power and the period an integer divisor in ZombieMultiplier, so
    // neither may be zero.
    if (!(scalingFactor > 0.f) || scalingPeriod <= 0)
        r.AddError("scalingFactor and scalingPeriod must be above 0");
    // Equal values are allowed; Sunrise tests for that case before it divides by their difference.
    if (!(lightIntensityPeak >= lightIntensityNormal))
        r.AddError("lightIntensityPeak", "must not be below lightIntensityNormal");
    std::string reason;
    if (!nightScenery.empty() && !engine::Assets::IsValidPath(nightScenery, &reason))
        r.AddError("nightScenery", fmt::format("'{}' is not a valid asset path: {}", nightScenery, reason));
}

// ---- scenery

void EndlessDeads::LoadBackground()
{
    currentDay = std::max(0, static_cast<int>(EndlessDeadsData::_currentDay));
    // The tracks rotate by day: with three tracks, day 7 plays index 1. The choice is made before
    // the base class loads the background.
    if (!endlessLevelMusic.empty())
        backgroundMusic = endlessLevelMusic[static_cast<std::size_t>(currentDay) % endlessLevelMusic.size()];
    Level::LoadBackground();

    engine::GameObject* anchor = engine::GameObject::Create("NightSky");
    // DestroyBackground finds the anchor again by this tag, so the two must stay the same.
    anchor->SetTag("Sun");
    anchor->AddComponent<CameraAnchor>();
    // Puts the anchor under the camera at once, without waiting for the first LateUpdate. With y
    // and z at 0, the local heights and depths below are world values too.
    if (engine::Camera::main)
        anchor->GetTransform().SetPosition({engine::Camera::main->Position().x, 0.f, 0.f});

    if ((moon = InstantiateTemplate("LevelBackgrounds/Moon", anchor)))
    {
        moon->GetTransform().SetLocalPosition({moonPosition.x, moonPosition.y, MOON_DEPTH});
        // Holds where the moon starts, in spite of its name. Night lowers the moon from this
        // height to sunSetPositionY.
        originalSunPosition = moon->GetTransform().LocalPosition();
        // Over the night sky's veil, so the moon shines while the hills are dark.
        std::vector<engine::Drawable*> pictures;
        moon->GetComponentsInChildren<engine::Drawable>(pictures, true);
        for (engine::Drawable* picture : pictures)
            picture->orderInLayer = 45;
    }
    if ((sun = InstantiateTemplate("LevelBackgrounds/Sun", anchor)))
    {
        sun->GetTransform().SetLocalPosition(sunPositionBeforeRising);
        // Behind the hills, so it comes up from behind them.
        std::vector<engine::Drawable*> pictures;
        sun->GetComponentsInChildren<engine::Drawable>(pictures, true);
        for (engine::Drawable* picture : pictures)
        {
            picture->sortingLayer = engine::SortingLayers::MIDDLEGROUND;
            picture->orderInLayer = -2200;
        }
    }
    if (!nightScenery.empty() && (deadsBackground = InstantiateTemplate(nightScenery, anchor)))
    {
        std::vector<NightVeil*> found;
        deadsBackground->GetComponentsInChildren<NightVeil>(found, true);
        // The veil named SunriseLight is kept out of the list because UpdateSky writes the night's
        // darkness into every veil listed there, while this one is driven by Sunrise.
        for (NightVeil* veil : found)
            if (veil->Object().Name() == "SunriseLight")
                light = veil;
            else
                veils.push_back(veil);
        deadsBackground->GetComponentsInChildren<StarField>(starRenderers, true);
        if (engine::GameObject* rainObject = deadsBackground->FindChild("Rain"))
            rain = rainObject->GetComponent<engine::ParticleEmitter>();
    }
    // Dark until Sunrise raises it.
    if (light)
        light->strength = 0.f;
}

void EndlessDeads::DestroyBackground()
{
    Level::DestroyBackground();
    // The moon, the sun and the scenery were all created under this anchor, so it is the one
    // object destroyed here and the pointers to the rest are simply dropped.
    if (engine::GameObject* anchor = engine::GameObject::FindWithTag("Sun"))
        engine::GameObject::Destroy(anchor);
    moon = sun = deadsBackground = nullptr;
    // LoadBackground appends to this list, so it has to be emptied here or a later load would keep
    // pointers into the old scenery.
    veils.clear();
    starRenderers.clear();
    light = nullptr;
    rain = nullptr;
}

// Takes the night's progress, 0 at dusk and 1 at dawn, and moves the tint one step toward it. It
// works by small steps, so each state that wants the sky to keep changing has to call it every
// frame.
void EndlessDeads::UpdateSky(float dawn)
{
    const float target = engine::Lerp(TINT_AT_DUSK, 1.f, dawn);
    // The cap at 1 keeps a frame longer than half a second from overshooting the target. At 0.05 s
    // a frame, a tenth of the gap is closed.
    backgroundTint += (target - backgroundTint) * std::min(1.f, 2.f * engine::Time::FrameTime());
    // Turns the tint into veil strength: 0.2 gives 1, 0.6 gives 0.5 and 1 gives 0.
    const float darkness = engine::Clamp01((1.f - backgroundTint) / (1.f - TINT_AT_DUSK));
    for (NightVeil* veil : veils)
        veil->strength = darkness;
}

// ---- the teams

void EndlessDeads::LoadAi()
{
    GameUI& driver = Driver();
    driver.friendlyTeam->Reserve(TEAM_CAPACITY);
    driver.enemyTeam->Reserve(TEAM_CAPACITY);
    Level::LoadAi();
}

// Decides defeat only. Victory doesn't come from here but from the clock, through WaitForWin and
// Win.
void EndlessDeads::UpdateWinCondition()
{
    GameUI& driver = Driver();
    if (!driver.friendlyStatue || !driver.friendlyStatue->IsDead())
        return;
    driver.Lose();
    // Lose is called again whenever this runs with the statue dead, but the run may be committed
    // and closed only once.
    if (hasCommittedLoss)
        return;
    hasCommittedLoss = true;
    // The run ends with the night: counted, reported and closed at once, so a program that dies
    // before the end-of-run screen still comes back to a fresh run.
    EndlessDeadsData::CommitNight();
    // The order counts: the night is committed to the run before that run is finished, and only
    // then is a new one begun.
    EndlessDeadsData::Finish();
    EndlessDeadsData::StartNewEndlessDeadsCampaign();
}

// ---- each frame

void EndlessDeads::Update()
{
    // Done on the first frame, before any step runs, because it needs the teams and the statue of
    // a running battle.
    if (!hasStartedNight)
        StartNight();
    const float dt = engine::Time::FrameTime();
    timeElapsed += dt;
    timeInState += dt;
    (this->*state)();
    Level::Update();
    // Comes after the step, so the tint a strike sets to 1 isn't eased back by UpdateSky in the
    // same frame.
    UpdateLightning();
}

std::unique_ptr<TeamCommander> EndlessDeads::MakePlayerCommander(Team& team) const
{
    return std::make_unique<NightArmyCommander>(team);
}

// Resets the step's own clock, so each step measures time from its start. timeElapsed runs on
// through all of them.
void EndlessDeads::Transition(State next)
{
    state = next;
    timeInState = 0.f;
}

void EndlessDeads::StartNight()
{
    hasStartedNight = true;
    // Days count from 0, so the screens below are given currentDay + 1.
    currentDay = std::max(0, static_cast<int>(EndlessDeadsData::_currentDay));
    EndlessDeadsData::ForgetNight();
    EndlessDeadsData::nightKillsByKind.fill(0);
    GameUI::Screens().ShowNightCounter(currentDay + 1);
    if (currentDay > 0)
        RebuildArmy();
    else
    {
        PlaceStartingArmy();
        LayFallenZavazezo();
    }
    GameUI::Screens().ShowNightBriefing(currentDay + 1);
    // Keeps the run's total at dusk, so tonight's kills can be told apart from the earlier ones.
    zombiesKilledBefore = EndlessDeadsData::_zombiesKilled;
    if (sun)
        sun->GetTransform().SetLocalPosition(sunPositionBeforeRising);
    // The dead groan now and then from the start of the night.
    Zombie::nextZombieWalkingNoiseTime = Now() + 4.f;
}

// Brings back the survivors that Win saved. The two lists run in parallel: healthLoss[i] belongs
// to units[i].
void EndlessDeads::RebuildArmy()
{
    GameUI& driver = Driver();
    Team& team = *driver.friendlyTeam;
    const EndlessDeadsData::Units army = EndlessDeadsData::_units;
    for (std::size_t i = 0; i < army.units.size(); ++i)
    {
        const UnitType type = army.units[i];
        if (type == UnitType::STATUE || !Unit::GetUnitData(type))
            continue;
        Unit* unit = team.BuildUnit(type, true);
        // Damage is stored, not health, so a changed maximum is respected: a loss of 30 leaves 70
        // of 100, or 90 of 120. At least 1 health remains, so no unit comes back dead. Without a
        // matching entry the unit keeps the health it was built with.
        if (unit && i < army.healthLoss.size())
            unit->health = std::max(1.f, unit->maxHealth - army.healthLoss[i]);
    }
    team.gold = std::max(0, static_cast<int>(EndlessDeadsData::_gold));
    if (Statue* statue = driver.friendlyStatue)
    {
        const float lost = std::max(0.f, static_cast<float>(EndlessDeadsData::_statueHealthLost));
        // Subtracts from the statue's present health, so this must run just once per night;
        // hasStartedNight sees to that.
        statue->health = std::max(1.f, statue->health - lost);
    }
}

void EndlessDeads::PlaceStartingArmy()
{
    GameUI& driver = Driver();
    Team& team = *driver.friendlyTeam;
    // Without a statue the army gathers around a point 7 units in from the left edge, halfway up
    // the field.
    const Vec3 statue = driver.friendlyStatue
                            ? driver.friendlyStatue->Position()
                            : Vec3{driver.FieldLeftX() + 7.f,
                                   (GameUI::BATTLEFIELD_TOP + GameUI::BATTLEFIELD_BOTTOM) / 2.f, 0.f};
    for (const StartingPlace& place : STARTING_ARMY)
    {
        if (!Unit::GetUnitData(place.type))
            continue;
        Unit* unit = team.BuildUnit(place.type, true);
        const float y =
            std::clamp(statue.y + place.offset.y, GameUI::BATTLEFIELD_BOTTOM, GameUI::BATTLEFIELD_TOP);
        unit->SetPosition({statue.x + place.offset.x, y, 0.f});
        // The waypoint is the very spot the unit stands on, so its ai is given no distance to
        // walk.
        if (unit->ai)
            unit->ai->SetWaypoint({statue.x + place.offset.x, y});
    }
}

// Places a corpse as scenery for the first night. It is made with CreateUnit rather than by the
// team, and its behaviour, body and colliders are switched off so that it takes no part in the
// battle.
void EndlessDeads::LayFallenZavazezo()
{
    GameUI& driver = Driver();
    if (!driver.friendlyStatue || !Unit::GetUnitData(UnitType::ZAVAZEZO))
        return;
    Unit* body = Unit::CreateUnit(UnitType::ZAVAZEZO);
    const Vec3 statue = driver.friendlyStatue->Position();
    const float y =
        std::clamp(statue.y + FALLEN_ZAVAZEZO_OFFSET.y, GameUI::BATTLEFIELD_BOTTOM, GameUI::BATTLEFIELD_TOP);
    body->SetEnabled(false);
    if (engine::Rigidbody2D* rigidbody = body->Object().GetComponent<engine::Rigidbody2D>())
        rigidbody->SetEnabled(false);
    std::vector<engine::BoxCollider2D*> boxes;
    body->Object().GetComponentsInChildren<engine::BoxCollider2D>(boxes, true);
    for (engine::BoxCollider2D* box : boxes)
        box->SetEnabled(false);
    // Depth is set from the height on the field, so the body sorts by where it lies.
    body->Object().GetTransform().SetPosition({statue.x + FALLEN_ZAVAZEZO_OFFSET.x, y, y});
    auto* skeleton = body->Object().GetComponentInChildren<engine::SkeletonAnimation>(true);
    if (!skeleton)
        return;
    GameUI::SetRenderLayer(skeleton->SkeletonObject(), y);
    // Scales the picture for its row by hand, multiplying the scale it already has.
    skeleton->SkeletonObject().GetTransform().SetLocalScale(
        skeleton->SkeletonObject().GetTransform().LocalScale() * GameUI::BattlefieldScale(y));
    if (auto* picture = body->Object().GetComponentInChildren<engine::SkeletonRenderer>(true))
    {
        picture->sortingLayer = engine::SortingLayers::STAGE;
        picture->teamColor = Unit::FRIENDLY_TEAM_COLOR;
    }
    engine::Skeleton* pose = skeleton->GetSkeleton();
    if (!pose)
        return;
    // The skin goes on first, then the unit's slots, then the hat, so the hat has the last word on
    // the helmet slot.
    if (!body->skin.empty())
        pose->SetSkin(body->skin);
    body->SetSlots(*pose);
    pose->SetAttachment(Unit::SLOT_HELMET, "magehat1");
    if (engine::AnimationState* state = skeleton->GetState(); state && !body->DeathAnimations().empty())
        if (engine::TrackEntry* entry = state->SetAnimation(0, body->DeathAnimations().front(), false))
            entry->SetTrackTime(entry->AnimationEnd());
}

// ---- steps

void EndlessDeads::Begin()
{
    // Set directly rather than eased: with the tint already at its target, the UpdateSky call
    // below puts the veils at full strength in the first frame.
    backgroundTint = TINT_AT_DUSK;
    UpdateSky(0.f);
    GameUI& driver = Driver();
    if (engine::GameObject* wall = driver.enemyWall)
    {
        wall->SetActive(false);
        // The dead have no wall to stop at: its marker moves toward the player.
        Vec3 p = wall->GetTransform().Position();
        p.x += 5.f * static_cast<float>(driver.enemyTeam->direction);
        wall->GetTransform().SetPosition(p);
    }
    Transition(&EndlessDeads::SpawnWaves);
}

void EndlessDeads::SpawnWaves()
{
    numUnitsSpawned = 0;
    // The window is half the night plus up to 0.35 s, so with a nightTime of 120 the arrival times
    // are drawn over about 60 s. The other half is left for fighting.
    SpawnWave(nightTime * 0.5f + 0.35f * Fresh(), 0.f, false);
    Transition(&EndlessDeads::Night);
}

void EndlessDeads::Night()
{
    GameUI& driver = Driver();
    const float dt = engine::Time::FrameTime();
    // At a quarter of the night a is about 0.15, at half 0.5 and at three quarters about 0.85.
    const float a = 1.f - (std::cos(std::numbers::pi_v<float> * timeInState / nightTime) + 1.f) / 2.f;
    if (moon)
        moon->GetTransform().SetLocalPosition({originalSunPosition.x,
                                               engine::Lerp(originalSunPosition.y, sunSetPositionY, a),
                                               originalSunPosition.z});
    UpdateSky(a);
    for (StarField* stars : starRenderers)
        stars->alpha = 1.f - a;
    // Both tests are needed: an empty field may only mean that the next group is still waiting in
    // its routines. Update has already added this frame's dt, and this comes on top.
    if (numUnitsSpawned == numUnitsToSpawn && driver.enemyTeam->population == 0)
        timeInState += EXTRA_CLOCK_WHEN_EMPTY * dt;
    // The clock alone ends the night. Zombies still standing don't hold it back.
    if (timeInState > nightTime)
        Transition(&EndlessDeads::WaitForWin);
    // Once stopped, the rain isn't started again here, even if the crowd thins out.
    if (rain && rain->IsEmitting() &&
        driver.friendlyTeam->population + driver.enemyTeam->population > RAIN_POPULATION_LIMIT)
        rain->Stop();
}

void EndlessDeads::WaitForWin()
{
    UpdateSky(1.f);
    if (timeInState < WAIT_FOR_WIN_SECONDS)
        return;
    // The transition in the same frame keeps Win from running twice.
    Win();
    Transition(&EndlessDeads::Sunrise);
}

void EndlessDeads::Sunrise()
{
    UpdateSky(1.f);
    const float t = timeInState;
    Driver().SetCameraPosition(sunriseCameraPosition, 0.1f);
    if (t < 4.f && sun)
    {
        // Eases the sun up over four seconds, with u at 0.5 after two. After that the sun is left
        // where it is.
        const float u = engine::Clamp01(1.f - (std::cos(std::numbers::pi_v<float> * t / 4.f) + 1.f) / 2.f);
        sun->GetTransform().SetLocalPosition(engine::Lerp(sunPositionBeforeRising, sunPositionEnd, u));
    }
    if (t > 1.f && t < 4.f)
        lightIntensity =
            engine::Lerp(lightIntensityNormal, lightIntensityPeak,
                         1.f - (std::cos(std::numbers::pi_v<float> * (t - 1.f) / 2.f) + 1.f) / 2.f);
    else
        lightIntensity = lightIntensityNormal;
    // Maps the intensity to a strength from 0 at normal to 1 at peak. Equal settings give 0
    // instead of a division by zero.
    if (light)
        light->strength =
            lightIntensityPeak > lightIntensityNormal
                ? (lightIntensity - lightIntensityNormal) / (lightIntensityPeak - lightIntensityNormal)
                : 0.f;
    if (t > 6.f)
        Transition(&EndlessDeads::End);
}

// ---- lightning (looks only)

void EndlessDeads::UpdateLightning()
{
    const float now = Now();
    if (now <= nextLightningStrike)
        return;
    engine::Random& looks = engine::Random::Looks();
    // Zero means no strike has been planned yet, so the first pass only sets a time and the night
    // doesn't open with thunder.
    if (nextLightningStrike != 0.f)
    {
        // From above the view down to the far hills, somewhere across it.
        const float r = looks.Value();
        const float s = looks.Value();
        // x is relative to the camera, from -10 to 10. The foot of the bolt lands within 1 unit to
        // either side of the top.
        lightningTop = {20.f * r - 10.f, 6.f, MOON_DEPTH};
        lightningBottom = {lightningTop.x - 1.f + 2.f * s, -0.8f, MOON_DEPTH};
        Strike();
        // Half of the strikes flash again within 0.3 s, and half of those a third time, a quarter
        // overall. The repeats reuse the stored end points, so they follow the same path.
        if (looks.Value() < 0.5f)
        {
            const float second = 0.3f * looks.Value();
            engine::Scheduler::Invoke(&Object(), second, [this] { Strike(); });
            if (looks.Value() < 0.5f)
                engine::Scheduler::Invoke(&Object(), second + 0.3f * looks.Value(), [this] { Strike(); });
        }
    }
    // The pause is 8 to 28 seconds; a draw of 0.5 gives 18.
    nextLightningStrike = now + 2.f * (4.f + 10.f * looks.Value());
}

void EndlessDeads::Strike()
{
    timeOfLastLightningStrike = Now();
    const float cameraX = engine::Camera::main ? engine::Camera::main->Position().x : 0.f;
    // The camera is added here, not when the bolt was drawn up, so a repeated strike stays at the
    // same place in view if the camera has moved.
    const Vec3 at{cameraX + lightningTop.x, lightningTop.y, lightningTop.z};
    GetBattleServices().PlaySound("Thunder", at, 1.f, 20, BattleServices::MIXER_GROUP::DUCK1, false);
    if (AssetCache::GetEffectPool("Lightning"))
    {
        engine::GameObject* effect = AssetCache::GetEffect("Lightning");
        effect->GetTransform().SetPosition(at);
        if (auto* bolt = effect->GetComponentInChildren<engine::LightningBolt>())
            bolt->Strike({at.x, at.y}, {cameraX + lightningBottom.x, lightningBottom.y});
    }
    backgroundTint = 1.f; // the flash; the sky's easing fades it
    const float darkness = engine::Clamp01((1.f - backgroundTint) / (1.f - TINT_AT_DUSK));
    // The veils are written here as well, because repeats are started by the scheduler, and the
    // next UpdateSky will already have eased the tint partly back.
    for (NightVeil* veil : veils)
        veil->strength = darkness;
}

// ---- waves

int EndlessDeads::GetWaveRating(int day)
{
    if (day <= 0)
        return static_cast<int>(std::ceil(50.f + 30.f * Fresh()));
    if (day == 1)
        return static_cast<int>(std::ceil(65.f + 30.f * Fresh()));
    const float v = Fresh();
    return static_cast<int>(
        std::ceil(80.f + 170.f * engine::Clamp01((2.f * v + static_cast<float>(day)) / 15.f)));
}

std::vector<UnitType> EndlessDeads::PickWaveToSpawn(int day)
{
    return StandardWave(GetWaveRating(day), day);
}

// Chooses the kinds for the day and leaves the numbers to BuildWave. The same kind may be listed
// twice, as on day 7; regular kinds still get one share, because GetWaveUnitsFromTypes returns
// each table row once.
std::vector<UnitType> EndlessDeads::StandardWave(int rating, int day)
{
    std::vector<UnitType> types;
    bool extra = false;
    auto append = [&types](const std::vector<UnitType>& more)
    { types.insert(types.end(), more.begin(), more.end()); };
    auto zadHalf = [&types]
    {
        if (Fresh() > 0.5f)
            types.push_back(UnitType::ZOMBIE_ZAD);
    };
    switch (day)
    {
    case 0:
        types = {UnitType::ZOMBIE};
        break;
    case 1:
        types = PickUnseen(THREE_KINDS);
        extra = true;
        break;
    case 2:
        types = PickUnseen(FOUR_KINDS);
        extra = true;
        break;
    case 3:
        types.assign(FOUR_KINDS.begin(), FOUR_KINDS.end());
        break;
    case 4:
        types = PickUnseen(FIVE_KINDS);
        extra = true;
        break;
    case 5:
        types = PickN(FIVE_KINDS, 3);
        break;
    case 6:
        types = PickUnseen(SIX_KINDS);
        extra = true;
        break;
    case 7:
        types = PickUnseen(SIX_KINDS);
        append(PickN(SIX_KINDS, 2));
        break;
    case 8:
        types = PickN(SIX_KINDS, 3);
        extra = true;
        break;
    case 9:
        types = PickN(SIX_KINDS, 3);
        types.push_back(UnitType::ZOMBIE_ZAD);
        break;
    case 10:
        types = PickN(SIX_KINDS, 3);
        zadHalf();
        break;
    case 11:
        types = PickN(SIX_KINDS, 3);
        append(PickUnseen(LEADERS));
        zadHalf();
        break;
    case 12:
        types = PickN(EIGHT_KINDS, 4);
        zadHalf();
        break;
    case 13:
        types = PickN(EIGHT_KINDS, 3);
        zadHalf();
        break;
    default:
        if (day <= 19)
        {
            const float u = Fresh();
            // One kind in 10% of these nights, two in 20%, three in 30% and four in 40%.
            types = PickN(EIGHT_KINDS, u < 0.1f ? 1 : u < 0.3f ? 2 : u < 0.6f ? 3 : 4);
        }
        else
        {
            const float u = Fresh();
            if (u < 0.1f)
                types = PickN(EIGHT_KINDS, 2);
            else if (u < 0.3f)
                types = PickN(EIGHT_KINDS, 3);
            else
                types.assign(EIGHT_KINDS.begin(), EIGHT_KINDS.end());
        }
        zadHalf();
        break;
    }
    return BuildWave(rating, types, extra);
}

// The order of the result matters, since SpawnWave walks it from the front and times a group by
// its first entry: leaders and the Zad come first, then the regular kinds in table order, then the
// extra plain zombies.
std::vector<UnitType> EndlessDeads::BuildWave(int rating, std::span<const UnitType> types,
                                              bool shouldThrowInAFewDeads)
{
    // Kinds are marked as seen when chosen, even if their share buys none or SpawnWave drops them
    // all.
    for (UnitType type : types)
        EndlessDeadsData::SeenUnitTonight(type);
    std::vector<UnitType> wave;
    std::vector<UnitType> regular;
    for (UnitType type : types)
    {
        if (IsLeaderKind(type))
        {
            wave.push_back(type);
            // The second roll is nested, so two or more leaders come half the time and three in
            // 15% of cases.
            if (Fresh() < 0.5f)
            {
                wave.push_back(type);
                if (Fresh() < 0.3f)
                    wave.push_back(type);
            }
        }
        else if (type == UnitType::ZOMBIE_ZAD)
        {
            wave.push_back(type);
            if (Fresh() < 0.2f)
                wave.push_back(type);
        }
        else
            regular.push_back(type);
    }
    const std::vector<WaveUnit> rows = GetWaveUnitsFromTypes(regular);
    std::vector<float> weights(rows.size());
    float sum = 0.f;
    for (float& w : weights)
    {
        w = Fresh();
        sum += w;
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        // Weights that all came out 0 share the rating evenly.
        const float share = sum > 0.f ? weights[i] / sum : 1.f / static_cast<float>(rows.size());
        // With a rating of 100, weights 0.6 and 0.2 give shares of 75 and 25; at values 4 and 10
        // that buys 18 and 2 zombies. Points left over are lost, and a costly kind with a small
        // share may get none.
        const int count = static_cast<int>(
            std::floor(share * static_cast<float>(rating) / static_cast<float>(rows[i].value)));
        wave.insert(wave.end(), static_cast<std::size_t>(std::max(0, count)), rows[i].unitType);
    }
    // Adds a tenth of the rating, rounded up, in plain zombies beyond the budget: 114 points bring
    // 12.
    if (shouldThrowInAFewDeads)
        wave.insert(wave.end(), static_cast<std::size_t>(std::ceil(static_cast<float>(rating) * 0.1f)),
                    UnitType::ZOMBIE);
    return wave;
}

// Walks the table, not the request, so the result has table order. A kind with no row is silently
// left out and gets no zombies.
std::vector<EndlessDeads::WaveUnit> EndlessDeads::GetWaveUnitsFromTypes(std::span<const UnitType> types) const
{
    std::vector<WaveUnit> rows;
    for (const WaveUnit& row : waveUnits)
        if (std::find(types.begin(), types.end(), row.unitType) != types.end())
            rows.push_back(row);
    return rows;
}

// Returns one kind, preferring those the run hasn't shown yet. When all have been seen it draws
// from the whole list, so only an empty input gives an empty result.
std::vector<UnitType> EndlessDeads::PickUnseen(std::span<const UnitType> types)
{
    if (types.empty())
        return {};
    std::vector<UnitType> pool(types.begin(), types.end());
    const EndlessDeadsData::UnitsSeen seen = EndlessDeadsData::_unitsSeen;
    for (UnitType kind : seen.units)
        if (const auto it = std::find(pool.begin(), pool.end(), kind); it != pool.end())
            pool.erase(it);
    const std::vector<UnitType>& from =
        pool.empty() ? std::vector<UnitType>(types.begin(), types.end()) : pool;
    const int index = engine::Random::Game().Range(0, static_cast<int>(from.size()));
    return {from[static_cast<std::size_t>(index)]};
}

// Draws without putting back, so a list of distinct kinds gives distinct picks. Asking for more
// than there are returns them all, in random order.
std::vector<UnitType> EndlessDeads::PickN(std::span<const UnitType> types, int n)
{
    std::vector<UnitType> pool(types.begin(), types.end());
    std::vector<UnitType> picked;
    for (int i = 0; i < n && !pool.empty(); ++i)
    {
        const int index = engine::Random::Game().Range(0, static_cast<int>(pool.size()));
        picked.push_back(pool[static_cast<std::size_t>(index)]);
        pool.erase(pool.begin() + index);
    }
    return picked;
}

void EndlessDeads::SpawnWave(float timeToSpawnOver, float delay, bool isNight)
{
    (void)isNight;
    const std::vector<UnitType> list = PickWaveToSpawn(currentDay);
    const float window = timeToSpawnOver;
    std::size_t i = 0;
    while (i < list.size())
    {
        if (!(Fresh() < 0.5f))
        {
            ++i; // this one stays in its grave tonight
            continue;
        }
        const std::size_t group =
            std::min(list.size() - i, static_cast<std::size_t>(std::ceil(6.f * Fresh())));
        // A draw of exactly 0 rounds up to no group at all, so the same entry is tried again with
        // new rolls.
        if (group == 0)
            continue;
        // Drawn for every group although only the default case uses it. Moving it into that case
        // would shift the rolls after it.
        const float p = Fresh();
        float base;
        // The first entry sets the time for the whole group, whatever the others are. With a
        // window of 60 s, risers start within 0 to 45 s, runners within 15 to 60 s, leaders within
        // the first 15 s and the rest anywhere.
        switch (list[i])
        {
        case UnitType::ZOMBIE_RISER:
            base = delay + 0.75f * window * Fresh();
            break;
        case UnitType::ZOMBIE_RUNNER:
            base = delay + 0.25f * window + 0.75f * window * Fresh();
            break;
        case UnitType::ZOMBIE_LEADER:
        case UnitType::ZOMBIE_TANK_LEADER:
            base = delay + 0.25f * window * Fresh();
            break;
        default:
            base = delay + p * window;
            break;
        }
        for (std::size_t k = 0; k < group; ++k)
        {
            const UnitType kind = list[i + k];
            engine::Routines::Start(&Object(), BuildUnitDelayed(kind, base + 2.f * Fresh()));
        }
        i += group;
    }
}

// Counts the zombie as due before the wait and as arrived after it, which is what keeps Night from
// speeding up while some are still to come.
engine::Routine EndlessDeads::BuildUnitDelayed(UnitType type, float delay)
{
    ++numUnitsToSpawn;
    scheduledByKind[static_cast<std::size_t>(type)] += 1;
    co_await engine::WaitSeconds{delay};
    // Counted even if BuildUnit then returns null; otherwise the two counters would never meet and
    // the clock would not speed up.
    ++numUnitsSpawned;
    BuildUnit(type);
}

Unit* EndlessDeads::BuildUnit(UnitType type)
{
    if (type == UnitType::ZOMBIE_RISER)
        return RiserSpawn(Fresh() < 0.35f);
    return SpawnUnit(type);
}

// Returns null for a kind without unit data. Only zombies really built are counted in
// spawnedByKind and strengthened.
Unit* EndlessDeads::SpawnUnit(UnitType type)
{
    if (!Unit::GetUnitData(type))
        return nullptr;
    Unit* unit = Driver().enemyTeam->BuildUnit(type, true);
    if (unit)
    {
        spawnedByKind[static_cast<std::size_t>(type)] += 1;
        const float m = ZombieMultiplier();
        unit->SetMultipliers(m, m);
    }
    return unit;
}

float EndlessDeads::ZombieMultiplier() const
{
    if (currentDay < 5)
        return 1.f;
    // The division is whole, so strength rises in steps. With a factor of 1.2 and a period of 5,
    // day 8 still gives 1, day 9 gives 1.2 and day 14 gives 1.44.
    return std::pow(scalingFactor, static_cast<float>((currentDay - 4) / scalingPeriod));
}

Unit* EndlessDeads::RiserSpawn(bool insideFriendlyArmy)
{
    Unit* unit = SpawnUnit(UnitType::ZOMBIE_RISER);
    if (!unit)
        return nullptr;
    GameUI& driver = Driver();
    const Team& dead = *driver.enemyTeam;
    const Team& army = *driver.friendlyTeam;
    // The new riser may already be the foremost unit itself, and measuring from its own position
    // would be meaningless, so the average is used then.
    float reference = dead.mostForwardUnit && dead.mostForwardUnit != unit
                          ? dead.mostForwardUnit->Position().x
                          : dead.AverageMilitaryPositionX();
    if (insideFriendlyArmy)
        reference = army.AverageMilitaryPositionX() - 6.f;
    const float wallX = army.wall ? army.wall->GetTransform().Position().x : driver.FieldLeftX();
    // Never left of the player's wall, or of the field's edge when there is no wall.
    const float x = std::max(reference + 12.f * Fresh(), wallX);
    const float y =
        GameUI::BATTLEFIELD_TOP + (GameUI::BATTLEFIELD_BOTTOM - GameUI::BATTLEFIELD_TOP) * Fresh();
    unit->SetPosition({x, y, 0.f});
    unit->FaceDirection(-1);
    unit->directionFacing = -1;
    GameUI::SpawnEffect("DirtRise", 0.f, {x, y + 0.1f, y - 0.05f}, "Stage");
    GetBattleServices().PlaySound("DeadsRiseDirt", {x, y, y}, 1.f, 60, BattleServices::MIXER_GROUP::DUCK2,
                                  true);
    if (auto* zombie = dynamic_cast<Zombie*>(unit))
        zombie->KnockBackAroundRise();
    return unit;
}

// This riser isn't part of numUnitsToSpawn or numUnitsSpawned, so only the enemy population shows
// Night that it is there.
void EndlessDeads::DelayedRiserSpawn()
{
    RiserSpawn(Fresh() < 0.35f);
}

// ---- the end of a survived night

void EndlessDeads::Win()
{
    GameUI& driver = Driver();
    // A night already lost stays lost: the run has been closed and must not be written into.
    if (driver.hasEnded && driver.winningTeam != driver.friendlyTeam.get())
        return;
    const Team& team = *driver.friendlyTeam;
    EndlessDeadsData::Units army;
    bool hasDovirez = false;
    for (const Unit* unit : team.units)
    {
        // Minions and the dead aren't carried over. The prefab type is stored, which is what
        // RebuildArmy builds from.
        if (unit->type == UnitType::MINION || unit->IsDead())
            continue;
        army.units.push_back(unit->prefabType);
        army.healthLoss.push_back(std::max(0.f, unit->maxHealth - unit->health));
        hasDovirez = hasDovirez || unit->prefabType == UnitType::ZOVUVAZI_DOVIREZ;
    }
    // Units still in the build queue aren't saved, so their cost goes back into the gold. The sum
    // is rounded down once, at the end.
    float refund = 0.f;
    for (const Team::UnitBuildQueue& queued : team.buildQueue)
        if (const Unit* data = Unit::GetUnitData(queued.type))
            refund += static_cast<float>(data->GetCost(true));
    const Statue* statue = driver.friendlyStatue;
    const int nightIndex = currentDay;
    {
        // The inner block sets how long this object lives: all the writes below have to happen
        // inside it to be saved as one.
        EndlessDeadsData::SaveTogether commit;
        EndlessDeadsData::_units = army;
        EndlessDeadsData::_gold = team.gold + static_cast<int>(std::floor(refund));
        EndlessDeadsData::_statueHealthLost =
            statue ? std::max(0.f, statue->maxHealth - statue->health) : 0.f;
        EndlessDeadsData::_hasBarricade = false; // the night's barricade is spent
        EndlessDeadsData::CommitNight();
        EndlessDeadsData::_currentDay = nightIndex + 1;
        if (CampaignData::IsInEndlessDeadsMode())
        {
            CampaignData::upgradePoints =
                std::min(CampaignData::MAX_UPGRADE_POINTS,
                         CampaignData::upgradePoints + EndlessDeadsData::UPGRADE_POINTS_PER_NIGHT);
            CampaignData::Save(); // last: it flushes the whole commit
        }
    }
    // Day index 9 is the tenth night, and the unit must be among the survivors gathered above.
    if (hasDovirez && nightIndex == 9)
        GetBattleServices().UnlockAchievement("ENDLESS_DEAD_DOVIREZ_LIVES");
    // Called last, when the night's results have already been stored.
    driver.Win();
}
