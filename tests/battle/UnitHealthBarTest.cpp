/*
 * Checks what the player reads about a unit's health: the bar over its head and the floating
 * numbers. The bar tests change a unit through its fields or through calls such as Damage and
 * Heal, and run frames where the bar has to catch up. The HealthTickText tests need no battle and
 * work on HealthTick directly, for its text, size and colour. The last test joins both halves,
 * following one number from the blow through its pool until it is returned.
 */
#include "BattleTestSupport.h"

#include "battle/AssetCache.h"
#include "battle/HealthBar.h"
#include "battle/HealthTick.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Time.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

namespace
{
using UnitHealthBarTest = BattleTest;
} // namespace

TEST_F(UnitHealthBarTest, TheBarShowsAfterAChangeFollowsTheHealthAndHidesAgain)
{
    Unit* unit = Spawn(Enemy(), 0.f);
    HealthBar* bar = unit->GetHealthBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->barColor, bar->badColor);
    engine::FrameLoop::RunFrames(1);
    EXPECT_FALSE(bar->IsShown());

    unit->health = 99.5f; // less than a point off full: no bar
    // The health was written directly, so the time of the change is set by hand. With a fresh
    // change, only the small loss can be what keeps the bar hidden.
    unit->lastHealthChange = static_cast<float>(engine::Time::GameTime());
    engine::FrameLoop::RunFrames(1);
    EXPECT_FALSE(bar->IsShown());

    unit->Damage(40.f, -1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    engine::FrameLoop::RunFrames(1);
    EXPECT_TRUE(bar->IsShown());
    // 99.5 - 40 = 59.5 of 100 health, a fill of 0.595.
    EXPECT_NEAR(bar->fill, 0.595f, 1e-4f); // set at once when shown
    unit->Heal(30);
    engine::FrameLoop::RunFrames(1);
    // Healing 30 makes the goal 0.895. One frame covers a tenth of the gap: 0.595 + 0.1 * 0.3 =
    // 0.625.
    EXPECT_NEAR(bar->fill, engine::Lerp(0.595f, 0.895f, 0.1f), 1e-4f); // then eased
    RunSeconds(5.2f);
    EXPECT_FALSE(bar->IsShown());
}

TEST_F(UnitHealthBarTest, AUnitPlacedBeforeItsFirstLifeHasItsBarOverItsHead)
{
    // A fresh pooled unit is moved and then initialised in the same step, before its physics shape
    // has followed the move.
    for (const float x : {-12.f, 9.f})
    {
        // Both places lie well away from x = 0, on either side, so a bar left at the origin would
        // fail the check.
        Unit* unit = Spawn(Friendly(), x);
        const engine::Vec3 bar = unit->GetHealthBar()->Object().GetTransform().Position();
        EXPECT_NEAR(bar.x, unit->BoxBoundsFromTransform().Center().x, 1e-3f) << "spawned at " << x;
        EXPECT_GT(bar.y, unit->Position().y);
    }
}

TEST_F(UnitHealthBarTest, TheStatusIndicatorShowsSlowThenBurnThenPoison)
{
    Unit* unit = Spawn(Friendly(), 0.f);
    HealthBar* bar = unit->GetHealthBar();
    EXPECT_EQ(bar->barColor, bar->goodColor);
    bar->UpdateStatus(*unit);
    EXPECT_EQ(bar->statusIndicator, HealthBar::Status::NONE);
    // Each status stays set while the next is added, so every step proves a rank: burn hides
    // poison, and slow hides both. UpdateStatus is called directly, with no frame run in between.
    unit->poisonPerPeriod = 2;
    bar->UpdateStatus(*unit);
    EXPECT_EQ(bar->statusIndicator, HealthBar::Status::POISON);
    unit->Burn();
    bar->UpdateStatus(*unit);
    EXPECT_EQ(bar->statusIndicator, HealthBar::Status::BURN);
    unit->hasBeenSlowed = true;
    bar->UpdateStatus(*unit);
    EXPECT_EQ(bar->statusIndicator, HealthBar::Status::SLOW);
}

TEST(HealthTickText, AmountsGetThousandsSeparatorsAndZeroIsEmpty)
{
    struct Row
    {
        int amount;
        const char* text;
    };
    // Zero yields a length of 0, and the minus sign does not count towards the groups of three.
    for (const Row row : {Row{0, ""}, Row{7, "7"}, Row{999, "999"}, Row{1000, "1,000"}, Row{1234567, "1,234,567"},
                          Row{-1500, "-1,500"}})
    {
        std::array<char, 16> out{};
        const std::size_t n = HealthTick::FormatAmount(row.amount, out);
        // The text is compared by the returned length, so the buffer need not end in a null
        // character.
        EXPECT_EQ(std::string_view(out.data(), n), row.text) << row.amount;
    }
}

TEST(HealthTickText, SizeGrowsWithTheShareOfHealthAndCritsAreBoldAndLarger)
{
    struct Row
    {
        int amount;
        bool isCrit;
        float percentOfTotal;
        float size;
        bool isBold;
    };
    // A share of 0.25 lands halfway between the sizes 25 and 40, which puts the top of the scale
    // at 0.5; hence 0.6 lies above it. The crit row is the second row's 32 plus 5.
    const Row rows[] = {
        {10, false, 0.f, 30.f, false},       // no share: as authored
        {10, false, 0.25f, 32.f, false},     // lerp(25, 40, 0.5) = 32.5, + 10/75 = 0, truncated
        {150, false, 0.25f, 34.f, false},    // + 150/75 = 2
        {10, false, 0.6f, 50.f, false},      // above the top share: the largest size + 10
        {10, true, 0.25f, 37.f, true},       // a crit: 5 larger and bold
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.amount);
        HealthTick tick;
        tick.text.fontSize = 30.f;
        // One shadow is enough to check that shadows get the same size as the main text.
        tick.shadowTexts.resize(1);
        tick.shadowTexts[0].fontSize = 30.f;
        tick.AdjustSize(row.amount, row.isCrit, row.percentOfTotal);
        EXPECT_EQ(tick.text.fontSize, row.size);
        EXPECT_EQ(tick.shadowTexts[0].fontSize, row.size);
        EXPECT_EQ(tick.text.isBold, row.isBold);
    }
}

TEST(HealthTickText, ColoursFollowTheDisplayType)
{
    HealthTick tick;
    EXPECT_EQ(tick.ColorOf(HealthTick::DisplayType::NORMAL), (engine::Color{1.f, 0.f, 0.f, 1.f}));
    EXPECT_EQ(tick.ColorOf(HealthTick::DisplayType::FIRE), (engine::Color{1.f, 165.f / 255.f, 0.f, 1.f}));
    EXPECT_EQ(tick.ColorOf(HealthTick::DisplayType::POISON), (engine::Color{0.f, 1.f, 0.f, 1.f}));
    EXPECT_EQ(tick.ColorOf(HealthTick::DisplayType::HEALING), tick.healingColor);
    // A value that matches none of the types above falls back to the normal colour.
    EXPECT_EQ(tick.ColorOf(static_cast<HealthTick::DisplayType>(9)), tick.normalColor);
}

TEST_F(UnitHealthBarTest, ANumberRisesFallsFadesAndGoesBackToItsPool)
{
    Unit* unit = Spawn(Enemy(), 0.f);
    unit->Damage(30.f, -1.f, nullptr, false, false, Unit::DAMAGE_TYPE::POISON);
    engine::ObjectPool* pool = AssetCache::GetEffectPool("HealthTick");
    // With exactly one active object, the loop below is sure to find the tick and cannot pick
    // another.
    ASSERT_EQ(pool->ActiveCount(), 1u);
    HealthTick* tick = nullptr;
    for (engine::GameObject* o : pool->Objects())
        if (o->IsActiveSelf())
            tick = o->GetComponent<HealthTick>();
    EXPECT_EQ(tick->text.View(), "30");
    EXPECT_EQ(tick->shadowTexts[0].View(), "30");
    EXPECT_EQ(tick->text.color, tick->ColorOf(HealthTick::DisplayType::POISON));
    EXPECT_LE(tick->velocity.x, 0.f); // drifts along the blow
    EXPECT_GT(tick->velocity.y, 0.f);
    const float startY = tick->ObjectTransform().Position().y;
    RunSeconds(0.2f);
    EXPECT_GT(tick->ObjectTransform().Position().y, startY);
    EXPECT_EQ(tick->text.color.a, 1.f);
    RunSeconds(0.4f); // past 80 % of its life
    EXPECT_LT(tick->text.color.a, 1.f);

    engine::RecordingCanvas canvas;
    // The number is already fading but still active, so it must still produce drawing commands.
    tick->Draw(canvas);
    EXPECT_FALSE(canvas.Commands().empty());
    // 0.8 s in total, by which time the number's life is over and its object is back in the pool.
    // The tick pointer should not be read as this number any more.
    RunSeconds(0.2f);
    EXPECT_EQ(pool->ActiveCount(), 0u);
}
