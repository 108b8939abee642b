#pragma once
// The dungeon generators as documents: the section-group dungeon's four
// steps and its room modification, the room-propagation dungeon and its two
// builders, room stamping, the secret base beside the map and both jigsaw
// generators. Each kind reads bounded values: a document outside them fails
// its load with the reason.

namespace Quillmoor::DungeonGeneration {

// Registers the kinds above (after the map layer's); safe to call more than once.
void RegisterDungeonTypes();

}  // namespace Quillmoor::DungeonGeneration
