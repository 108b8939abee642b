#pragma once
// The ways out of a mission map that its quests end through: the exit
// portal, which every mission scene holds (hidden until the quest asks for
// it; the portal generator of the scene places it), and the escape zone an
// escort's characters are led to, which the server spawns. Both are built
// the same on every peer.
//
// Main thread only.

namespace loom {
class Scene;
}

namespace Quillmoor::Campaigns {

// The exit portal's scene object (a home portal: a 3 × 3 countdown zone that
// waits for every player, with the item zone that counts what they bring).
inline constexpr const char* kExitPortalTemplate = "ExitPortal";
// The escape zone an escort names ("_escapeZone"): a progress zone its
// characters fill by standing inside; full, the mission is won.
inline constexpr const char* kEscapeZoneTemplate = "EscapeZone";

// Registers both templates; safe to call more than once.
void RegisterMissionExitTemplates();

// Places the scene's exit portal and its generator, before the scene's
// networked objects join the runner.
void PlaceMissionExit(loom::Scene& scene);

}  // namespace Quillmoor::Campaigns
