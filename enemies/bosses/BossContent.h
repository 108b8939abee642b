#pragma once
// The shipped bosses' templates: the squirm queen's tail (a boss that waits
// for its battle, not hurt before it), its claw and head, the drill
// structure and the campaign's spotlight. Their definitions and trees are
// content under Data/Bosses and Data/Behaviors.

namespace Quillmoor::Enemies {

inline constexpr const char* SquirmQueenTemplate = "Boss.SquirmQueen";
inline constexpr const char* SquirmQueenClawTemplate = "Boss.SquirmQueenClaw";
inline constexpr const char* SquirmQueenHeadTemplate = "Boss.SquirmQueenHead";
inline constexpr const char* DrillTemplate = "Boss.Drill";
inline constexpr const char* SpotlightTemplate = "Boss.Spotlight";
inline constexpr const char* SpotlightEnemyTemplate = "Rootling";

// Idempotent; the trees are looked up in the tree library when a template
// is built (they load with the "Characters" label).
void RegisterBossTemplates();

}  // namespace Quillmoor::Enemies
