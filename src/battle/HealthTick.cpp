/*
 * Runs the floating texts that pop up over units, from their start to their fade. Init sets place,
 * drift, colour and characters; Update then moves and fades the tick, and Draw paints shadows and
 * main text. An amount tick can take in later hits: the caller marks it with SetOwner, asks
 * CanMerge and calls Merge, which rewrites the digits and the size. OnEnable wipes the previous
 * life, owner and velocity included, so Init and SetOwner must come after the object is switched
 * on.
 */
#include "battle/HealthTick.h"

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/JsonReader.h"
#include "platform/draw/ColorText.h"

#include <algorithm>
#include <cstdlib>

// Movement: a tick starts with a small sideways push along the blow and an upward speed, then falls
// under a light gravity with air drag (damage) or just slows down (healing, which floats up). From 80 %
// of its life on, every text fades out.

namespace
{

void ReadText(engine::JsonReader& r, HealthTick::Text& text)
{
    text.Set(r.String("text", ""));
    text.color = engine::ReadColor(r, "color", text.color);
    // Update fades color in place, so the authored value is kept apart for OnEnable to restore.
    text.authoredColor = text.color;
    text.fontSize = r.Float("fontSize", text.fontSize);
    text.isBold = r.Bool("isBold", text.isBold);
    text.offsetWorld = r.Vec2("offset", text.offsetWorld);
    if (text.fontSize <= 0.f)
        r.AddError("fontSize", "a text needs a positive font size");
}
} // namespace

void HealthTick::Text::Set(std::string_view value)
{
    // The array has one slot more than CAPACITY, so the terminator fits even behind a text cut to
    // 31.
    length = std::min(value.size(), CAPACITY);
    std::copy_n(value.data(), length, characters.data());
    characters[length] = '\0';
}

void HealthTick::Text::Prepend(std::string_view prefix)
{
    const std::size_t shift = std::min(prefix.size(), CAPACITY);
    // The prefix wins over the tail: a full text of 31 with a prefix of 1 keeps 30 characters and
    // drops the last.
    const std::size_t kept = std::min(length, CAPACITY - shift);
    // Source and target overlap and the text moves right, so it is copied from its end; a forward
    // copy would overwrite characters not yet moved. "25" with "+" has shift 1 and kept 2, giving
    // "+25".
    std::copy_backward(characters.data(), characters.data() + kept, characters.data() + shift + kept);
    std::copy_n(prefix.data(), shift, characters.data());
    length = shift + kept;
    characters[length] = '\0';
}

void HealthTick::SetText(std::string_view message)
{
    ForEachText([&](Text& t) { t.Set(message); });
}

void HealthTick::SetTextOn(engine::GameObject& effect, std::string_view message)
{
    if (HealthTick* tick = effect.GetComponentInChildren<HealthTick>())
        tick->SetText(message);
}

void HealthTick::OnEnable()
{
    elapsedTime = 0.f;
    velocity = {};
    amount = 0;
    owner = nullptr;
    ForEachText([](Text& t) { t.color = t.authoredColor; });
}

void HealthTick::ForEachText(auto&& action)
{
    action(text);
    for (Text& shadow : shadowTexts)
        action(shadow);
}

engine::Color HealthTick::ColorOf(DisplayType type) const
{
    // NORMAL is a fixed red; normalColor is reached just by a value outside the five named types.
    switch (type)
    {
    case DisplayType::NORMAL:
        return {1.f, 0.f, 0.f, 1.f};
    case DisplayType::FIRE:
        return {1.f, 165.f / 255.f, 0.f, 1.f};
    case DisplayType::POISON:
        return {0.f, 1.f, 0.f, 1.f};
    case DisplayType::CRIT:
        return {1.f, 0.92f, 0.016f, 1.f};
    case DisplayType::HEALING:
        return healingColor;
    }
    return normalColor;
}

void HealthTick::Init(int direction, engine::Vec3 position, std::string_view message, DisplayType type,
                      bool isCrit, float percentOfTotal)
{
    engine::Random& random = engine::Random::Looks();
    const float r1 = random.Value();
    const float r2 = random.Value();
    // direction carries the sign of the sideways push. With direction 1, initialUpSpeed 6 and both
    // random values 0.5, the velocity is (0.6, 5.2).
    velocity = {r1 * 1.5f * static_cast<float>(direction) * 0.8f, (initialUpSpeed + r2) * 0.8f, 0.f};
    position.z -= 5.f;
    ObjectTransform().SetPosition(position);
    elapsedTime = 0.f;
    displayType = type;
    const engine::Color colour = ColorOf(type);
    ForEachText([&](Text& t) { t.Set(message); });
    // The shadows keep their own colours; the main text alone shows the type.
    text.color = colour;
    if (type == DisplayType::HEALING)
        ForEachText([](Text& t) { t.Prepend("+"); });
}

void HealthTick::Init(int direction, engine::Vec3 position, int newAmount, DisplayType type, bool isCritical,
                      float percentOfTotal)
{
    // Places the tick with an empty message. ShowAmount then replaces the text, so amount has to
    // be set before it, and for HEALING its Set also wipes the "+" left by this call.
    Init(direction, position, std::string_view(), type, isCritical, percentOfTotal);
    amount = newAmount;
    isCriticalHit = isCritical;
    ShowAmount();
    AdjustSize(amount, isCriticalHit, percentOfTotal);
}

void HealthTick::ShowAmount()
{
    std::array<char, 16> digits{};
    const std::size_t length = FormatAmount(amount, digits);
    const std::string_view text(digits.data(), length);
    ForEachText([&](Text& t) { t.Set(text); });
    if (displayType == DisplayType::HEALING)
        ForEachText([](Text& t) { t.Prepend("+"); });
}

bool HealthTick::CanMerge(const void* target, std::uint32_t life, DisplayType type) const
{
    // A null target is refused first, since it would match the null owner that OnEnable leaves.
    // The life number tells apart two lives at the same address. Merge does not reset elapsedTime,
    // so the window runs from the first hit, however many follow.
    return target && owner == target && ownerLife == life && displayType == type && elapsedTime < MERGE_SECONDS &&
           Object().IsActiveInHierarchy();
}

void HealthTick::Merge(int more, float percentOfTotal)
{
    amount += more;
    ShowAmount();
    // A merge brings no critical flag of its own; the one from Init goes on deciding weight and
    // extra size.
    AdjustSize(amount, isCriticalHit, percentOfTotal);
}

void HealthTick::AdjustSize(int amount, bool isCrit, float percentOfTotal)
{
    if (percentOfTotal <= 0.f)
        return;
    // With the default sizes a share of 0.25 gives 32.5. An amount of 150 adds 150 / 75 = 2, in
    // whole steps, and a critical hit 5 more: 39.5, applied as 39. Above maxPercent the amount no
    // longer counts and the base is maxSize + 10.
    float size = engine::Lerp(minSize, maxSize, percentOfTotal / maxPercent);
    if (percentOfTotal > maxPercent)
        size = maxSize + 10.f;
    else
        size += static_cast<float>(amount / 75);
    bool isBold = isFontStyleBold;
    if (isCrit)
    {
        isBold = true;
        size += 5.f;
    }
    const float applied = static_cast<float>(static_cast<int>(size));
    ForEachText(
        [&](Text& t)
        {
            t.fontSize = applied;
            t.isBold = isBold;
        });
}

std::size_t HealthTick::FormatAmount(int amount, std::array<char, 16>& out)
{
    // "#,###": no digit is forced, so 0 writes nothing.
    if (amount == 0)
        return 0;
    char reversed[16];
    std::size_t n = 0;
    // Widened before taking the absolute value, because the lowest int has no positive counterpart
    // in int. Its text, ten digits, three commas and a sign, takes 14 of the 16 places.
    long long value = std::llabs(static_cast<long long>(amount));
    int digits = 0;
    while (value > 0)
    {
        // Digits come out lowest first, so 1234 is stored as "432,1" and turned round below.
        // Testing before a digit is written means no comma can end up in front of the number.
        if (digits > 0 && digits % 3 == 0)
            reversed[n++] = ',';
        reversed[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
        ++digits;
    }
    if (amount < 0)
        reversed[n++] = '-';
    for (std::size_t i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    return n;
}

void HealthTick::Update()
{
    const float dt = engine::Time::FrameTime();
    elapsedTime += dt;
    // With the default lifeTime this starts at 0.56 s. At 60 frames a second each step takes 5 %
    // of the alpha still left.
    if (elapsedTime >= 0.8f * lifeTime)
        ForEachText(
            [&](Text& t)
            {
                engine::Color clear = t.color;
                clear.a = 0.f;
                t.color = engine::Lerp(t.color, clear, dt * 3.f);
            });
    // Relies on HEALING being the last enumerator: a new damage type must be placed before it to
    // get gravity.
    if (displayType < DisplayType::HEALING)
    {
        velocity.y -= dt * 6.f;
        velocity = velocity * 0.98f;
    }
    else
    {
        velocity = velocity * 0.95f;
    }
    engine::Transform& t = ObjectTransform();
    t.SetPosition(t.Position() + velocity * dt);
}

void HealthTick::Draw(engine::Canvas& canvas)
{
    const engine::Vec3 p = ObjectTransform().Position();
    engine::TextStyle style = engine::DefaultTextStyle();
    style.align = engine::TextAlign::CENTER;
    style.verticalAlign = engine::TextVerticalAlign::MIDDLE;
    auto drawOne = [&](const Text& t)
    {
        if (t.length == 0)
            return;
        style.sizePx = canvas.Px(t.fontSize);
        style.color = t.color;
        style.isBold = t.isBold;
        // The main text is told from its shadows by address, so t has to stay a reference. The
        // style is shared between the calls, which is why both branches set the effect.
        if (outlineSize > 0.f && &t == &text)
        {
            style.effect = engine::TextEffect::OUTLINE;
            style.effectColor = outlineColor;
            // Lets the border fade with its letters: 0.85 at a text alpha of 0.5 gives 0.425.
            style.effectColor.a *= t.color.a;
            style.effectSizePx = std::max(1.f, canvas.Px(outlineSize));
        }
        else
            style.effect = engine::TextEffect::NONE;
        canvas.DrawText(t.View(), {p.x + t.offsetWorld.x, p.y + t.offsetWorld.y}, style);
    };
    for (const Text& shadow : shadowTexts)
        drawOne(shadow);
    drawOne(text);
}

std::unique_ptr<engine::Behaviour> HealthTick::FromJson(engine::JsonReader& reader)
{
    auto tick = std::make_unique<HealthTick>();
    engine::JsonReader textReader = reader.Object("text");
    ReadText(textReader, tick->text);
    for (engine::JsonReader& sr : reader.Array("shadowTexts"))
    {
        Text shadow;
        ReadText(sr, shadow);
        tick->shadowTexts.push_back(shadow);
    }
    tick->normalColor = engine::ReadColor(reader, "normalColor", tick->normalColor);
    tick->healingColor = engine::ReadColor(reader, "healingColor", tick->healingColor);
    tick->initialUpSpeed = reader.Float("initialUpSpeed", tick->initialUpSpeed);
    tick->minSize = reader.Float("minSize", tick->minSize);
    tick->maxSize = reader.Float("maxSize", tick->maxSize);
    tick->maxPercent = reader.Float("maxPercent", tick->maxPercent);
    tick->lifeTime = reader.Float("lifeTime", tick->lifeTime);
    tick->outlineColor = engine::ReadColor(reader, "outlineColor", tick->outlineColor);
    tick->outlineSize = reader.Float("outlineSize", tick->outlineSize);
    if (tick->outlineSize < 0.f)
        reader.AddError("outlineSize", "must not be negative");
    // AdjustSize divides by maxPercent, so 0 is refused here.
    if (tick->maxPercent <= 0.f)
        reader.AddError("maxPercent", "must be above 0");
    if (tick->lifeTime <= 0.f)
        reader.AddError("lifeTime", "must be above 0");
    return tick;
}
