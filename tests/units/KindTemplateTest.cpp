/*
 * Checks unit templates as they are loaded from data, without fighting a battle. One test walks a
 * table of deliberately broken templates and expects each to be refused with a message naming the
 * faulty field. The other loads the shipped variants beside the models they derive from and
 * compares class, kind, equipment, colour and size. The fixture points the asset loader at the
 * broken set, so the second test has to redirect it first.
 */
#include "../battle/BattleTestSupport.h"
#include "battle/Unit.h"
#include "EngineFixture.h"
#include "platform/animation/SkeletonRenderer.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/Templates.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace
{
class KindTemplateTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::SetLogQuiet(true);
        // Registered before a template is loaded, since the loader has to know the behaviours that
        // the template data names.
        RegisterBattleBehaviours();
        engine::Assets::SetDataFolder(TORVANE_FIXTURES_DIR "/kinds");
    }
    // The data folder and the quiet log are settings outside the fixture object, so they are put
    // back here; otherwise they would carry over into later tests.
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

// Each row pairs a template file with the field its refusal must mention. The field is spelled as
// the message spells it, so renaming one in the loader means changing its row too.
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
    {"zavazezo-without-stun-animation", "stunAnimation"},
    {"zavazezo-zero-stun-duration", "stunDuration"},
    {"healer-without-healing-animation", "healingAnimation"},
    {"healer-negative-heal", "healAmount"},
};
} // namespace

TEST_F(KindTemplateTest, ABrokenKindTemplateIsRefusedWithAMessageNamingTheField)
{
    for (const BadTemplate& bad : BAD_TEMPLATES)
    {
        SCOPED_TRACE(bad.file);
        ExpectTemplateRefusedNaming(bad.file, bad.field);
    }
}

TEST_F(KindTemplateTest, TheNamedVariantsAreTheirModelsKindsRecognisableByEquipmentColourAndSize)
{
    // Replaces the folder of broken templates chosen in SetUp with the real assets; TearDown
    // resets it afterwards.
    engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
    struct Variant
    {
        const char* file;
        const char* model; // the template it is made from
        UnitType kind;
        const char* helm;
        const char* weapon;
    };
    const Variant variants[] = {
        {"Units/RuriduzuzeGeneral", "Units/Ruriduzuze", UnitType::RURIDUZUZE_GENERAL, "helm3", "sword4"},
        {"Units/ArcherElite", "Units/Archer", UnitType::ARCHER_ELITE, "helm2", "bow3"},
        {"Units/RuriduzuzeEndlessDeads", "Units/Ruriduzuze", UnitType::RURIDUZUZE_ENDLESS_DEADS, "helm1",
         "sword2"},
    };
    for (const Variant& v : variants)
    {
        SCOPED_TRACE(v.file);
        engine::GameObject* variant = engine::Templates::Load(v.file);
        engine::GameObject* model = engine::Templates::Load(v.model);
        ASSERT_NE(variant, nullptr);
        ASSERT_NE(model, nullptr);
        const Unit* unit = variant->GetComponent<Unit>();
        const Unit* base = model->GetComponent<Unit>();
        ASSERT_NE(unit, nullptr);
        // Applied to the dereferenced pointers, typeid compares the actual classes of the two
        // objects, not the Unit type they are both held by.
        EXPECT_EQ(typeid(*unit), typeid(*base)) << "a variant is a template of its model's class";
        EXPECT_EQ(unit->type, v.kind);
        EXPECT_EQ(unit->prefabType, v.kind);
        EXPECT_EQ(unit->slot_helm, v.helm);
        EXPECT_EQ(unit->slot_weapon, v.weapon);
        EXPECT_NE(unit->slot_helm, base->slot_helm);
        const engine::GameObject* figure = variant->FindChild("Skeleton");
        const engine::GameObject* modelFigure = model->FindChild("Skeleton");
        ASSERT_NE(figure, nullptr);
        ASSERT_NE(modelFigure, nullptr);
        const auto* look = figure->GetComponent<engine::SkeletonRenderer>();
        ASSERT_NE(look, nullptr);
        EXPECT_FALSE(look->tint == modelFigure->GetComponent<engine::SkeletonRenderer>()->tint)
            << "the variant's colour sets it apart";
        // Equal size is accepted: a variant may be larger than its model but not smaller, while
        // its helm and tint must differ.
        EXPECT_GE(figure->GetTransform().LocalScale().x, modelFigure->GetTransform().LocalScale().x);
    }
}
