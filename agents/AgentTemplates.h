#pragma once
// The agents layer's shipped objects: the test character's networked
// template and the mission scene's networked global with its character
// spawner.

#include <functional>
#include <string_view>

#include "platform/engine/Vector3.h"

namespace loom {
class GameObject;
class Scene;
}  // namespace loom
namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor::Agents {

// A character agent with its animator, faction (an enemy), hitboxes and the
// test character's definition.
inline constexpr std::string_view TestCharacterTemplate = "TestCharacter";
inline constexpr std::string_view TestCharacterData = "Data/Characters/TestCharacter.json";

// The player agent of each kind of scene: the cat's body and colliders on
// a networked 2-D body, its hitboxes, the player faction, direction and
// state machine, and Move over the body. What differs by scene (stats,
// weapons, hit points, names) the agent takes from the scene at spawn.
inline constexpr std::string_view HomeSpacePlayerTemplate = "PlayerAgent_HomeSpace";
inline constexpr std::string_view SocialHubPlayerTemplate = "PlayerAgent_SocialHub";
inline constexpr std::string_view MissionPlayerTemplate = "PlayerAgent_Mission";
// Builds one of them on `root`: the weapon, skill, buff and revive layers
// add their components after it, and the agent takes them at spawn.
void BuildPlayerAgent(loom::GameObject& root);
// One marker of the way shown to a player; registered by the presentation
// layer (without it the way shows no markers).
inline constexpr std::string_view PathMarkerTemplate = "Agents/PathMarker";
// A dedicated server's local stand-in for the player.
inline constexpr std::string_view DedicatedServerPlayerTemplate = "DedicatedServerPlayer";
// The scene's player manager.
inline constexpr std::string_view PlayerManagerTemplate = "PlayerManager";

void RegisterAgentTemplates();

class PlayerAgent;
// What the appearance layer adds to a player's visuals: the cat model drawn
// from the player's appearance data, which the agent, its pickups and its
// weapons act on. Installed at start-up; none until then (the player is
// then an undrawn agent).
inline std::function<void(loom::GameObject& visuals, PlayerAgent& agent)> PlayerAppearanceExtension;
// What the hit layer adds to a player's hitbox object (its callbacks and
// receivers), installed at start-up; none until then.
inline std::function<void(loom::GameObject& hitbox, PlayerAgent& agent)> PlayerHitboxExtension;
// What the weapons layer adds to a player's root (its weapon controller and
// services), installed at start-up after the hit layer's; none until then.
inline std::function<void(loom::GameObject& root, PlayerAgent& agent)> PlayerWeaponExtension;
// What the map layer adds to the round's networked services on the
// NetworkGlobal object (the manager of resource collection), installed with
// the map layer's types; none until then.
inline std::function<void(loom::GameObject& global)> NetworkGlobalExtension;
// What the enemy layer adds to the same object: one stand-alone projectile
// spawner per faction (enemy, player, friendly ghost), handed to the
// NetworkGlobal, for the blows no character's own spawner fires (a bomb's
// blast outlives the bomb). Installed with the enemy templates; none until
// then (such blows then spawn nothing).
inline std::function<void(loom::GameObject& global)> StandaloneProjectileSpawnersExtension;
// What the presentation layer adds to a player's root (emotes, status texts),
// installed at start-up; none until then.
inline std::function<void(loom::GameObject& root, PlayerAgent& agent)> PlayerPresentationExtension;
class CharacterAgent;
// What the hit layer adds to the test character (its health on the root,
// the callbacks and receivers of its hitbox), installed at start-up on every
// peer alike; none until then.
inline std::function<void(loom::GameObject& hitbox, CharacterAgent& agent)> TestCharacterHitExtension;
// What the layers above add to a room's reset into another round or map
// (the item ledger of the inventory layer); none until installed.
inline std::function<void(loom::net::NetworkRunner& runner)> RoomResetExtension;

// The player's chat bubble: the trigger a received line fires, its two states
// and how long a line stays up.
inline constexpr std::string_view ChatBubbleDisplayTrigger = "Display";
inline constexpr std::string_view ChatBubbleHiddenState = "Hidden";
inline constexpr std::string_view ChatBubbleShownState = "Shown";
inline constexpr float ChatBubbleSeconds = 4.0f;

// Places NetworkGlobal (with the mission's CharacterSpawner as a child) and
// the player manager in the mission scene; the runner spawns them with the
// scene's networked objects, and the round's build spawns the players.
void PlaceMissionSceneObjects(loom::Scene& scene);

// Adds to `scene` the step that spawns one test character at `position`
// through the mission's character spawner once that has spawned on the
// state authority (a target for trying out shots); nothing on other peers.
void PlaceTestCharacter(loom::Scene& scene, loom::Vector3 position);

// The player spawner of a mission runner, on the runner's object.
void AddPlayerSpawner(loom::GameObject& runnerObject);

}  // namespace Quillmoor::Agents
