/*
 * Flies gem and item icons from where a reward was given to their landing place, and credits each
 * gem icon's share to the displayed balance as it lands. The live FlyingRewards installs itself as
 * ShopData's effect players, whose static functions turn a reward into icons. Update then ages,
 * moves and lands the icons, and Draw paints them from the positions Update left. Icons still in
 * flight when the effect is destroyed are credited by Finish. GemsDisplay works apart from this,
 * easing its own number toward the real balance.
 */
#include "economy/RewardEffects.h"

#include "economy/SkinPicture.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/JsonReader.h"
#include "platform/data/Templates.h"
#include "platform/draw/Canvas.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>

// A gem icon's flight: it bursts from the origin with a random velocity that slows to nothing over
// BURST_SECONDS, then flies straight into the landing pad over FLY_SECONDS with an ease-in, and lands.
// Icons of one reward start one per 1/GEMS_PER_SECOND seconds, so a big reward pours in.

namespace
{
constexpr float FLY_SECONDS = 0.35f;
constexpr float GEM_SIZE_POINTS = 26.f;
constexpr float ITEM_SIZE_POINTS = 64.f;

engine::Vec2 LerpPoint(engine::Vec2 a, engine::Vec2 b, float t)
{
    return a + (b - a) * t;
}

/// Where an icon is `age` seconds after it showed.
engine::Vec2 PositionAt(engine::Vec2 from, engine::Vec2 burst, engine::Vec2 to, float age)
{
    // Held at the burst's length, so for older icons burstEnd stays fixed as the start of the
    // second leg. By then the icon has gone burst * T / 2, half of what full speed would cover.
    const float t = std::min(age, FlyingRewards::BURST_SECONDS);
    // Velocity falling linearly to zero over the burst: distance v (t - t^2 / 2T).
    const engine::Vec2 burstEnd = from + burst * (t - t * t / (2.f * FlyingRewards::BURST_SECONDS));
    if (age <= FlyingRewards::BURST_SECONDS)
        return burstEnd;
    const float p = std::min(1.f, (age - FlyingRewards::BURST_SECONDS) / FLY_SECONDS);
    // Squaring p gives the ease-in: halfway through the flight time, p = 0.5 and the icon has
    // covered a quarter of the way.
    return LerpPoint(burstEnd, to, p * p);
}

void FillGem(engine::Canvas& canvas, engine::Vec2 c, float s, float alpha)
{
    const engine::Vec2 outer[] = {{c.x, c.y - 0.5f * s}, {c.x + 0.42f * s, c.y - 0.12f * s}, {c.x, c.y + 0.46f * s},
                                  {c.x - 0.42f * s, c.y - 0.12f * s}};
    const engine::Vec2 inner[] = {{c.x, c.y - 0.36f * s}, {c.x + 0.32f * s, c.y - 0.1f * s}, {c.x, c.y + 0.36f * s},
                                  {c.x - 0.32f * s, c.y - 0.1f * s}};
    // The darker outline goes first and the smaller, lighter shape over it, which leaves a rim.
    // The other order would hide the inner one.
    canvas.FillPolygon(outer, {0.08f, 0.4f, 0.75f, alpha});
    canvas.FillPolygon(inner, {0.31f, 0.76f, 0.97f, alpha});
}

/// Draws a picture's parts (fractions of a square, y down) into the square of side `s` centred at `c`.
void FillShape(engine::Canvas& canvas, const std::vector<engine::UiShapePart>& shape, engine::Vec2 c, float s)
{
    const engine::Vec2 corner{c.x - 0.5f * s, c.y - 0.5f * s};
    // Maps a fraction to pixels, with (0.5, 0.5) landing on c. For s = 64 and c = (100, 100) the
    // corner is (68, 68), and (0.25, 0.5) becomes (84, 100).
    auto at = [&](engine::Vec2 f) { return engine::Vec2{corner.x + f.x * s, corner.y + f.y * s}; };
    std::array<engine::Vec2, engine::UiShapePart::MAX_POLYGON_POINTS> points{};
    for (const engine::UiShapePart& part : shape)
        switch (part.kind)
        {
        case engine::UiShapePart::Kind::RECT:
            canvas.FillRect(at(part.min), at(part.max), part.color);
            break;
        case engine::UiShapePart::Kind::DISC:
            canvas.FillDisc(at(part.center), part.radius * s, part.color);
            break;
        case engine::UiShapePart::Kind::POLYGON:
        {
            // Points beyond the fixed array's size are dropped, which keeps the copy within
            // bounds.
            const std::size_t n = std::min(part.points.size(), points.size());
            for (std::size_t i = 0; i < n; ++i)
                points[i] = at(part.points[i]);
            canvas.FillPolygon(std::span(points.data(), n), part.color);
            break;
        }
        }
}
} // namespace

// ---- FlyingRewards ----------------------------------------------------------------------------------

int FlyingRewards::GemIconCount(int gems)
{
    if (gems <= 0)
        return 0;
    if (gems < 100)
        return gems;
    // Below 100 each gem has its own icon. From there the count follows a pouring time that grows
    // slowly with the reward: 12000 gems give 8 seconds and 24000 give 15, each multiplied by
    // GEMS_PER_SECOND. StartGems caps the result.
    const double seconds = 1.0 + 14.0 * static_cast<double>(gems) / 24000.0;
    return static_cast<int>(std::ceil(seconds * GEMS_PER_SECOND));
}

void FlyingRewards::Awake()
{
    engine::UiGraphic::Awake();
    isRaycastTarget = false;
    isControl = false;
    // StartGems and StartItem keep the list within MAX_ICONS, so this one reservation is enough
    // for the object's life.
    icons.reserve(MAX_ICONS);
    instance = this;
    ShopData::gemRewardEffectPlayer = &FlyingRewards::PlayGems;
    ShopData::itemRewardEffectPlayer = &FlyingRewards::PlayItem;
}

void FlyingRewards::OnDestroy()
{
    engine::UiGraphic::OnDestroy();
    // Runs before the instance check, so an effect already replaced by a newer one still credits
    // its icons. The check then leaves the newer one's players in place.
    Finish();
    if (instance != this)
        return;
    instance = nullptr;
    ShopData::gemRewardEffectPlayer = nullptr;
    ShopData::itemRewardEffectPlayer = nullptr;
}

void FlyingRewards::PlayGems(int fromGems, int toGems, const engine::GameObject* origin)
{
    if (!instance)
    {
        // With no effect to fly the icons, the displayed balance takes the whole change at once.
        ShopData::gemsToDisplay += static_cast<float>(toGems - fromGems);
        return;
    }
    engine::Vec2 at = origin ? engine::UiRect::ScreenRectOf(*origin).Center()
                             : instance->ScreenRect().Center();
    instance->StartGems(fromGems, toGems, at);
}

void FlyingRewards::PlayItem(ShopData::Item item, float delaySeconds, bool isPurchase)
{
    if (!instance)
        return;
    const std::size_t index = static_cast<std::size_t>(item);
    // An item with no target of its own flies to the gems' landing pad.
    instance->StartItem(item, delaySeconds, isPurchase,
                        instance->hasItemTarget[index] ? instance->itemTargetsPx[index] : instance->gemLandingPadPx);
}

void FlyingRewards::StartGems(int fromGems, int toGems, engine::Vec2 originPx)
{
    const int gems = toGems - fromGems;
    finalBalance = toGems;
    // Limited by the room left in the list, so a reward arriving during another may get fewer
    // icons, each worth more.
    const int count = std::min(GemIconCount(gems), MAX_ICONS - static_cast<int>(icons.size()));
    if (count <= 0)
    {
        // Nothing to fly (or no room left): the counters take the reward at once.
        ShopData::gemsToDisplay += static_cast<float>(std::max(0, gems));
        // Written only when nothing is in flight. Otherwise the earlier gems are still landing,
        // and the last of them sets the text.
        if (gemsText && icons.empty())
            gemsText->SetNumber(finalBalance);
        return;
    }
    const float scale = engine::UiRect::ScaleOf(Object()).y;
    engine::Random& looks = engine::Random::Looks();
    for (int i = 0; i < count; ++i)
    {
        Icon icon;
        // The icons share the reward equally whatever their number: 300 gems on 100 icons make
        // each worth 3.
        icon.worth = static_cast<float>(gems) / static_cast<float>(count);
        icon.delay = static_cast<float>(i) / GEMS_PER_SECOND;
        icon.from = originPx;
        const float angle = looks.Range(0.f, 6.2831853f);
        const float speed = looks.Range(120.f, 420.f) * scale;
        icon.burst = {std::cos(angle) * speed, std::sin(angle) * speed};
        // The landing place is copied at the start, so moving the pad later does not redirect
        // icons already in flight.
        icon.to = gemLandingPadPx;
        icon.position = originPx;
        icons.push_back(icon);
    }
}

void FlyingRewards::StartItem(ShopData::Item item, float delaySeconds, bool isPurchase, engine::Vec2 targetPx)
{
    // With the list full the item is simply not shown. No balance is affected, since Land credits
    // only gems.
    if (static_cast<int>(icons.size()) >= MAX_ICONS)
        return;
    const engine::UiScreenRect screen = ScreenRect();
    engine::Random& looks = engine::Random::Looks();
    Icon icon;
    icon.isGem = false;
    icon.item = item;
    icon.delay = delaySeconds;
    // Scales the icon's ageing in Update, so a purchase bursts and flies in half the time. The
    // delay is not shortened.
    icon.speed = isPurchase ? 2.f : 1.f;
    // Starts at a random point in the middle 40% of each axis: on a screen 1000 wide starting at
    // 0, x lies between 300 and 700.
    icon.from = {looks.Range(screen.min.x + 0.3f * screen.Width(), screen.max.x - 0.3f * screen.Width()),
                 looks.Range(screen.min.y + 0.3f * screen.Height(), screen.max.y - 0.3f * screen.Height())};
    icon.burst = {0.f, -60.f * engine::UiRect::ScaleOf(Object()).y};
    icon.to = targetPx;
    icon.position = icon.from;
    icons.push_back(icon);
}

void FlyingRewards::Land(const Icon& icon)
{
    if (icon.isGem)
        ShopData::gemsToDisplay += icon.worth;
}

void FlyingRewards::Finish()
{
    // Icons still waiting for their delay count too, so the whole reward is credited.
    for (const Icon& icon : icons)
        Land(icon);
    icons.clear();
    if (gemsText && finalBalance >= 0)
        gemsText->SetNumber(finalBalance);
}

void FlyingRewards::Update()
{
    if (icons.empty())
        return;
    const float dt = engine::Time::RealFrameTime();
    bool hadGems = false;
    for (std::size_t i = 0; i < icons.size();)
    {
        Icon& icon = icons[i];
        // Noted before any landing, then compared with hasGems after the loop to catch the one
        // frame in which the last gem arrives.
        hadGems |= icon.isGem;
        if (icon.delay > 0.f)
        {
            icon.delay -= dt;
            ++i;
            continue;
        }
        icon.age += dt * icon.speed;
        icon.position = PositionAt(icon.from, icon.burst, icon.to, icon.age);
        if (icon.age >= BURST_SECONDS + FLY_SECONDS)
        {
            Land(icon);
            // The last icon fills the gap, so removal shifts nothing. The index stays put because
            // the moved icon may not have been updated yet. Land must come first, as the reference
            // now names the moved icon.
            icons[i] = icons.back();
            icons.pop_back();
            continue;
        }
        ++i;
    }
    const bool hasGems = std::any_of(icons.begin(), icons.end(), [](const Icon& icon) { return icon.isGem; });
    if (hadGems && !hasGems && gemsText && finalBalance >= 0)
    {
        // Every gem is in: the counter shows the real balance, whatever rounding the worths left.
        gemsText->SetNumber(finalBalance);
        // The shares are floats and may not add up exactly, so the displayed balance is set to the
        // real one here.
        ShopData::gemsToDisplay = static_cast<float>(ShopData::gems);
    }
}

void FlyingRewards::Draw(engine::Canvas& canvas)
{
    const float scale = engine::UiRect::ScaleOf(Object()).y;
    for (const Icon& icon : icons)
    {
        if (icon.delay > 0.f)
            continue;
        if (icon.isGem)
            FillGem(canvas, icon.position, GEM_SIZE_POINTS * scale, 1.f);
        else
        {
            const auto& shape = itemShapes[static_cast<std::size_t>(icon.item)];
            const float size = ITEM_SIZE_POINTS * scale;
            // An item with no picture shape is drawn as a plain rounded square, so its flight is
            // still visible.
            if (shape.empty())
                canvas.FillRoundedRect(icon.position - engine::Vec2{size / 2.f, size / 2.f},
                                       icon.position + engine::Vec2{size / 2.f, size / 2.f}, 8.f * scale,
                                       {0.95f, 0.76f, 0.19f, 1.f});
            else
                FillShape(canvas, shape, icon.position, size);
        }
    }
}

std::unique_ptr<engine::Behaviour> FlyingRewards::FromJson(engine::JsonReader& reader)
{
    auto effect = std::make_unique<FlyingRewards>();
    effect->isRaycastTarget = false;
    // Over every other widget of the screen, whenever they first showed.
    effect->orderInLayer = reader.Int("orderInLayer", 100);
    return effect;
}

// ---- GemsDisplay ------------------------------------------------------------------------------------

void GemsDisplay::Awake()
{
    text = Object().GetComponent<engine::UiText>();
    // Starts at the current balance, so opening a screen does not count up from zero.
    shown = static_cast<float>(ShopData::GetGems());
}

void GemsDisplay::Update()
{
    // Each frame closes a tenth of the remaining gap: from 0 toward 100 it goes 10, 19, 27.1. The
    // speed therefore depends on the frame rate.
    shown += (static_cast<float>(ShopData::gems) - shown) * 0.1f;
    const int rounded = static_cast<int>(std::lround(shown));
    if (text && rounded != lastShown)
    {
        text->SetNumber(rounded);
        lastShown = rounded;
    }
}

void RegisterEconomyBehaviours()
{
    engine::RegisterUiBehaviours(); // the screens are made of the interface's pieces
    // Finding the first name means an earlier call has registered all three, so a repeated call
    // adds nothing.
    if (engine::BehaviourRegistry::Find("FlyingRewards"))
        return;
    engine::BehaviourRegistry::Register("FlyingRewards", &FlyingRewards::FromJson);
    engine::BehaviourRegistry::Register("SkinPicture", &SkinPicture::FromJson);
    engine::BehaviourRegistry::Register("GemsDisplay",
                                        [](engine::JsonReader&) -> std::unique_ptr<engine::Behaviour>
                                        { return std::make_unique<GemsDisplay>(); });
}
