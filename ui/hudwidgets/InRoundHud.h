#pragma once
// Registers the round's HUD widgets with the mission screen, which calls them
// by the names of their layout parts.

namespace Quillmoor {

void InstallInRoundHudWidgets();

}  // namespace Quillmoor
