/*
 * Fills and shows the briefing before a battle, and starts the battle when it is closed. Load
 * finds the widgets if Awake has not yet done so, sets the texts and activates the object. The
 * close button leads to Close, which hides the scroll, restores the time scale and hands over to
 * GameUI. Stopping the clock is left to the caller, as Load does not touch the time scale.
 */
#include "control/StartOfGameScroll.h"

#include "battle/BattleServices.h"
#include "battle/GameUI.h"
#include "battle/Level.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/Localization.h"
#include "platform/draw/Camera.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"

namespace
{
// Texts are drawn line by line as written: a long description is broken between words so that no
// line runs past about this many characters (the auto-shrinking text takes care of the rest).
constexpr std::size_t DESCRIPTION_LINE_CHARS = 54;

// Greedy wrapping that keeps the newlines already in the text. With a limit of 10, "gold mine is
// far" becomes "gold mine" and "is far", since 9 + 1 + 2 exceeds 10. Lengths are counted in bytes,
// and a word longer than the limit stays whole on its own line.
std::string BreakIntoLines(std::string_view text, std::size_t lineChars)
{
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t lineLength = 0;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find_first_of(" \n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(start, end - start);
        if (lineLength > 0 && lineLength + 1 + word.size() > lineChars)
        {
            out += '\n';
            lineLength = 0;
        }
        else if (lineLength > 0)
        {
            out += ' ';
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
        if (end < text.size() && text[end] == '\n')
        {
            out += '\n';
            lineLength = 0;
        }
        // Steps over the separator; after the last word this passes the end of the text and ends
        // the loop.
        start = end + 1;
    }
    return out;
}
} // namespace

void StartOfGameScroll::Awake()
{
    FindPieces();
}

void StartOfGameScroll::FindPieces()
{
    if (hasFoundPieces)
        return;
    // Set before the search so that Awake and Load together bind the close button once. A second
    // listener would call Close twice per click.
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
    {
        // Resolved here rather than passed as a key, because the line breaks need the final text.
        // Without a Localization instance the key itself is shown.
        const std::string text = engine::Localization::instance
                                     ? engine::Localization::instance->Get(level.description)
                                     : level.description;
        description->SetText(BreakIntoLines(text, DESCRIPTION_LINE_CHARS));
    }
    if (objective)
        objective->SetKey(level.toWin);
    Object().SetActive(true);
    const engine::Vec3 at = engine::Camera::main ? engine::Camera::main->Position() : engine::Vec3{};
    GetBattleServices().PlaySound("ScrollOpen", at, 1.f, 1, BattleServices::MIXER_GROUP::UI, false);
}

void StartOfGameScroll::Close()
{
    // Makes a repeated call harmless: the battle is not started a second time.
    if (!IsShown())
        return;
    Object().SetActive(false);
    engine::Time::SetTimeScale(1.f);
    engine::Log("Briefing closed: the battle starts");
    // When the HUD is absent or not yet set up, the scroll still closes and time still runs, but
    // StartGame is not called.
    if (GameUI::instance && GameUI::instance->isSetUp)
        GameUI::instance->StartGame();
}

bool StartOfGameScroll::IsShown() const
{
    // A hidden parent also counts as not shown, and Close then does nothing.
    return Object().IsActiveInHierarchy();
}
