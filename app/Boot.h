#pragma once
// Assembles the process: registers every engine layer's component types, fills
// the boot object's links to the subsystems above the kernel, and creates the
// initial scene's objects (logging front, hub, boot object).

#include "core/boot/GameInit.h"

namespace loom::input {
class InputSystem;
}

namespace Quillmoor::App {

// The whole boot, as the executable and every boot test run it: the engine
// layers' and the maps' and missions' content types, the scenes, the links of
// the subsystems and the initial scene's objects. Returns the boot object.
GameInit* Boot();

// The links the boot of this process's road (the dedicated server's when the
// command line makes one, else the device's) left unset: each named with its
// header on the error log. 0 when all are set, else 1, as the process's exit
// code of "--check-wiring".
int CheckWiring();

// Registers the component types of the engine layers; safe to call once per process.
void RegisterEngineComponents();

// Registers the scenes the content catalog names with the running engine
// (the dedicated server's game-init scene, the home, social-hub and game
// scenes and the change-scene helper scene), and the runner host's templates.
void RegisterScenes();

// Fills `GameInit::links()` with this build's subsystems. With a directory
// address set ($QUILLMOOR_DIRECTORY_URL, "udp://a.b.c.d:port") every runner
// runs over UDP through that directory; a dedicated server then serves on
// $QUILLMOOR_SERVER_PORT (any free port when unset).
void InstallBootLinks();

// The device's player controls: the shipped action asset of the streaming
// assets on `system`, switched on, read by the player agent each frame.
// Not for a dedicated server, which drives no player.
void InstallPlayerControls(loom::input::InputSystem& system);

// Creates the initial scene's objects (logging front, hub, content manager,
// runner host, boot object); returns the boot object, which holds this
// build's key (the QUILLMOOR_BUILD_KEY build setting).
GameInit* CreateInitialScene();

// Drops what outlives the scene objects (screen framework, player data) while
// the hub still exists.
void Shutdown();

}  // namespace Quillmoor::App
