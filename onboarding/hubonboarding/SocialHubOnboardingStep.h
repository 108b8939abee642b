#pragma once
// The scene half of a social-hub onboarding step, as the tutorial manager
// runs it, and what the steps ask of the hub scene around them.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"

namespace loom {
class GameObject;
class Object;
class Transform;
}  // namespace loom
namespace loom::dialogue {
class DialogueManager;
}
namespace Quillmoor::Agents {
class AgentPathIndicator;
class AgentSpawnData;
}  // namespace Quillmoor::Agents

namespace Quillmoor {

class ISocialHubOnboardingStep {
public:
    virtual ~ISocialHubOnboardingStep() = default;
    // Run to its end at hub start, before the hub's visitors are spawned.
    virtual loom::Routine SetupCoroutine() = 0;
    // After the home-space screen has opened.
    virtual void PostInit() {}
};

// Neighbours of the steps; the hub scene (or a test) sets what it has, and an
// empty entry does nothing (a spawn answers none).
struct SocialHubOnboardingLinks {
    // Despawns the hub's own warrior, whom a step replaces with its own.
    static inline std::function<void()> despawnHubWarrior;
    // Spawns a character through the hub's character spawner.
    static inline std::function<loom::GameObject*(const std::string& characterTemplate,
                                                  std::shared_ptr<Agents::AgentSpawnData> spawnData)>
        spawnCharacter;
    // Adds and removes a step's dialogue database by its content key; by
    // default through the round's database loader into `Dialogue()`.
    static inline std::function<bool(const std::string& database)> addDialogueDatabase;
    static inline std::function<void(const std::string& database)> removeDialogueDatabase;
    static bool AddDialogueDatabase(const std::string& database);
    // A step's warrior through `spawnCharacter` at (x, y, 2) of `at`, running
    // `externalTree`, its barks paused; none, with an error line naming
    // `caller`, when it did not spawn.
    static loom::GameObject* SpawnWarrior(const std::string& characterTemplate,
                                          const std::string& externalTree, loom::Vector3 at,
                                          const std::string& caller);
    static void RemoveDialogueDatabase(const std::string& database);

    // The scene's dialogue system, the local player agent's transform (every
    // message's sender) and its path indicator.
    static loom::dialogue::DialogueManager* Dialogue();
    static loom::Transform* LocalPlayerTransform();
    static Agents::AgentPathIndicator* LocalPathIndicator();
};

}  // namespace Quillmoor
