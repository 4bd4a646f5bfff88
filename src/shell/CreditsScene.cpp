// The credits ("Credits"): the libraries the game is made with and the licence of each, read from
// the data file "Credits.json", as cards over the snowy battlefield. Back and the back key return to
// the main menu.

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/JsonReader.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/flow/MenuMusic.h"
#include "shell/flow/ScreenKit.h"

#include <fmt/format.h>

#include <string>
#include <vector>

using namespace engine;

namespace
{
// The placement in BuildCredits subtracts 1 from the column to centre the grid, which holds only
// for three columns; change that offset together with this count.
constexpr int COLUMNS = 3;
constexpr float CARD_STEP_X = 312.f; // card width and gap, design points
constexpr float CARD_STEP_Y = 92.f;

// One entry of the "libraries" array; `name` and `licence` are required there, while `use` falls
// back to an empty text.
struct Credit
{
    std::string name;
    std::string licence;
    std::string use;
};

/// The credits of the data file; false (logged, naming the file and field) when it cannot be read.
bool ReadCredits(std::vector<Credit>& credits, std::string& testTools)
{
    constexpr std::string_view FILE = "Credits.json";
    JsonResult parsed = Assets::LoadJson(FILE);
    if (!parsed.IsOk())
    {
        LogError(parsed.error);
        return false;
    }
    JsonReader reader(parsed.value, FILE);
    // Entries are appended as they are read and errors are checked only at the end, so a false
    // result can still leave credits in the list.
    for (JsonReader& entry : reader.RequireArray("libraries"))
        credits.push_back(
            {entry.RequireString("name"), entry.RequireString("licence"), entry.String("use", "")});
    testTools = reader.String("testTools", "");
    reader.WarnUnknownKeys();
    reader.LogMessages();
    return !reader.HasErrors();
}

// Each text is looked up by its widget name and skipped when the card has none, so a layout may
// leave one out.
void FillCard(GameObject& card, const Credit& credit)
{
    if (auto* name = FindWidget<UiText>(card, "Name"))
        name->SetText(credit.name);
    if (auto* licence = FindWidget<UiText>(card, "Licence"))
        licence->SetText(credit.licence);
    if (auto* use = FindWidget<UiText>(card, "Use"))
        use->SetText(credit.use);
}

void BuildCredits()
{
    ScreenKit::ShowBackdrop("Snow");
    MenuMusic::Create();
    GameObject* layout = ScreenKit::InstantiateLayout("Layouts/Credits");
    if (!layout)
        return;
    ScreenKit::BindSceneButton(*layout, "BackButton", "MainMenu");
    BackKey::Create([] { LoadingScreen::LoadLevel("MainMenu"); });

    std::vector<Credit> credits;
    std::string testTools;
    // A failed read does not end the build: the way back is already bound, and whatever entries
    // were read still get their cards.
    if (!ReadCredits(credits, testTools))
        LogError("The credits could not be read in full; see the messages above");
    if (auto* tools = FindWidget<UiText>(*layout, "TestTools"))
        tools->SetText(testTools);
    GameObject* grid = FindWidgetObject(*layout, "Grid");
    GameObject* cardTemplate = FindWidgetObject(*layout, "CreditCard");
    if (!grid || !cardTemplate)
        return;
    for (std::size_t i = 0; i < credits.size(); ++i)
    {
        // Cards fill row by row. For i = 5 the column is 2 and the row is 1, which gives x = (2 -
        // 1) * 312 = 312 and y = 1 * 92 = 92.
        const int column = static_cast<int>(i % COLUMNS);
        const int row = static_cast<int>(i / COLUMNS);
        GameObject* card = GameObject::Instantiate(*cardTemplate, grid);
        card->SetName(fmt::format("Credit{}", i));
        if (auto* place = card->GetComponent<UiRect>())
            place->anchoredPosition = {(static_cast<float>(column) - 1.f) * CARD_STEP_X,
                                       static_cast<float>(row) * CARD_STEP_Y};
        FillCard(*card, credits[i]);
        // Activated last, so the copy is already named, placed and filled when it is switched on.
        card->SetActive(true);
    }
    Log(fmt::format("Credits: {} libraries", credits.size()));
}
} // namespace

void RegisterCreditsScene()
{
    SceneManager::Register("Credits", &BuildCredits);
}
