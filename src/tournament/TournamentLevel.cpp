/*
 * Runs a tournament map's battle: loading settles which opponent the enemy side plays as, and each
 * frame runs the base level, then that opponent. A pending opponent comes through a static of
 * GameUI and is used up by the load; failing that, the map's own type name, read from its JSON, is
 * looked up in TournamentData. The death-match level adds gold gifts paid by the spawn-group
 * clock, whose messages are taken down by delayed calls.
 */
#include "tournament/TournamentLevel.h"

#include "battle/GameUI.h"
#include "battle/Team.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/data/JsonReader.h"
#include "tournament/TournamentData.h"

#include <fmt/format.h>

// ---- TournamentLevel

void TournamentLevel::OnLoadLevel()
{
    engine::Log("Load level");
    if (GameUI::personalityToLoad)
    {
        engine::Log(
            fmt::format("Load personality: {}", Personality::TypeName(GameUI::personalityToLoad->type)));
        // The template stays the tournament's; the battle works on its own copy.
        const std::shared_ptr<const Personality> opponent = std::move(GameUI::personalityToLoad);
        // A pending opponent serves one load; left set, it would also be fought on the next
        // tournament map.
        GameUI::personalityToLoad.reset();
        AttachPersonality(*opponent);
        return;
    }
    if (ownPersonality.empty())
        return;
    const Personality::Type type = Personality::TypeFromName(ownPersonality);
    if (const std::shared_ptr<const Personality> own = TournamentData::GetPersonality(type))
        AttachPersonality(*own);
    else
        engine::LogError(fmt::format("{}: the map's opponent '{}' has no personality record; it plays its "
                                     "own set-up",
                                     Object().Name(), ownPersonality));
}

void TournamentLevel::AttachPersonality(const Personality& opponent)
{
    personality = std::make_unique<Personality>(opponent);
    if (!personality->statue.empty())
    {
        std::string error;
        if (engine::GameObject* statue = LoadStatueTemplate(personality->statue, error))
        {
            if (enemyTeam.statue)
                engine::GameObject::Destroy(enemyTeam.statue);
            enemyTeam.statue = statue;
        }
        else
            engine::LogError(fmt::format("{}; the opponent keeps the map's statue", error));
    }
    // Runs last, so Init finds the level already holding the copy and the statue chosen above.
    personality->Init(*this);
}

void TournamentLevel::ReadKindFields(engine::JsonReader& reader)
{
    ownPersonality = reader.String("personality", "");
    // FILLER is taken here as the answer for a name TypeFromName does not know, so it is an error
    // unless the map spells out FILLER itself.
    if (!ownPersonality.empty() && Personality::TypeFromName(ownPersonality) == Personality::Type::FILLER &&
        ownPersonality != "FILLER")
        reader.AddError("personality", fmt::format("'{}' is not a personality type", ownPersonality));
}

void TournamentLevel::Update()
{
    Level::Update();
    if (personality)
        personality->Update();
}

// ---- SuperDeathMatchLevel

void SuperDeathMatchLevel::ReadKindFields(engine::JsonReader& reader)
{
    TournamentLevel::ReadKindFields(reader);
    for (engine::JsonReader& entry : reader.RequireArray("goldGifts"))
    {
        GoldGift gift;
        gift.friendlyAmount = entry.Int("friendlyAmount", 0);
        gift.enemyAmount = entry.Int("enemyAmount", 0);
        gift.time = entry.RequireInt("time");
        gift.message = entry.String("message", "");
        if (gift.friendlyAmount < 0 || gift.enemyAmount < 0)
            entry.AddError("expected gifts of gold >= 0");
        if (gift.time < 0)
            entry.AddError("time", "expected seconds >= 0");
        goldGifts.push_back(std::move(gift));
    }
}

void SuperDeathMatchLevel::Update()
{
    TournamentLevel::Update();
    GameUI* driver = GameUI::instance;
    if (!driver || !driver->friendlyTeam || !driver->enemyTeam || driver->winningTeam)
        return;
    for (GoldGift& gift : goldGifts)
    {
        // The comparison is strict: a gift with time 30 is held at a clock of exactly 30.0 and
        // paid on the first frame past it. The flag stops later frames from paying it again.
        if (gift.hasGifted || !(static_cast<float>(gift.time) < spawnGroupTimer))
            continue;
        driver->friendlyTeam->gold += gift.friendlyAmount;
        driver->enemyTeam->gold += gift.enemyAmount;
        gift.hasGifted = true;
        if (gift.message.empty())
            continue;
        // Every gift announces itself, even when the last tip had the same text.
        currentMessage.clear();
        ShowTutorialMessage(gift.message);
        messageHideTime = engine::Time::GameTime() + MESSAGE_SECONDS;
        engine::Scheduler::Invoke(&Object(), MESSAGE_SECONDS, [this] { DelayedHideMessage(); });
    }
}

// Each message schedules its own call. Messages at game times 100 and 103 set the hide time to
// 105, then 108, so the call at 105 leaves the panel up and the one at 108 hides it. The 1e-3
// accepts a call that comes a hair early.
void SuperDeathMatchLevel::DelayedHideMessage()
{
    // A gift given since this one's message went up keeps the panel for its own five seconds.
    if (engine::Time::GameTime() + 1e-3 < messageHideTime)
        return;
    HideTutorialMessage();
    currentMessage.clear();
}
