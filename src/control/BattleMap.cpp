/*
 * Draws the strip and turns touches on it into camera moves. Each Draw has Gather turn the teams,
 * statues, walls, mines and camera into pixel positions in `picture`, and then paints from that
 * reading, back to front. PxOfWorldX and WorldXAt are opposite linear mappings; LookAt uses the
 * second to choose where the camera goes. Both read `GameUI::instance` unchecked, so Gather and
 * LookAt test the battle before calling them.
 */
#include "control/BattleMap.h"

#include "battle/BattleServices.h"
#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "control/UserInterface.h"
#include "platform/draw/Camera.h"
#include "units/Mine.h"

#include <algorithm>
#include <cmath>

// The strip is the field squeezed into a rectangle: x maps linearly from the field's ends (the
// insides of the two castles) to the strip's insides; a unit's depth maps into a band in the lower
// part of the strip, the back edge higher, so the front lane is the bottom of the band as on screen.
// The statues' health bars sit in the top part, over each statue, so a glance reads who is winning.

using engine::Color;
using engine::Vec2;

namespace
{
// Sizes in design points.
constexpr float PAD = 8.f;             // from the strip's ends to the field's ends
// On a strip 100 pixels high the band runs from 52 to 86 pixels below the top edge.
constexpr float BAND_TOP = 0.52f;      // the depth band, as fractions of the strip's height
constexpr float BAND_BOTTOM = 0.86f;
constexpr float MILITARY_DOT = 3.2f;   // radius of a soldier's dot
constexpr float WORKER_DOT = 2.2f;     // a miner's
constexpr float GIANT_DOT = 4.6f;      // a giant's
constexpr float STATUE_BAR_WIDTH = 64.f;
constexpr float STATUE_BAR_HEIGHT = 9.f;

const Color PANEL = Color::FromRgba8(20, 24, 34, 225);
const Color PANEL_BORDER = Color::FromRgba8(0, 0, 0, 160);
const Color GROUND = Color::FromRgba8(86, 110, 70, 200);
const Color VIEW_FILL = Color::FromRgba8(255, 255, 255, 36);
const Color VIEW_EDGE = Color::FromRgba8(255, 255, 255, 220);
const Color FRIENDLY = Color::FromRgba8(90, 156, 255);
const Color ENEMY = Color::FromRgba8(255, 92, 80);
const Color CONTROLLED = Color::FromRgba8(255, 214, 64);
const Color GOLD = Color::FromRgba8(242, 194, 48);
const Color STONE = Color::FromRgba8(196, 196, 188);
const Color BAR_BACK = Color::FromRgba8(0, 0, 0, 200);
const Color BAR_FRAME = Color::FromRgba8(255, 255, 255, 200);

// In design points; Gather multiplies by the strip's scale, so a giant at scale 2 has a radius of
// 9.2 pixels. A kind not listed here gets the soldier's size.
float RadiusOf(const Unit& unit)
{
    switch (unit.type)
    {
    case UnitType::MINER:
    case UnitType::MINION:
        return WORKER_DOT;
    case UnitType::GIANT:
    case UnitType::GIANT_BOSS:
    case UnitType::GIANT_LEADER:
        return GIANT_DOT;
    default:
        return MILITARY_DOT;
    }
}

// Statues are left out because they have marks of their own, and inactive units because they are
// not in play.
bool IsOnField(const Unit& unit)
{
    return !unit.IsDead() && unit.type != UnitType::STATUE && unit.Object().IsActiveInHierarchy();
}
} // namespace

// Reads `fieldMinPx` and `fieldMaxPx` from the picture, so Gather has to set these before its
// first call. With a field from -10 to 30 and a strip from 8 to 408, x = 0 is a quarter of the way
// and lands at 108. A field without width maps to the middle.
float BattleMap::PxOfWorldX(float x, const Picture& p) const
{
    const GameUI& ui = *GameUI::instance;
    const float left = ui.FieldLeftX();
    const float width = ui.FieldRightX() - left;
    // Units beyond the ends (coming out of a castle) are drawn at the end they are at.
    const float t = width > 0.f ? engine::Clamp01((x - left) / width) : 0.5f;
    return p.fieldMinPx + (p.fieldMaxPx - p.fieldMinPx) * t;
}

// Works from the rectangle as it is now and not from `picture`, so it needs no earlier Draw.
// Touches in the padding at either end clamp to that end of the field.
float BattleMap::WorldXAt(float px) const
{
    const GameUI& ui = *GameUI::instance;
    const engine::UiScreenRect r = ScreenRect();
    const float pad = PAD * Scale();
    const float span = r.Width() - 2.f * pad;
    const float t = span > 0.f ? engine::Clamp01((px - r.min.x - pad) / span) : 0.5f;
    return ui.FieldLeftX() + (ui.FieldRightX() - ui.FieldLeftX()) * t;
}

void BattleMap::Gather(Picture& p) const
{
    // Cleared before the early return, so a missing battle leaves an empty picture. Old array
    // entries are not wiped: readers must stop at the counts and look at `hasBattle` first.
    p.hasBattle = false;
    p.dotCount = 0;
    p.mineCount = 0;
    const GameUI* ui = GameUI::instance;
    const engine::Camera* camera = engine::Camera::main;
    if (!ui || !ui->isSetUp || !ui->friendlyTeam || !ui->enemyTeam || !ui->screenEdgeLeft ||
        !ui->screenEdgeRight || !camera)
        return;
    p.hasBattle = true;
    const engine::UiScreenRect r = ScreenRect();
    const float scale = Scale();
    p.fieldMinPx = r.min.x + PAD * scale;
    p.fieldMaxPx = r.max.x - PAD * scale;
    p.bandTopPx = r.min.y + r.Height() * BAND_TOP;
    p.bandBottomPx = r.min.y + r.Height() * BAND_BOTTOM;

    const float cameraX = camera->Position().x;
    const float halfView = GameUI::ScreenWidth() / 2.f;
    // The view reaches half a screen width to each side of the camera: a camera at 5 with a width
    // of 20 covers -5 to 15.
    p.viewMinPx = std::max(p.fieldMinPx, PxOfWorldX(cameraX - halfView, p));
    p.viewMaxPx = std::min(p.fieldMaxPx, PxOfWorldX(cameraX + halfView, p));

    const Unit* controlled = GetBattleServices().PlayerUnit();
    // Index 0 is the player's side and 1 the enemy's, in `statues`, `wallsPx` and `hasWalls`
    // alike; Draw picks its colours by the same index.
    const Team* teams[2] = {ui->friendlyTeam.get(), ui->enemyTeam.get()};
    for (int side = 0; side < 2; ++side)
    {
        const Team& team = *teams[side];
        StatueMark& mark = p.statues[static_cast<std::size_t>(side)];
        const Statue* statue = team.statue;
        mark.isShown = statue && statue->Object().IsActiveInHierarchy();
        if (mark.isShown)
        {
            mark.xPx = PxOfWorldX(statue->Position().x, p);
            // A statue without maximum health shows an empty bar instead of dividing by zero.
            mark.healthFraction =
                statue->maxHealth > 0.f ? engine::Clamp01(statue->health / statue->maxHealth) : 0.f;
        }
        p.hasWalls[static_cast<std::size_t>(side)] = team.wall != nullptr;
        if (team.wall)
            p.wallsPx[static_cast<std::size_t>(side)] = PxOfWorldX(team.wall->GetTransform().Position().x, p);
        for (const Unit* unit : team.units)
        {
            // Units past MAX_DOTS are skipped. The player's team is read first, so it is the
            // enemy's dots that go missing when the array fills.
            if (!unit || !IsOnField(*unit) || p.dotCount >= MAX_DOTS)
                continue;
            const engine::Vec3 at = unit->Position();
            // The back edge is the top of the band, the front edge its bottom.
            const float depth = engine::Clamp01((GameUI::BATTLEFIELD_TOP - at.y) /
                                                (GameUI::BATTLEFIELD_TOP - GameUI::BATTLEFIELD_BOTTOM));
            Dot& dot = p.dots[static_cast<std::size_t>(p.dotCount++)];
            // Depth 0 is the top of the band and 1 its bottom: in a band from 52 to 86, depth 0.5
            // gives 69.
            dot.centerPx = {PxOfWorldX(at.x, p), p.bandTopPx + (p.bandBottomPx - p.bandTopPx) * depth};
            dot.radiusPx = RadiusOf(*unit) * scale;
            dot.isFriendly = side == 0;
            // `unit` is not null here, so without a controlled unit no dot is marked.
            dot.isControlled = unit == controlled;
        }
    }
    // Mines beyond the array's 32 places are left out, as are mines that are empty or inactive.
    for (const Mine* mine : ui->mines)
        if (mine && mine->HasGold() && mine->Object().IsActiveInHierarchy() &&
            p.mineCount < static_cast<int>(p.minesPx.size()))
            p.minesPx[static_cast<std::size_t>(p.mineCount++)] =
                PxOfWorldX(mine->Object().GetTransform().Position().x, p);
}

bool BattleMap::LookAt(float px)
{
    GameUI* ui = GameUI::instance;
    if (!ui || !ui->isSetUp || !ui->screenEdgeLeft || !ui->screenEdgeRight || ui->winningTeam)
        return false;
    if (GetBattleServices().PlayerUnit())
        return false;
    ui->SetCameraPosition(WorldXAt(px), 1.f);
    // The camera has just been moved from outside the level, so the backgrounds are brought to the
    // new position at once.
    if (ui->level)
        ui->level->UpdateBackgroundParallax();
    if (UserInterface::instance)
        UserInterface::instance->NotePlayerLookedAround();
    return true;
}

void BattleMap::OnPointerDown(const engine::UiPointerEvent& e)
{
    LookAt(e.positionPx.x);
}

void BattleMap::OnDrag(const engine::UiPointerEvent& e)
{
    // Uses the finger's place and not its movement, so the view stays tied to the finger however
    // many events arrive.
    LookAt(e.positionPx.x);
}

void BattleMap::Draw(engine::Canvas& canvas)
{
    const engine::UiScreenRect r = ScreenRect();
    if (r.Width() <= 0.f || r.Height() <= 0.f)
        return;
    const float scale = Scale();
    // Held to half the height so that the rounded corners do not overlap: a strip 20 pixels high
    // at scale 1 gets 10 instead of 12.
    const float radius = std::min(12.f * scale, r.Height() / 2.f);
    const float border = std::max(1.f, 2.f * scale);
    canvas.FillRoundedRect(r.min, r.max, radius, Tinted(PANEL_BORDER));
    // Painted inside the border's rectangle, which leaves a rim `border` pixels wide around the
    // panel.
    canvas.FillRoundedRect(r.min + Vec2{border, border}, r.max - Vec2{border, border},
                           std::max(0.f, radius - border), Tinted(PANEL));
    Gather(picture);
    const Picture& p = picture;
    if (!p.hasBattle)
        return;

    // The ground the armies walk on, the part of the field on screen over it.
    canvas.FillRoundedRect({p.fieldMinPx, p.bandTopPx - 2.f * scale}, {p.fieldMaxPx, p.bandBottomPx + 2.f * scale},
                           3.f * scale, Tinted(GROUND));
    // Kept inside the rim, so the frame does not cover the strip's own border.
    const Vec2 viewMin{p.viewMinPx, r.min.y + border + scale};
    const Vec2 viewMax{p.viewMaxPx, r.max.y - border - scale};
    canvas.FillRoundedRect(viewMin, viewMax, 4.f * scale, Tinted(VIEW_FILL));
    const Vec2 corners[4] = {viewMin, {viewMax.x, viewMin.y}, viewMax, {viewMin.x, viewMax.y}};
    canvas.DrawPolyline(corners, std::max(1.f, 1.6f * scale), Tinted(VIEW_EDGE), true);

    for (int i = 0; i < p.mineCount; ++i)
        canvas.FillDisc({p.minesPx[static_cast<std::size_t>(i)], (p.bandTopPx + p.bandBottomPx) / 2.f},
                        1.8f * scale, Tinted(GOLD));
    for (int side = 0; side < 2; ++side)
        if (p.hasWalls[static_cast<std::size_t>(side)])
        {
            const float x = p.wallsPx[static_cast<std::size_t>(side)];
            canvas.DrawStroke({x, p.bandTopPx - 3.f * scale}, {x, p.bandBottomPx + 3.f * scale},
                              2.2f * scale, Tinted(side == 0 ? FRIENDLY : ENEMY));
        }

    // Statues: a small stone pillar on the ground and the health bar over it.
    for (int side = 0; side < 2; ++side)
    {
        const StatueMark& mark = p.statues[static_cast<std::size_t>(side)];
        if (!mark.isShown)
            continue;
        const Color team = side == 0 ? FRIENDLY : ENEMY;
        const float x = mark.xPx;
        canvas.FillRect({x - 3.5f * scale, p.bandTopPx - 9.f * scale}, {x + 3.5f * scale, p.bandBottomPx},
                        Tinted(STONE));
        canvas.FillDisc({x, p.bandTopPx - 11.f * scale}, 3.5f * scale, Tinted(STONE));
        const float halfBar = STATUE_BAR_WIDTH * scale / 2.f;
        // Keeps the bar inside the strip when the statue stands at its end. With a strip starting
        // at 0, scale 1 and border 2, a statue at x = 8 would put the bar at -24; it starts at 4
        // instead.
        const float left = std::clamp(x - halfBar, r.min.x + border * 2.f, r.max.x - border * 2.f - 2.f * halfBar);
        const Vec2 barMin{left, r.min.y + r.Height() * 0.12f};
        const Vec2 barMax{left + 2.f * halfBar, barMin.y + STATUE_BAR_HEIGHT * scale};
        const float frame = std::max(1.f, scale);
        // Three layers, largest first: the frame shows around the dark back, and the back shows
        // where health has been lost.
        canvas.FillRect(barMin - Vec2{frame, frame}, barMax + Vec2{frame, frame}, Tinted(BAR_FRAME));
        canvas.FillRect(barMin, barMax, Tinted(BAR_BACK));
        if (mark.healthFraction > 0.f)
            canvas.FillRect(barMin, {barMin.x + (barMax.x - barMin.x) * mark.healthFraction, barMax.y},
                            Tinted(team));
    }

    // The armies, the controlled unit ringed in gold on top.
    for (int i = 0; i < p.dotCount; ++i)
    {
        const Dot& dot = p.dots[static_cast<std::size_t>(i)];
        // A slightly larger dark disc under each dot keeps neighbours of the same colour apart.
        canvas.FillDisc(dot.centerPx, dot.radiusPx + 0.8f * scale, Tinted(PANEL_BORDER));
        canvas.FillDisc(dot.centerPx, dot.radiusPx, Tinted(dot.isFriendly ? FRIENDLY : ENEMY));
    }
    // A second pass, so that no dot drawn later covers the ring.
    for (int i = 0; i < p.dotCount; ++i)
        if (const Dot& dot = p.dots[static_cast<std::size_t>(i)]; dot.isControlled)
            canvas.DrawRing(dot.centerPx, dot.radiusPx + 2.f * scale, 1.6f * scale, Tinted(CONTROLLED));
}
