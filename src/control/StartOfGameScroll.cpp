#include "control/StartOfGameScroll.h"

#include "battle/BattleServices.h"
#include "battle/GameUI.h"
#include "battle/Level.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/UiLayout.h"
#include "platform/UiWidgets.h"

void StartOfGameScroll::Awake()
{
    FindPieces();
}

void StartOfGameScroll::FindPieces()
{
    if (hasFoundPieces)
        return;
    hasFoundPieces = true;
    const engine::GameObject& root = Object();
    title = engine::FindWidget<engine::UiText>(root, "Title");
    description = engine::FindWidget<engine::UiText>(root, "Description");
    objective = engine::FindWidget<engine::UiText>(root, "Objective");
    closeButton = engine::FindWidget<engine::UiButton>(root, "CloseButton");
    if (closeButton)
        closeButton->onClick.AddListener([this] { Close(); });
}

void StartOfGameScroll::Load(const Level& level)
{
    FindPieces();
    if (title)
        title->SetKey(level.title);
    if (description)
        description->SetKey(level.description);
    if (objective)
        objective->SetKey(level.toWin);
    Object().SetActive(true);
    const engine::Vec3 at = engine::Camera::main ? engine::Camera::main->Position() : engine::Vec3{};
    GetBattleServices().PlaySound("ScrollOpen", at, 1.f, 1, BattleServices::MIXER_GROUP::UI, false);
}

void StartOfGameScroll::Close()
{
    if (!IsShown())
        return;
    Object().SetActive(false);
    engine::Time::SetTimeScale(1.f);
    engine::Log("Briefing closed: the battle starts");
    if (GameUI::instance && GameUI::instance->isSetUp)
        GameUI::instance->StartGame();
}

bool StartOfGameScroll::IsShown() const
{
    return Object().IsActiveInHierarchy();
}
