#pragma once
// The entry point of the application: a component of the initial scene that
// keeps one instance for the whole run. Created, it records the start in
// analytics, claims the single-instance slot and subscribes to the hub; when
// its scene starts it runs the start-up routine, which initialises the player
// data and takes one of two roads:
//
//  - the device road builds the screen framework, sound, chat, toggles and
//    video, waits for the online services and the localization tables, starts
//    the music and opens the first screen (`EViewLogicID::Init`);
//  - the dedicated-server road ("-dedicatedServer") builds the session
//    properties from the command line and asks the game handler for the
//    server's session; no screen is ever opened.
//
// On a phone the device road also keeps the screen awake and plays a touch
// effect at every touch of the stage. On the dedicated server, once the
// content bundles are in, the game-init scene is loaded from content in place
// of every loaded scene.
//
// Afterwards it advances the screen framework once a frame. What the boot
// calls of subsystems built above the kernel (player data, backend switch,
// session runner host, chat, analytics, localization, online services) goes
// through `GameInit::Links`, which the executable fills.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/boot/ParticleManager.h"
#include "core/boot/SessionProps.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"
#include "platform/net/Types.h"

namespace loom::tracing {
class Span;
}

namespace Quillmoor {

class IMessageHub;
class VideoLoadAndPlay;

using GameMode = loom::net::GameMode;

// The runner host of the networking subsystem: starts a game session.
class IGameHandler {
public:
    virtual ~IGameHandler() = default;
    virtual loom::Task<bool> TryConnectSessionAsync(GameMode gameMode, SessionProps props) = 0;
};

class GameInit : public loom::Component {
public:
    LOOM_COMPONENT(GameInit)

    struct ServerArguments {
        std::string SessionID = "DefaultSessionID";
        std::string RoomName = "DefaultRoomName";
        std::string PlayerLimit = "4";
        std::string PlanetId = "1";
        std::string BiomeId = "2";
        std::string Difficulty = "0";
    };

    // Filled by the executable before the boot object is created; one set per
    // device.
    struct Links {
        std::function<void(const std::string& eventKey)> forceLogEvent;  // analytics
        std::function<void()> enableIgnoreBackend;
        // Hands the backend client this build's identity: the application's
        // version and the build key. Called on both roads before any request.
        std::function<void(const std::string& gameVersion, const std::string& buildKey)> initAPI;
        std::function<void()> initUserRuntimeData;
        IGameHandler* gameHandler = nullptr;
        std::function<void()> chatInitInstance;
        // The engine's online services: started once, then polled each frame.
        std::function<void()> startOnlineServices;
        std::function<bool()> onlineServicesInitialized;
        // The localization tables: polled each frame, then initialised with the hub.
        std::function<bool()> localizationTablesReady;
        std::function<void(IMessageHub*)> localizationInit;
        // Fills the agent data manager and loads what its weapons refer to,
        // once the content is up (servers and devices alike).
        std::function<void()> loadAgentData;
        // The device's memory in MB; the engine's figure unless a test sets it.
        std::function<int()> systemMemorySize;
        // Whether this device is the dedicated server.
        std::function<bool()> isDedicatedServer;
        // Whether this build runs on a phone; `Const::IsMobile` unless a test sets it.
        std::function<bool()> isMobile;
    };
    static Links& links();
    // The phone switch every screen reads: the `isMobile` link when set.
    static bool IsMobileDevice();

    // Editor-set values.
    bool _ignoreBackend = false;
    bool _forceStartTutorialInEditor = false;
    std::string _buildKey;
    bool _enableSafeArea = false;
    ServerArguments _defaultServerArguments;
    std::vector<VideoLoadAndPlay*> videoPlayers;
    // The touch effect's player on a phone; must outlive the boot object.
    IParticleManager* particleManager = nullptr;

    static GameInit* instance() { return _instance; }
    // The manager the executable handed to the boot object, or null.
    static IParticleManager* InstalledParticleManager() {
        return _instance ? _instance->particleManager : nullptr;
    }
    static std::string BuildKey();
    static bool FORCE_START_TUTORIAL_IN_EDITOR();
    static std::shared_ptr<loom::tracing::Span> GetInitTrace();
    static void FinishInitTrace();

    void InitUserRuntimeData();
    void InitSound();
    static void CheckDeviceSpecToSetupGameQuality();
    // False (with an error line) when the session could not be asked for.
    bool InitializeDedicatedServer();
    static bool TryGetCommandLineArg(const std::string& argName, std::optional<std::string>& argValue);
    // Loads the game-init scene from content in place of every loaded scene
    // and makes it the active one; a failure is logged.
    static loom::Task<void> ServerInit();

    // The session properties of the server road, or none (with a format error)
    // when a number is not a whole number or -MissionID is no mission id.
    std::optional<SessionProps> BuildServerSessionProps() const;
    // Whether `text` can name a mission: 1 to 32 letters, digits, '-' or '_'.
    static bool IsMissionIdText(const std::string& text);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    loom::Routine StartupRoutine();
    void MobileInit();
    void OnBeforeInitAddressableLoadedEvent();

    static inline loom::DeviceSlot<GameInit> _instance;
    static inline loom::DeviceValue<std::shared_ptr<loom::tracing::Span>> initTrace_;
    IMessageHub* messageHub = nullptr;
    TokenList _tokens;
    bool registeredStage_ = false;
    std::optional<uint64_t> touchListener_;
};

}  // namespace Quillmoor
