/*
 * Shows an opponent's line for a limited time by switching its own object on and off. Saying a
 * line forces a fresh enable, which resets the timer and picks name and portrait from the current
 * level; the updates then count the time and switch the object off. A tip on the HUD hides the
 * contents and holds the count, while the object itself stays active so that updates can go on.
 * Portraits are created on demand and kept under their holder for reuse.
 */
#include "control/PersonalityMessage.h"

#include "battle/Level.h"
#include "control/Hud.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Templates.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace
{
// The cast to unsigned char matters: tolower is undefined for negative values, which a plain char
// can hold.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}
} // namespace

void PersonalityMessage::FindPieces()
{
    // Awake, OnEnable and Say all come through here, and whichever runs first does the search.
    if (hasFoundPieces)
        return;
    hasFoundPieces = true;
    personalityImages = engine::FindWidgetObject(Object(), "PersonalityImages");
    contents = engine::FindWidgetObject(Object(), "Contents");
    text = engine::FindWidget<engine::UiText>(Object(), "PersonalityMessageText");
    if (engine::GameObject* name = engine::FindWidgetObject(Object(), "PersonalityName"))
        nameText = name->GetComponent<engine::UiText>();
}

void PersonalityMessage::Awake()
{
    FindPieces();
}

void PersonalityMessage::OnEnable()
{
    FindPieces();
    t = 0.f;
    const Level* level = Level::instance;
    if (nameText)
        nameText->SetText(level && level->personality ? level->personality->name : std::string());
    if (personalityImages)
        ShowPortrait(*personalityImages, level ? level->personality.get() : nullptr);
}

bool PersonalityMessage::ShowPortrait(engine::GameObject& holder, const Personality* personality)
{
    // Empty without a personality, which also skips the loading below.
    const std::string wanted = personality ? Lower(Personality::TypeName(personality->type)) : "";
    bool hasPortrait = false;
    for (engine::GameObject* child : holder.Children())
        hasPortrait = hasPortrait || Lower(child->Name()) == wanted;
    // The portraits are the ladder's profile pictures; each holder makes the one it needs the first time.
    if (!wanted.empty() && !hasPortrait)
    {
        const std::string path = fmt::format("Tournament/Profiles/{}", Personality::PictureName(personality->type));
        if (engine::Assets::Exists(path + ".json"))
            if (engine::GameObject* picture = engine::Templates::Load(path))
            {
                // The holder gets its own copy, so the loaded object is destroyed afterwards.
                engine::GameObject* portrait = engine::GameObject::Instantiate(*picture, &holder);
                engine::GameObject::Destroy(picture);
                // The new name is what the search above matches, so the next call finds this
                // portrait instead of loading another.
                portrait->SetName(wanted);
                hasPortrait = true;
            }
    }
    // If no picture was found, this hides every child, so no other opponent's portrait stays up.
    for (engine::GameObject* child : holder.Children())
        child->SetActive(hasPortrait && Lower(child->Name()) == wanted);
    return hasPortrait;
}

bool PersonalityMessage::IsTipShowing() const
{
    const Hud* hud = Hud::instance;
    return hud && hud->tutorialMessage && hud->tutorialMessage->IsActiveInHierarchy();
}

void PersonalityMessage::Update()
{
    const bool isTipShowing = IsTipShowing();
    // Equal flags mean the contents are in the wrong state: tip up and contents active, or both
    // off. Otherwise nothing is written.
    if (contents && contents->IsActiveSelf() == isTipShowing)
        contents->SetActive(!isTipShowing);
    // Leaving before the count keeps the rest of the time: a line interrupted after 2 seconds
    // still has 3 to go.
    if (isTipShowing)
        return;
    t += engine::Time::FrameTime();
    if (t > SHOW_SECONDS)
        Object().SetActive(false);
}

void PersonalityMessage::Say(std::string_view line)
{
    FindPieces();
    // Switching off and on makes OnEnable run even if the box is already visible, so a second line
    // gets its full time.
    Object().SetActive(false);
    Object().SetActive(true);
    if (text)
        text->SetText(line);
}
