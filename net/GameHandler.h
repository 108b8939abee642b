#pragma once
// The one persistent host of every session runner: one connection manager
// per session type, a runner made for a manager whenever it asks, and every
// runner callback routed to the manager that owns that runner. It is also the
// way the rest of the game creates a mission room, joins the lobby, waits for
// session lists, disconnects a session type and sets the region.
//
// Main thread only. Runners are children of the host's scene object, made
// from `_NetworkRunnerPrefab`.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/boot/GameInit.h"
#include "core/hub/SubscriptionToken.h"
#include "core/util/MapId.h"
#include "net/IGameSessionConnectionManager.h"
#include "net/context/CreateGameParameters.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Task.h"
#include "platform/net/ConnectVerifier.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/RunnerCallbacks.h"

namespace Quillmoor::Networking {

class MainGameConnectionManager;
class SocialHubConnectionManager;
class HomeSpaceConnectionManager;
class LobbyConnectionManager;

struct GameHandlerDevSettings {
    bool UseCustomDevSessionName = false;
    std::string CustomDevSessionName = "abc";
    bool UseCustomDevRoomName = false;
    std::string CustomDevRoomName = "abc";
    bool UseCustomMapId = false;
    Common::Models::MapId CustomMapId{0, 1};
    bool UseCustomGeneralQuestId = false;
    std::string CustomGeneralQuestId = "m00g003";
};

class GameHandler : public loom::Component, public IGameHandler, public loom::net::RunnerCallbacks {
public:
    LOOM_COMPONENT(GameHandler)
    GameHandler();
    ~GameHandler() override;

    loom::TemplateRef _NetworkRunnerPrefab{"NetworkRunner"};
    loom::TemplateRef _sessionPrefab{"Session"};
    GameHandlerDevSettings _devSettings;

    // The host of the current device (running engine), or null.
    static GameHandler* Instance();
    static int32_t SessionListUpdateCount();
    static const std::vector<loom::net::SessionInfo>& SessionList();
    static const GameHandlerDevSettings& DEV_DevSettings();
    static bool isSkillAutoAim();

    // The network every runner starts on (the in-process one when null), a
    // dedicated server's check of who connects to the rooms it serves, and
    // a last say over each start's arguments.
    struct StartSettings {
        loom::net::NetworkPlatform* network = nullptr;
        std::shared_ptr<loom::net::ConnectVerifier> connectVerifier;
        std::function<void(loom::net::StartGameArgs&)> adjustStartArgs;
    };
    // This device's, which the boot installs (the verifier on the server
    // road only): a process serving several rooms boots each on a device of
    // its own, and each room starts on its own network with its own verifier.
    static inline loom::DeviceValue<StartSettings> deviceStart;
    // The process's, for what a device leaves unset: tools and tests set
    // them for devices that share one network.
    static inline loom::net::NetworkPlatform* network = nullptr;
    static inline std::shared_ptr<loom::net::ConnectVerifier> connectVerifier;
    static inline std::function<void(loom::net::StartGameArgs&)> adjustStartArgs;
    // Whether a signed-in player past the first onboarding steps enters the
    // shared hub session of the current channel (on with a directory
    // address); off, the hub is a single-player session of this device.
    static inline loom::DeviceValue<bool> sharedSocialHub;
    static void ApplyStartSettings(loom::net::StartGameArgs& args);

    static loom::Task<bool> TryCreateGameAsync(Networking::Models::CreateGameParameters parameters);
    // IGameHandler: the main-game session in the given mode. On the dedicated
    // server the session starts once the game-init scene is active.
    loom::Task<bool> TryConnectSessionAsync(GameMode gameMode, SessionProps props) override;
    static loom::Task<bool> TryConnectLobbyAsync();
    static loom::Task<bool> WaitUntilSessionListUpdatedAsync(int32_t previousUpdateCount);
    static loom::Task<void> DisconnectGameSessionAsync(EGameSessionType gameSession);
    static loom::Task<void> RemoveRunnersOnInstanceAsync(std::vector<EGameSessionType> types);
    loom::Task<void> RemoveRunnersAsync(std::vector<EGameSessionType> types);
    // Fire-and-forget: leaves the mission for the social hub.
    static loom::Task<void> MainGameBackToSocialHub();
    static void SetRegion(const std::string& region);

    loom::net::NetworkRunner* CreateRunner(IGameSessionConnectionManager* manager);
    void DestroyGameObject(loom::Object* object);
    loom::Task<void> DisconnectRunnerAsync(loom::net::NetworkRunner* runner);
    void ShutdownAllRunners();
    void DEV_ForceMainGameDisconnect();
    static void UpdateAutoAimSetting(bool isSkillAutoAim);
    std::string GetSocialHubSessionName();
    std::string GetMainGameSessionName() const;
    // The forced maps of the first quests and the first-time analytics events.
    static void HARDCODE_MapWithQuest(SessionProps& props);
    // Whether the content's map catalogue has the map the start names (its
    // mission, else its map id); true while no catalogue is loaded or the
    // start names neither, when the round itself decides.
    static bool HasMapDefinition(const SessionProps& props);

    MainGameConnectionManager* mainGame() const { return _mainGameConnectionManager.get(); }
    SocialHubConnectionManager* socialHub() const { return _socialHubConnectionManager.get(); }
    HomeSpaceConnectionManager* homeSpace() const { return _homeSpaceConnectionManager.get(); }
    LobbyConnectionManager* lobby() const { return _lobbyConnectionManager.get(); }

    // RunnerCallbacks
    void OnPlayerJoined(loom::net::NetworkRunner& runner, loom::net::PlayerRef player) override;
    void OnPlayerLeft(loom::net::NetworkRunner& runner, loom::net::PlayerRef player) override;
    void OnShutdown(loom::net::NetworkRunner& runner, loom::net::ShutdownReason reason) override;
    void OnConnectedToServer(loom::net::NetworkRunner& runner) override;
    void OnDisconnectedFromServer(loom::net::NetworkRunner& runner,
                                  loom::net::ShutdownReason reason) override;
    void OnSessionListUpdated(loom::net::NetworkRunner& runner,
                              const std::vector<loom::net::SessionInfo>& sessions) override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void CreateManagers();
    IGameSessionConnectionManager* ManagerOf(loom::net::NetworkRunner& runner) const;
    loom::Task<bool> StartServerSession(SessionProps props);

    std::map<loom::net::NetworkRunner*, IGameSessionConnectionManager*> _connectionManagerByRunner;
    // In the order runners were made, for DisconnectGameSessionAsync's walk.
    std::vector<loom::Handle<loom::net::NetworkRunner>> runnerOrder_;
    std::unique_ptr<MainGameConnectionManager> _mainGameConnectionManager;
    std::unique_ptr<SocialHubConnectionManager> _socialHubConnectionManager;
    std::unique_ptr<HomeSpaceConnectionManager> _homeSpaceConnectionManager;
    std::unique_ptr<LobbyConnectionManager> _lobbyConnectionManager;
    std::deque<loom::Handle<loom::net::NetworkRunner>> _disconnectingRunnerQueue;
    int32_t _sessionListUpdateCount = 0;
    std::vector<loom::net::SessionInfo> _sessionList;
    TokenList _tokenList;
    bool _isSkillAutoAim = true;
    std::string socialHubSessionName_;
};

}  // namespace Quillmoor::Networking
