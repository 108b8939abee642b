#pragma once
// The one place every subsystem reads what kind of play is going on: the
// session runners that exist, the game state derived from them, the current
// run-time map, the current mission room's properties and what the mission
// that just ended did. The connection managers register and unregister their
// runners here; everything else only reads.
//
// Main thread only. The state lives for the whole run; nothing is reset when a
// scene changes. Each device (running engine) has its own.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/boot/SessionProps.h"
#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Signal.h"

namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor {
namespace Attribute {
enum class EGameState : int32_t {
    HomeSpace = 0,
    HomeSpaceInRoom = 1,
    MainGame = 2,
    SocialHub = 3,
    SocialHubInRoom = 4
};
const char* ToString(EGameState state);
}  // namespace Attribute

namespace Maps {
class Map;
}

namespace Maps::Models {

class GameContext {
public:
    using Runner = loom::net::NetworkRunner;
    using GameSessionRunnerMap = std::map<EGameSessionType, Runner*>;

    // Set by whoever builds the scene's map; null until the first, never
    // cleared here. Not owned.
    static Maps::Map* CurrentMap();
    static void SetCurrentMap(Maps::Map* map);

    // The current main-game room's properties, shared by every reader (some
    // change fields in place). Null until the first main-game session; kept
    // when it ends.
    static const std::shared_ptr<Networking::Models::SessionProps>& SessionProps();
    static void SetSessionProps(std::shared_ptr<Networking::Models::SessionProps> props);

    // What the mission that just ended did: set by the quest-complete
    // scripts, cleared when a networked session spawns.
    struct MissionFlags {
        bool HasJustWinMission = false;
        bool HasJustCompletedMission = false;
        bool HasJustCompletedNewMission = false;
    };
    static MissionFlags& JustEnded();

    // Raised after every recomputation of the game state, also when it did
    // not change; listeners see the new CurrentGameState.
    static loom::Signal<Attribute::EGameState>& OnCurrentGameSessionChanged();

    // Changed only by AddGameSessionRunner and RemoveGameSessionRunner.
    static const GameSessionRunnerMap& GameSessionRunners();

    // Registers a type's runner, then recomputes the state; a type that is
    // already registered keeps its runner and nothing is recomputed.
    static void AddGameSessionRunner(EGameSessionType type, Runner* runner);
    static void RemoveGameSessionRunner(EGameSessionType type);
    static bool TryGetGameSessionRunner(EGameSessionType type, Runner*& runner);

    // A lobby runner plays no part; with no home-space, main-game or
    // social-hub runner the state keeps its previous value.
    static void UpdateCurrentGameState();
    static Attribute::EGameState CurrentGameState();

    // Map kinds; all but IsMissionMap are false outside a mission (the
    // MainGame state) and when what they read is missing.
    static bool IsTutorialMap();
    static bool IsTutoriaQuickMatchMap();
    static bool IsSingleQuickMatch();
    static bool IsQuickMatch();
    static bool IsOnboardingMap();
    static bool IsCampaignMap();
    static bool IsMissionMap();

    // The session's mission id as the room carries it ("1-1"); empty without
    // one. Per-mission stats of characters are keyed by it.
    static std::string SessionMissionId();
    // Empty without session properties.
    static std::string CurrentMissionId() { return GetCurrentMissionID(); }
    static std::string GetCurrentMissionID();

    // Whether an onboarding object exists; installed by onboarding.
    static inline std::function<bool()> onboardingHasInstance;

    // Answers the core's views of the game context (the game-complete event,
    // the loading screen). Called once at boot.
    static void InstallCoreViews();
    // Back to the starting values, for tests that replay a run.
    static void ResetForTesting();
};

}  // namespace Maps::Models

namespace MessageHubEvents {
struct SessionPropsUpdatedEvent {
    QM_EVENT(SessionPropsUpdatedEvent);
    std::shared_ptr<Networking::Models::SessionProps> SessionProps;
};
}  // namespace MessageHubEvents

}  // namespace Quillmoor
