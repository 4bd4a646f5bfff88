#include "battle/Unit.h"
#include "platform/Assets.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Templates.h"

#include "EngineFixture.h"

#include <gtest/gtest.h>

namespace
{
class KindTemplateTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::SetLogQuiet(true);
        RegisterBattleBehaviours();
        engine::Assets::SetDataFolder(TORVANE_FIXTURES_DIR "/kinds");
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        engine::Assets::SetDataFolder("");
        engine::SetLogQuiet(false);
    }
};

struct BadTemplate
{
    const char* file;
    const char* field; // the message names it
};

const BadTemplate BAD_TEMPLATES[] = {
    {"swordman-without-jump-attack", "jumpAttackAnimations"},
    {"miner-without-mine-animations", "mineAnimations"},
    {"miner-empty-bag", "bagSize"},
    {"archer-zero-range", "range"},
    {"arrow-zero-speed", "projectileSpeed"},
    {"mine-negative-gold", "gold"},
    {"spearman-without-sword", "sword"},
    {"spearman-block-chance-above-one", "zovuvaziBlockChance"},
    {"spearman-slot-color-not-a-colour", "slotColors"},
    {"giant-strikes-nobody", "numberOfUnitsHitAtOnce"},
    {"spear-picker-without-spears", "spears"},
};
} // namespace

TEST_F(KindTemplateTest, ABrokenKindTemplateIsRefusedWithAMessageNamingTheField)
{
    for (const BadTemplate& bad : BAD_TEMPLATES)
    {
        SCOPED_TRACE(bad.file);
        const engine::JsonResult parsed = engine::Assets::LoadJson(bad.file);
        ASSERT_TRUE(parsed.IsOk()) << parsed.error;
        std::vector<std::string> errors;
        constexpr std::string_view CALLER_KEYS[] = {"prefabType"};
        EXPECT_EQ(engine::Templates::FromJson(parsed.value, bad.file, "Bad", &errors, CALLER_KEYS), nullptr);
        ASSERT_FALSE(errors.empty());
        bool isNamed = false;
        for (const std::string& e : errors)
            isNamed = isNamed || e.find(bad.field) != std::string::npos;
        EXPECT_TRUE(isNamed) << errors.front();
    }
}
