/*
 * Runs the life cycle shared by the battle items: a cast takes a pooled object, registers it in
 * its team's slot for that item, and frame updates tick it until its cooldown has run out. The
 * `team` pointer is the running state: Init sets it, End clears it, and the update, step and
 * disable paths test it first. End runs before a spell's object is switched off, so OnDisable then
 * finds no team and does not end the effect twice.
 */
#include "units/Spell.h"

#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Time.h"
#include "platform/data/JsonReader.h"
#include "platform/draw/Camera.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace
{
float Now()
{
    return static_cast<float>(engine::Time::GameTime());
}

// Each missing template is reported once per process: a level that casts it every few seconds would
// otherwise fill the log with the same line.
std::array<bool, ShopData::ITEM_COUNT> hasReportedMissing{};
} // namespace

// ---- casting

Spell* Spell::Cast(ShopData::Item item, Team& team)
{
    engine::GameObject* object = AssetCache::GetSpell(item);
    Spell* spell = object ? object->GetComponent<Spell>() : nullptr;
    if (!spell)
    {
        // An object without a Spell component is switched off again, since nothing on it would end
        // it later.
        if (object)
            object->SetActive(false);
        bool& reported = hasReportedMissing[static_cast<std::size_t>(item)];
        if (!reported)
            engine::LogError(fmt::format("No battle item template for {} in Spells/; it cannot be cast",
                                         ShopData::ItemName(item)));
        reported = true;
        return nullptr;
    }
    spell->Init(team);
    return spell;
}

bool Spell::MayCast(ShopData::Item item, const Team& team)
{
    switch (item)
    {
    case ShopData::Item::MINER_GOLD_RUSH:
        return team.NumberOfUnitsOfType(UnitType::MINER) > 0;
    case ShopData::Item::RURIDUZUZE_RAGE:
        return team.NumberOfUnitsOfType(UnitType::RURIDUZUZE) > 0;
    case ShopData::Item::ZOVUVAZI_MADNESS:
        return team.NumberOfUnitsOfType(UnitType::ZOVUVAZI) > 0;
    case ShopData::Item::BASIC_LOOT_BOX:
        return false; // a chest is opened in the shop, never cast
    default:
        return true;
    }
}

bool Spell::MayCast(ShopData::Item item)
{
    const GameUI* driver = GameUI::instance;
    return driver && driver->friendlyTeam && MayCast(item, *driver->friendlyTeam);
}

const Spell* Spell::GetTemplate(ShopData::Item item)
{
    const engine::GameObject* prefab = AssetCache::GetSpellPrefab(item);
    return prefab ? prefab->GetComponent<Spell>() : nullptr;
}

void Spell::Init(Team& newTeam)
{
    // Taken again from the pool while still registered somewhere: end that first.
    if (team)
        End();
    const std::size_t index = static_cast<std::size_t>(item);
    // A second cast of a running item replaces the first: its effect ends and this one's begins.
    if (Spell* previous = newTeam.spells[index]; previous && previous != this)
    {
        // The old spell must end before this one reaches OnCast; the other way round, its OnEnd
        // would clear the team flags the new cast had just set.
        previous->End();
        previous->Object().SetActive(false);
    }
    team = &newTeam;
    castTime = Now();
    team->spells[index] = this;
    team->itemsCast[index] += 1;
    OnCast();
}

float Spell::GetCooldownRatioRemaining() const
{
    // The negated comparison also catches a NaN cooldown, and the 0 returned makes the next Update
    // end the spell.
    if (!team || !(cooldown > 0.f))
        return 0.f;
    // With a cooldown of 10, a spell cast at 100 s gives 0.75 at 102.5 s and stays at 0 from 110 s
    // on.
    return engine::Clamp01(1.f - (Now() - castTime) / cooldown);
}

// ---- the frame loop

void Spell::Update()
{
    if (!team)
    {
        Object().SetActive(false);
        return;
    }
    if (GetCooldownRatioRemaining() <= 0.f)
    {
        End();
        Object().SetActive(false);
        return;
    }
    Tick();
}

// Time is not checked here, so a physics step that falls between expiry and the next Update still
// runs Step.
void Spell::FixedUpdate()
{
    if (team)
        Step();
}

void Spell::OnDisable()
{
    if (team)
        End();
}

void Spell::Abandon()
{
    if (team)
        End();
}

void Spell::End()
{
    // OnEnd needs `team` still set, because the kinds clear their flags through it. The slot is
    // emptied only while it holds this spell, so another spell's entry survives.
    Team* castFor = team;
    OnEnd();
    team = nullptr;
    const std::size_t index = static_cast<std::size_t>(item);
    if (castFor && castFor->spells[index] == this)
        castFor->spells[index] = nullptr;
}

// ---- helpers for the kinds

void Spell::ReadSpellTemplate(engine::JsonReader& reader)
{
    cooldown = reader.Float("cooldown", cooldown);
    if (!(cooldown > 0.f))
        reader.AddError("cooldown", fmt::format("expected seconds above 0, got {}", cooldown));
}

Unit* Spell::StatueOf(const Team& ofTeam)
{
    return ofTeam.statue;
}

bool Spell::IsOpponentTeam(const Team& ofTeam)
{
    // Compares identity; without a battle driver the answer is false, so damage stays unreduced.
    return GameUI::instance && GameUI::instance->enemyTeam.get() == &ofTeam;
}

void Spell::PlayCastSound(std::string_view sound, float volume)
{
    // Without a main camera the sound is placed at the origin.
    const engine::Vec3 at = engine::Camera::main ? engine::Camera::main->Position() : engine::Vec3{};
    GetBattleServices().PlaySound(sound, at, volume, 0, BattleServices::MIXER_GROUP::UI, false);
}
