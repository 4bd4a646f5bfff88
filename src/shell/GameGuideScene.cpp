// The unit guide ("GameGuide"): every kind the player can build, one at a time, standing on the
// forest battlefield as the game draws it, with its price, health, damage, population, training time
// and what it is for. The numbers are read from the unit templates, so the guide always tells what
// the battle does. Tabs along the bottom choose the kind; Back and the back key return to the main
// menu.

#include "battle/Unit.h"
#include "campaign/UnitPreview.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/data/Localization.h"
#include "platform/draw/Camera.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/flow/MenuMusic.h"
#include "shell/flow/ScreenKit.h"
#include "units/Archer.h"
#include "units/Giant.h"
#include "units/Miner.h"
#include "units/Spearman.h"
#include "units/Swordman.h"
#include "units/Zavazezo.h"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <cmath>
#include <string>

using namespace engine;

namespace
{
constexpr std::array<UnitType, 6> GUIDE_KINDS = {UnitType::MINER,    UnitType::RURIDUZUZE, UnitType::ARCHER,
                                                 UnitType::ZOVUVAZI, UnitType::ZAVAZEZO,   UnitType::GIANT};
constexpr float FIGURE_FEET_Y = -3.f;    // world y the figure stands at, above the tabs
constexpr float FIGURE_SCREEN_X = 0.24f; // of the screen width, left of the details panel
constexpr float HUMAN_SCALE = 1.7f;
constexpr float GIANT_SCALE = 0.95f;

std::string Localised(std::string_view key)
{
    return Localization::instance ? std::string(Localization::instance->Get(key)) : std::string(key);
}

/// The kind's name as the texts know it: "unit_ruriduzuze".
std::string LowerKindKey(std::string_view prefix, UnitType type)
{
    std::string key = fmt::format("{}{}", prefix, NameOfEnum<UnitType>(UNIT_TYPE_NAMES, type));
    for (std::size_t i = prefix.size(); i < key.size(); ++i)
        key[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[i])));
    return key;
}

/// What one kind of the guide shows, read from its template.
struct GuideEntry
{
    int cost = 0;
    int health = 0;
    int damage = 0;
    int population = 0;
    int buildSeconds = 0;
    std::string specialKey; // the kind's own number: what it is
    std::string specialValue;
};

/// The guide's numbers of `type` from its unit template; false when the template did not load.
bool ReadEntry(UnitType type, GuideEntry& entry)
{
    GameObject* templateObject = UnitPreview::LoadTemplate(type);
    if (!templateObject)
        return false;
    const Unit& unit = *templateObject->GetComponent<Unit>();
    entry.cost = unit.cost;
    entry.health = static_cast<int>(std::lround(unit.maxHealth));
    entry.damage = static_cast<int>(std::lround(unit.attackDamage));
    entry.population = unit.population;
    entry.buildSeconds = unit.buildTime;
    if (const auto* miner = dynamic_cast<const Miner*>(&unit))
    {
        entry.specialKey = "guide_gold_per_trip";
        entry.specialValue = fmt::format("{}", miner->bagSize);
    }
    else if (const auto* swordman = dynamic_cast<const Swordman*>(&unit))
    {
        entry.specialKey = "guide_leap_damage";
        entry.specialValue = fmt::format("{}", static_cast<int>(std::lround(swordman->jumpAttackDamage)));
    }
    else if (const auto* archer = dynamic_cast<const Archer*>(&unit))
    {
        entry.specialKey = "guide_range";
        entry.specialValue = fmt::format("{}", static_cast<int>(std::lround(archer->range)));
    }
    else if (const auto* spearman = dynamic_cast<const Spearman*>(&unit))
    {
        entry.specialKey = "guide_spear_damage";
        entry.specialValue = fmt::format("{}", static_cast<int>(std::lround(spearman->spearDamage)));
    }
    else if (const auto* zavazezo = dynamic_cast<const Zavazezo*>(&unit))
    {
        // The wizard fights with its stun blast and its minions, not with blows.
        entry.damage = static_cast<int>(std::lround(zavazezo->stunDamage));
        entry.specialKey = "guide_stun_seconds";
        entry.specialValue = fmt::format("{:g}", zavazezo->stunDuration);
    }
    else if (const auto* giant = dynamic_cast<const Giant*>(&unit))
    {
        entry.specialKey = "guide_hits_at_once";
        entry.specialValue = fmt::format("{}", giant->numberOfUnitsHitAtOnce);
    }
    GameObject::Destroy(templateObject);
    return true;
}

/// The guide's logic: one figure on the field and the details of the kind chosen by the tabs.
class GameGuideScreen final : public BehaviourOf<GameGuideScreen>
{
public:
    GameObject* layout = nullptr;

    void Start() override
    {
        kindName = FindWidget<UiText>(*layout, "KindName");
        role = FindWidget<UiText>(*layout, "Role");
        for (const char* name : {"Cost", "Health", "Damage", "Population", "BuildTime", "Special"})
            values.push_back(FindWidget<UiText>(*layout, fmt::format("{}Value", name)));
        specialLabel = FindWidget<UiText>(*layout, "SpecialLabel");
        for (std::size_t i = 0; i < GUIDE_KINDS.size(); ++i)
        {
            const std::string tabName =
                fmt::format("Tab{}", NameOfEnum<UnitType>(UNIT_TYPE_NAMES, GUIDE_KINDS[i]));
            auto* tab = FindWidget<UiToggle>(*layout, tabName);
            tabs.push_back(tab);
            if (tab)
                tab->onValueChanged.AddListener(
                    [this, i](bool isOn)
                    {
                        if (!isOn)
                            return;
                        ScreenKit::PlayClick();
                        Show(i);
                    });
        }
        // The swordsman first, the heart of every army.
        constexpr std::size_t FIRST = 1;
        if (tabs[FIRST])
            tabs[FIRST]->SetIsOnWithoutNotify(true);
        for (std::size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i] && i != FIRST)
                tabs[i]->SetIsOnWithoutNotify(false);
        Show(FIRST);
    }

    void Show(std::size_t index)
    {
        const UnitType type = GUIDE_KINDS[index];
        if (figure)
            GameObject::Destroy(&figure->Object());
        figure = nullptr;
        const Camera* camera = Camera::main;
        const float left = camera ? camera->Position().x - camera->ViewWidth() / 2.f : -8.9f;
        const float width = camera ? camera->ViewWidth() : 17.8f;
        const float x = left + FIGURE_SCREEN_X * width;
        const float scale = type == UnitType::GIANT ? GIANT_SCALE : HUMAN_SCALE;
        figure = UnitPreview::Create(type, {x, FIGURE_FEET_Y, FIGURE_FEET_Y}, scale, false, false, false);
        GuideEntry entry;
        const bool isRead = ReadEntry(type, entry);
        if (kindName)
            kindName->SetKey(LowerKindKey("unit_", type));
        if (role)
            role->SetKey(LowerKindKey("guide_role_", type));
        const std::string numbers[] = {
            isRead ? fmt::format("{} {}", entry.cost, Localised("guide_gold")) : "?",
            isRead ? fmt::format("{}", entry.health) : "?",
            isRead ? fmt::format("{}", entry.damage) : "?",
            isRead ? fmt::format("{}", entry.population) : "?",
            isRead ? fmt::format("{} s", entry.buildSeconds) : "?",
            entry.specialValue,
        };
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i])
                values[i]->SetText(numbers[i]);
        if (specialLabel)
        {
            if (entry.specialKey.empty())
                specialLabel->SetText("");
            else
                specialLabel->SetKey(entry.specialKey);
        }
        Log(fmt::format("Guide: {} costs {}, health {}, damage {}",
                        NameOfEnum<UnitType>(UNIT_TYPE_NAMES, type), entry.cost, entry.health, entry.damage));
    }

private:
    UnitPreview* figure = nullptr;
    UiText* kindName = nullptr;
    UiText* role = nullptr;
    UiText* specialLabel = nullptr;
    std::vector<UiText*> values;
    std::vector<UiToggle*> tabs; // in GUIDE_KINDS order; null where the layout lacks one
};

void BuildGameGuide()
{
    ScreenKit::ShowBackdrop("Forest");
    MenuMusic::Create();
    GameObject* layout = ScreenKit::InstantiateLayout("Layouts/GameGuide");
    if (!layout)
        return;
    ScreenKit::BindSceneButton(*layout, "BackButton", "MainMenu");
    BackKey::Create([] { LoadingScreen::LoadLevel("MainMenu"); });
    auto* screen = GameObject::Create("GameGuideScreen")->AddComponent<GameGuideScreen>();
    screen->layout = layout;
}
} // namespace

void RegisterGameGuideScene()
{
    SceneManager::Register("GameGuide", &BuildGameGuide);
}
