#pragma once

#include "platform/core/GameObject.h"

#include <string_view>

namespace engine
{
class UiText;
}
class Personality;

/// The battle HUD's speech box for the tournament opponent ("PersonalityMessage" in the HUD layout):
/// the opponent's portrait ("PersonalityImages", whose children are named after the personality types
/// in lower case) and the line ("Contents" with "PersonalityMessageText" and, optionally, the
/// opponent's name in "PersonalityName"). A line stays 5 s of game
/// time, counted only while the tip panel is down; the line itself hides while a tip is up.
class PersonalityMessage final : public engine::BehaviourOf<PersonalityMessage>
{
public:
    /// Seconds of game time a line stays.
    static constexpr float SHOW_SECONDS = 5.f;

    /// Finds its pieces.
    void Awake() override;
    /// The portrait and name of the level's opponent (the portrait made from
    /// "Tournament/Profiles/<Name>" the first time), every other portrait hidden; the display time
    /// starts at 0.
    void OnEnable() override;
    /// Counts the display time and hides the box after 5 s; the line shows while no tip is up.
    void Update() override;
    /// Shows `text`, restarting the display (the box is hidden and shown again).
    void Say(std::string_view text);

    /// Shows the portrait of `personality` among the children of `holder` (named after the
    /// personality types in lower case; made from "Tournament/Profiles/<Name>" the first time), every
    /// other child hidden. Returns false, everything hidden, without a personality or its picture.
    static bool ShowPortrait(engine::GameObject& holder, const Personality* personality);

    engine::GameObject* personalityImages = nullptr; ///< "PersonalityImages"
    engine::GameObject* contents = nullptr;          ///< "Contents"
    engine::UiText* text = nullptr;                  ///< "PersonalityMessageText"
    engine::UiText* nameText = nullptr;              ///< "PersonalityName"; optional
    float t = 0.f;                                   ///< seconds shown

private:
    void FindPieces();
    bool IsTipShowing() const;
    bool hasFoundPieces = false;
};
