#pragma once
// Assembles the process: registers every engine layer's component types, fills
// the boot object's links to the subsystems above the kernel, and creates the
// initial scene's objects (logging front, hub, boot object).

#include "core/boot/GameInit.h"

namespace Quillmoor::App {

// Registers the component types of the engine layers; safe to call once per process.
void RegisterEngineComponents();

// Registers the scenes the content catalog names with the running engine
// (the dedicated server's game-init scene).
void RegisterScenes();

// The runner host until the networking subsystem installs its own: it refuses
// every session with an error line, so a server never pretends to run.
class UnavailableGameHandler : public IGameHandler {
public:
    loom::Task<bool> TryConnectSessionAsync(GameMode gameMode, SessionProps props) override;
};

// Fills `GameInit::links()` with this build's subsystems; `handler` must outlive the run.
void InstallBootLinks(IGameHandler* handler);

// Creates the initial scene's objects; returns the boot object, which holds
// this build's key (the QUILLMOOR_BUILD_KEY build setting).
GameInit* CreateInitialScene();

// Drops what outlives the scene objects (screen framework, player data) while
// the hub still exists.
void Shutdown();

}  // namespace Quillmoor::App
