#pragma once

#include "platform/draw/Drawable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace engine
{
class JsonReader;
}

/// A floating number over a unit (damage, healing) or a short word ("Resist"). A pooled effect: it
/// rises and falls, fades at the end of its life, and its template returns it to the pool
/// (SetInActiveAfterTime). Drawn as text in world space on the overlay layer.
class HealthTick final : public engine::DrawableOf<HealthTick>
{
public:
    /// How a number is drawn.
    enum class DisplayType
    {
        NORMAL = 0,
        FIRE = 1,
        POISON = 2,
        CRIT = 3,
        HEALING = 4,
    };

    /// One piece of text: the number, or one of its shadows. Holds its characters inline so a tick
    /// can be given a new text every hit without touching the heap.
    struct Text
    {
        static constexpr std::size_t CAPACITY = 31;
        std::array<char, CAPACITY + 1> characters{};
        std::size_t length = 0;
        engine::Color color = engine::Color::Black();
        engine::Color authoredColor = engine::Color::Black(); ///< `color` as authored; restored each life
        float fontSize = 30.f;               ///< pixels at 1x
        bool isBold = false;
        engine::Vec2 offsetWorld;            ///< from the tick's position (shadows sit a little off)

        std::string_view View() const { return {characters.data(), length}; }
        /// Replaces the text, cut to CAPACITY characters.
        void Set(std::string_view value);
        /// Puts `prefix` in front of the text.
        void Prepend(std::string_view prefix);
    };

    // authored
    Text text;
    std::vector<Text> shadowTexts;           ///< drawn before `text`, in their own colours
    engine::Color normalColor = engine::Color::Black();
    engine::Color magicColor = engine::Color::Black();
    engine::Color trueColor = engine::Color::Black();
    engine::Color healingColor{0.f, 1.f, 0.f, 1.f};
    engine::Color expColor{1.f, 0.92f, 0.016f, 1.f};
    float initialUpSpeed = 6.f;              ///< world units per second
    float minSize = 25.f;
    float maxSize = 40.f;
    float maxPercent = 0.5f;
    bool isFontStyleBold = false;            ///< the usual style: italic (not bold)
    float lifeTime = 0.7f;                   ///< seconds
    /// A dark border round every letter, so a number reads over sky, grass and snow alike; it fades
    /// with the text. Size in design points; 0 draws none.
    engine::Color outlineColor{0.f, 0.f, 0.f, 0.85f};
    float outlineSize = 2.f;

    // live state
    engine::Vec3 velocity;                   ///< world units per second
    float elapsedTime = 0.f;                 ///< seconds since init
    DisplayType displayType = DisplayType::NORMAL;

    HealthTick() { sortingLayer = engine::SortingLayers::OVERLAY; }

    /// Starts a tick showing `message` at `position` (then 5 in front), drifting along `direction`.
    void Init(int direction, engine::Vec3 position, std::string_view message, DisplayType type, bool isCrit,
              float percentOfTotal);
    /// The same for an amount, written with thousands separators (0 gives an empty text) and sized by
    /// how much of the unit's health it is.
    void Init(int direction, engine::Vec3 position, int amount, DisplayType type, bool isCrit, float percentOfTotal);
    /// Sizes the text: nothing when `percentOfTotal` <= 0.
    void AdjustSize(int amount, bool isCrit, float percentOfTotal);

    // one number per target
    /// Seconds after it appears during which a tick takes in the next amount of its target.
    static constexpr float MERGE_SECONDS = 0.35f;
    /// Marks the tick as the number of `target` in its life `life` (any stable address; not owned).
    void SetOwner(const void* target, std::uint32_t life)
    {
        owner = target;
        ownerLife = life;
    }
    /// Whether a new amount of that kind for that target should be added to this tick instead of a new
    /// tick of its own: it is still showing, young, the same target and life, and of `type`.
    bool CanMerge(const void* target, std::uint32_t life, DisplayType type) const;
    /// Adds `more` to the number shown (a second blow, arrows of one volley), sized by the sum's share
    /// `percentOfTotal` of the target's health. Allocates nothing.
    void Merge(int more, float percentOfTotal);
    /// The amount now shown (0 for a word tick).
    int Amount() const { return amount; }
    /// Sets the first text alone (for word ticks such as "Resist"), and its shadows'.
    void SetText(std::string_view message);
    /// Sets the text of the first tick under `effect` (the effect's own or a child's), if it has one:
    /// the "+25" of a gold popup, the "Block" of a block tick.
    static void SetTextOn(engine::GameObject& effect, std::string_view message);

    /// The colour of a display type.
    engine::Color ColorOf(DisplayType type) const;
    /// Writes `amount` with thousands separators ("#,###": 0 gives "") into `out`; returns its length.
    static std::size_t FormatAmount(int amount, std::array<char, 16>& out);

    /// Each life of the pooled effect starts afresh: no age, no drift, the authored colours (a faded
    /// tick is not faded again when it is taken next).
    void OnEnable() override;
    void Update() override;
    void Draw(engine::Canvas& canvas) override;

    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

private:
    void ForEachText(auto&& action);
    void ShowAmount();

    int amount = 0;                ///< the number shown
    bool isCriticalHit = false;
    const void* owner = nullptr;   ///< the target whose number this is; not owned
    std::uint32_t ownerLife = 0;
};
