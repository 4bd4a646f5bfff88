#pragma once

#include "platform/GameObject.h"
#include "platform/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Mine;
class Team;
class Unit;

/// The difficulty factors of a battle: enemy health, friendly damage taken, enemy unit prices and
/// extra enemy miners. The campaign fills it when a level loads.
struct DifficultyModifiers
{
    float health = 1.f;
    float damage = 1.f;
    float unitCost = 1.f;
    int extraMiners = 0;
};

/// The driver of one battle, reached by every part of it through `GameUI::instance`. This part holds
/// the battlefield's geometry (the depth band, depth to scale and draw order, the screen), the two
/// teams, the field's ends and barricades, and the difficulty of the battle.
class GameUI final : public engine::BehaviourOf<GameUI>
{
public:
    // class-wide values
    /// Highest population a team may reach.
    static constexpr int POPULATION_LIMIT = 40;
    /// World y of the back edge of the walkable band.
    static constexpr float BATTLEFIELD_TOP = -2.2807f;
    /// World y of the front edge of the walkable band.
    static constexpr float BATTLEFIELD_BOTTOM = -4.773f;
    /// Drawing scale of a unit on the back edge and on the front edge.
    static constexpr float TOP_SCALE = 0.76f;
    static constexpr float BOTTOM_SCALE = 1.14f;
    /// Gold a team holds when constructed.
    static constexpr int STARTING_GOLD = 500;
    /// Level definition the next battle loads; menus set it before they load the battle scene.
    static inline std::string levelToLoad = "Level1";
    /// The running driver: set when its object is created, cleared when destroyed. Not owned.
    static inline GameUI* instance = nullptr;

    // geometry, all class-wide
    /// Drawing scale at depth `y`: 0.76 on the back edge, 1.14 on the front edge, not clamped.
    static float BattlefieldScale(float y);
    /// Draw order at depth `y`: round(-y * 100).
    static int layerOrder(float y);
    /// Sets the object's z (draw depth) to `y`, keeping its x and y.
    static void SetRenderLayer(engine::GameObject& object, float y);
    /// Sets the object's z to the y of `reference`, or to its own y when `reference` is null.
    static void SetRenderLayer(engine::GameObject& object, const engine::GameObject* reference);
    /// Width of the screen in world units (0 without a main camera).
    static float ScreenWidth();
    /// True when x lies strictly between the screen's left and right edges (y is ignored). False
    /// without a main camera.
    static bool IsOnScreen(engine::Vec3 position);
    /// A pooled effect at `location` on sorting layer `layer`, or null (taking nothing) when
    /// `location` is off screen or the scene has no such effect. `sortingOrder` is not used.
    static engine::GameObject* SpawnEffect(std::string_view effectName, float sortingOrder, engine::Vec3 location,
                                           std::string_view layer);
    /// A play time as mm:ss ("01:05", "12:34"); minutes grow past 59 ("60:00").
    static std::string FormatTime(int seconds);

    GameUI();
    GameUI(const GameUI& other);
    ~GameUI() override;

    /// Becomes `instance`; zeroes the class-wide regeneration clock for the new battle.
    void Awake() override;
    /// Stops being `instance`.
    void OnDestroy() override;
    /// Each physics step: the friendly team's step, then the enemy's (`Team::Update`).
    void FixedUpdate() override;

    /// Places a barricade from the pool at mid-field between the statues (between the field's ends
    /// when a statue is missing), in the middle of the depth band, mirrored by `team`'s direction
    /// (null: not mirrored); it belongs to no team. Appends it to `barricades` and returns it.
    /// Precondition: the teams and the ends exist and the cache has a BARRICADE template.
    Unit* InitBarricade(const Team* team);

    /// Right edge of the left end's box and left edge of the right end's box (world x). Precondition:
    /// both ends are set.
    float FieldLeftX() const;
    float FieldRightX() const;

    DifficultyModifiers difficultyModifers;  // fresh on construction; the level replaces it
    std::unique_ptr<Team> friendlyTeam;      // direction +1, home at the left end
    std::unique_ptr<Team> enemyTeam;         // direction -1, home at the right end
    engine::GameObject* screenEdgeLeft = nullptr;  // with a BoxCollider2D; the friendly castle
    engine::GameObject* screenEdgeRight = nullptr; // with a BoxCollider2D; the enemy castle
    std::vector<Unit*> barricades;           // every barricade on the field; they belong to no team
    int unitId = 0;                          // the next unit id; Team::BuildUnit takes it
    std::vector<Mine*> mines;                // the gold mines in placing order; the scene owns them
};
