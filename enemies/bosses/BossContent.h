#pragma once
// The shipped bosses' templates: the squirm queen's tail (a boss that waits
// for its battle, not hurt before it), its claw and head, the drill
// structure, the campaign's spotlight, and the two bosses of the missions'
// boss waves: the bushi-bushi, which lobs and leaves ghost fire, and the
// range bot, which telegraphs aimed shots. Their definitions and trees are
// content under Data/Bosses and Data/Behaviors. Every part a player fights
// carries the collider an aim lock looks for; the claws and the head, raised
// mid-battle, start their trees as they spawn. The head walks the
// path-finding grid after the cats and smashes the ground near them.

#include <functional>

namespace loom {
class GameObject;
}

namespace Quillmoor::Enemies {

inline constexpr const char* SquirmQueenTemplate = "Boss.SquirmQueen";
inline constexpr const char* SquirmQueenClawTemplate = "Boss.SquirmQueenClaw";
inline constexpr const char* SquirmQueenHeadTemplate = "Boss.SquirmQueenHead";
inline constexpr const char* DrillTemplate = "Boss.Drill";
inline constexpr const char* SpotlightTemplate = "Boss.Spotlight";
inline constexpr const char* SpotlightEnemyTemplate = "Rootling";
inline constexpr const char* BushiBushiTemplate = "Boss.BushiBushi";
inline constexpr const char* RangeBotTemplate = "Boss.RangeBot";
// The head's smash on the ground: an area blow about its feet.
inline constexpr const char* SquirmQueenSmashProjectile = "Data/Projectiles/SquirmQueenSmash.json";

// The light beam's animator trigger when a drill wave's countdown starts.
inline constexpr const char* DrillSelfDestructIdleTrigger = "SelfDestructIdleTrigger";
// What the layers above add to the drill (its countdown bar over the world):
// installed once at start-up by every process, so every peer builds the same
// networked drill.
inline std::function<void(loom::GameObject& root)> DrillExtension;

// Idempotent; the trees are looked up in the tree library when a template
// is built (they load with the "Characters" label).
void RegisterBossTemplates();

}  // namespace Quillmoor::Enemies
