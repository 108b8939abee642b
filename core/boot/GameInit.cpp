/*
 * Brings the game up from one boot object that survives scene changes. Awake claims the single
 * instance and subscribes to the hub, then Start runs StartupRoutine as a coroutine. On a
 * dedicated server that routine requests a session and stops; on a device it sets up quality, UI,
 * sound, chat and video, waits for online services and localization, and shows the first view. The
 * server's scene load is a separate path, started by BeforeInitAddressableLoadedEvent. Other
 * subsystems are reached through optional hooks in links(), and OnDestroy undoes the
 * registrations.
 */
#include "core/boot/GameInit.h"

#include <charconv>
#include <cstdint>

#include "core/content/AddressablesManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/services/AudioService.h"
#include "core/services/VideoService.h"
#include "core/settings/ApplicationSettings.h"
#include "core/settings/Const.h"
#include "core/ui/UIService.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Wait.h"
#include "platform/tracing/Tracer.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor {

using Settings::ApplicationSettings;
namespace Const = Settings::Const;

namespace {

// A hook, when set, replaces the application setting altogether. Update, the hub handler and
// StartupRoutine all ask here, so they agree on which path the process takes.
bool IsServer() {
    return GameInit::links().isDedicatedServer ? GameInit::links().isDedicatedServer()
                                               : ApplicationSettings::IsDedicatedServer();
}

bool IsMobile() {
    return GameInit::IsMobileDevice();
}

constexpr const char* kOnlineServicesSpan = "OnlineServices.InitializeAsync";
constexpr const char* kLocalizationSpan = "LocalizationSettings.InitializationOperation";

// With no hook set the event is dropped silently, so boot never depends on analytics being
// present.
void LogEvent(const std::string& key) {
    if (auto& log = GameInit::links().forceLogEvent) log(key);
}

// A whole number the way the command line writes it: optional sign, digits,
// nothing else.
template <class T>
bool ParseWhole(const std::string& text, T& out) {
    // std::from_chars accepts a leading '-' for signed types but no '+', so the plus is stepped
    // over by hand: "+7" is parsed as "7".
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [p, ec] = std::from_chars(begin, end, out);
    // All the text must be used and the value must fit T. "12a" stops at 'a' and fails, though out
    // already holds 12; "3000000000" is out of range for int32_t and leaves out unchanged. Callers
    // must therefore go by the result, not by out.
    return begin != end && ec == std::errc() && p == end;
}

// Times one boot step and closes its span when the block ends, also when it is left by co_return.
// The object lives in the coroutine frame, so a span around a co_await includes the waiting.
struct SpanScope {
    std::shared_ptr<loom::tracing::Span> span;
    // Without a parent trace the span stays null and Finish does nothing, so the steps run the
    // same with tracing absent.
    explicit SpanScope(const std::shared_ptr<loom::tracing::Span>& parent, const std::string& name)
        : span(parent ? parent->StartChild(name) : nullptr) {}
    ~SpanScope() { Finish(); }
    void Finish() {
        if (span && !span->IsFinished()) span->Finish();
    }
};

}  // namespace

bool GameInit::IsMobileDevice() {
    return links().isMobile ? links().isMobile() : Const::IsMobile;
}

GameInit::Links& GameInit::links() {
    // Each device fills its own: the game handler and the server flag are
    // that device's.
    static loom::DeviceLocal<Links> links;
    return *links;
}

// Returns an empty string until Awake has claimed the instance, and again after OnDestroy.
std::string GameInit::BuildKey() {
    return _instance ? _instance->_buildKey : std::string();
}
bool GameInit::FORCE_START_TUTORIAL_IN_EDITOR() {
    return _instance && _instance->_forceStartTutorialInEditor;
}
// Null before StartupRoutine opens the trace and after FinishInitTrace, so callers must check it.
std::shared_ptr<loom::tracing::Span> GameInit::GetInitTrace() {
    return initTrace_;
}

// StartupRoutine leaves the trace open when it returns, so that later loading can still add spans;
// the end comes from whoever calls this. The reset makes a second call do nothing.
void GameInit::FinishInitTrace() {
    if (initTrace_ && !initTrace_->IsFinished()) initTrace_->Finish();
    initTrace_.reset();
}

void GameInit::Awake() {
    LogEvent("app_init");
    // The flag is stored before the event is logged, so later launches with the same preferences
    // skip first_app_init.
    if (loom::PlayerPrefs::GetInt("FirstTimeAppInit", 0) == 0) {
        loom::PlayerPrefs::SetInt("FirstTimeAppInit", 1);
        LogEvent("first_app_init");
    }
    // A second boot object removes itself before it subscribes to anything. Start, Update and
    // OnDestroy compare _instance with this, so the duplicate cannot start a second boot or clear
    // the real instance.
    if (_instance && _instance != this) {
        loom::Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    loom::GameObject::DontDestroyOnLoad(gameObject());
    auto* owner = MessageHubSingleton::Instance();
    if (!owner) {
        loom::Log::Error("GameInit: the message hub must exist before the boot object");
        return;
    }
    messageHub = &owner->GetMessageHub();
    // The handler captures this, so the token is kept for OnDestroy to unsubscribe before the
    // object goes away.
    _tokens.push_back(messageHub->Subscribe<MessageHubEvents::BeforeInitAddressableLoadedEvent>(
        [this] { OnBeforeInitAddressableLoadedEvent(); }));
    ApplicationSettings::EnableSafeArea = _enableSafeArea;
}

void GameInit::Start() {
    if (_instance != this) return;
    StartCoroutine(StartupRoutine(), "GameInit.Startup");
}

void GameInit::Update() {
    // The server path never reaches UIService::Initialize, so there is no UI to update there.
    if (_instance == this && !IsServer()) {
        UIService::OnUpdate();
    }
}

// Releases whatever could still call into this object. Each step checks its own flag or pointer,
// because boot may have ended at any point. _instance is cleared last, which lets a later boot
// object take over.
void GameInit::OnDestroy() {
    if (_instance != this) return;
    if (messageHub) messageHub->Unsubscribe(_tokens);
    if (touchListener_) {
        // instOrNull rather than inst, since at shutdown the UI root may already be gone and must
        // not be needed here.
        if (auto* root = loom::ui::UIRoot::instOrNull()) root->onStageTouchBegin.Remove(*touchListener_);
        touchListener_.reset();
    }
    if (registeredStage_) {
        if (auto* root = loom::ui::UIRoot::instOrNull()) AudioService::UnregisterGameObj(root->stageObject());
    }
    _instance = nullptr;
}

void GameInit::InitUserRuntimeData() {
    if (auto& init = links().initUserRuntimeData) init();
}

void GameInit::InitSound() {
    // A channel with no saved volume starts at AUDIO_MAX.
    for (const char* channel : {"MasterVolume", "BGMVolume", "SFXVolume"}) {
        AudioService::SetRTPCValue(
            channel, loom::PlayerPrefs::GetFloat(channel, static_cast<float>(Const::AUDIO_MAX)));
    }
}

void GameInit::CheckDeviceSpecToSetupGameQuality() {
    const int memory =
        links().systemMemorySize ? links().systemMemorySize() : loom::Application::systemMemorySize();
    // Below 5120 the low settings overwrite the saved choice at every start: 4096 stores
    // frame-rate index 0, so the target is 30. With 8192 the saved index counts, and if none is
    // saved the default 1 gives 60.
    if (memory < 5120) {
        loom::PlayerPrefs::SetInt("FrameRateIndex", 0);
        loom::QualitySettings::SetQualityLevel(0, true);
        loom::PlayerPrefs::SetInt("QualityLevel", 0);
    }
    loom::Application::SetTargetFrameRate(loom::PlayerPrefs::GetInt("FrameRateIndex", 1) == 0 ? 30 : 60);
}

// On a miss the optional is emptied, so a variable reused for several arguments cannot carry over
// an earlier value.
bool GameInit::TryGetCommandLineArg(const std::string& argName, std::optional<std::string>& argValue) {
    std::string value;
    if (!Settings::ApplicationUtility::GetCommandLineArgument(argName, value)) {
        argValue.reset();
        return false;
    }
    argValue = std::move(value);
    return true;
}

// "1-1" passes; an empty text, "1/1" or 33 characters fail. The limits keep separators and spaces
// out of the id before it enters the session properties.
bool GameInit::IsMissionIdText(const std::string& text) {
    if (text.empty() || text.size() > 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
              c == '_'))
            return false;
    return true;
}

// An empty result means the session must not be started. Arguments missing from the command line
// fall back to _defaultServerArguments.
std::optional<SessionProps> GameInit::BuildServerSessionProps() const {
    auto read = [](const char* name, const std::string& fallback) {
        std::optional<std::string> value;
        return TryGetCommandLineArg(name, value) ? *value : fallback;
    };
    const auto& d = _defaultServerArguments;
    std::optional<std::string> unused;
    TryGetCommandLineArg("-region", unused);
    TryGetCommandLineArg("-lobby", unused);
    uint16_t port = 27015;
    if (TryGetCommandLineArg("-port", unused) && !ParseWhole(*unused, port)) port = 27015;
    std::optional<std::string> questId;
    TryGetCommandLineArg("-GeneralQuestId", questId);
    // The mission the room plays ("1-1" … "2-3"); without it the room plays
    // the planet map of -PlanetID and -BiomeID.
    std::optional<std::string> missionId;
    if (TryGetCommandLineArg("-MissionID", missionId) && !IsMissionIdText(*missionId)) {
        loom::Log::Error(
            "GameInit: -MissionID '" + *missionId +
            "' is not a mission id (1 to 32 letters, digits, '-' or '_'); the server session is not started");
        return std::nullopt;
    }
    const std::string difficulty = read("-Difficulty", d.Difficulty);
    (void)difficulty;

    SessionProps props;
    props.SessionId = read("-session", d.SessionID);
    props.RoomName = read("-RoomName", d.RoomName);
    props.InGame = false;
    props.QuestId = questId;
    // Listed for quick match: devices' quick match joins this room.
    props.IsQuickMatch = Settings::ApplicationUtility::HasCommandLineArgument("-QuickMatch");
    if (missionId && !missionId->empty()) props.MissionId = missionId;
    // Pairs each argument's text with the field it fills, so one loop does the parsing and the
    // error report. The pointers refer to the local props and are used before it is returned.
    const std::pair<const char*, std::pair<std::string, int32_t*>> numbers[] = {
        {"-PlanetID", {read("-PlanetID", d.PlanetId), &props.PlanetId}},
        {"-BiomeID", {read("-BiomeID", d.BiomeId), &props.BiomeId}},
        {"-PlayerLimit", {read("-PlayerLimit", d.PlayerLimit), &props.PlayerLimit}},
    };
    // The defaults pass through the same check, so a malformed default stops the server too.
    // "-PlanetID 3x" logs the name and text and yields no session, rather than a room on planet 3.
    for (const auto& [name, entry] : numbers) {
        if (!ParseWhole(entry.first, *entry.second)) {
            loom::Log::Error(std::string("GameInit: FormatException: ") + name + " '" + entry.first +
                             "' is not a whole number; the server session is not started");
            return std::nullopt;
        }
    }
    return props;
}

bool GameInit::InitializeDedicatedServer() {
    loom::Application::SetTargetFrameRate(30);
    auto props = BuildServerSessionProps();
    if (!props) return false;
    auto* handler = links().gameHandler;
    if (!handler) {
        loom::Log::Error("GameInit: no game handler to start the server session");
        return false;
    }
    loom::Log::Info("GameInit: requesting the server session '" + props->SessionId.value_or("") +
                    "' in room '" + props->RoomName.value_or("") + "'");
    // The connection goes on asynchronously: true means the request was made, not that the session
    // is up.
    handler->TryConnectSessionAsync(GameMode::Server, *props);
    return true;
}

// Agent data is loaded on devices and servers alike. ServerInit is not awaited, so a failed scene
// load shows in the log and not to the publisher of the event.
void GameInit::OnBeforeInitAddressableLoadedEvent() {
    if (auto& load = links().loadAgentData) load();
    if (IsServer()) ServerInit();
}

loom::Task<void> GameInit::ServerInit() {
    const std::string address(Const::AddressablesLabel::GameInitScene);
    // Scene loads run one after another on the main thread, so there is no
    // load priority to raise; a scene loaded in place of all others is the
    // active one once it is built.
    auto load =
        MyAddressables::AddressablesManager::Content().LoadSceneAsync(address, loom::LoadSceneMode::Single);
    // The named local keeps the awaitable alive in the coroutine frame for the whole wait.
    auto loading = load.Wait();
    co_await loading;
    // Status and result are both tested, because the scene pointer is used right after this.
    if (load.Status() != loom::content::OperationStatus::Succeeded || !load.Result()) {
        loom::Log::Error("GameInit.ServerInit: the game-init scene '" + address +
                         "' did not load: " + load.ErrorMessage());
        co_return;
    }
    loom::Scene* scene = load.Result();
    if (auto* engine = loom::Engine::CurrentOrNull(); engine && engine->scenes().GetActiveScene() != scene)
        engine->scenes().SetActiveScene(scene);
    loom::Log::Info("GameInit.ServerInit: loaded the game-init scene '" + address + "'");
}

void GameInit::MobileInit() {
    loom::Screen::SetSleepTimeout(loom::SleepTimeout::NeverSleep);
    if (!particleManager) {
        loom::Log::Warning("GameInit: no particle manager; touches play no effect");
    } else {
        // The pool is made before the touch listener is added, since the first touch already draws
        // from it.
        particleManager->CreateHolderPool();
        // The lambda captures this pointer instead of the boot object, so the particle manager has
        // to outlive the listener.
        IParticleManager* particles = particleManager;
        auto* root = loom::ui::UIRoot::inst();
        // A stage position is already the screen position divided by the
        // content scale factor: the root's own units, where the effect plays.
        touchListener_ = root->onStageTouchBegin.Add([particles](loom::ui::EventContext& context) {
            const loom::Vector2 at = context.inputEvent.position;
            particles->PlayParticleFromPool(IParticleManager::ParticleID::TouchScreenEffect,
                                            loom::ui::UIRoot::inst(), loom::Vector3(at.x, at.y, 0), 1);
        });
    }
    LogEvent("GameInit_MobileInit_OK");
}

// The order matters: the trace comes first because each step hangs a span on it, and the first
// view comes last because it relies on the services started before it.
loom::Routine GameInit::StartupRoutine() {
    loom::Log::Info("Game Init");
    initTrace_ = loom::tracing::Tracer::StartTransaction("Game Init", "start");
    if (auto& initAPI = links().initAPI) initAPI(loom::Application::version(), _buildKey);
    if (_ignoreBackend && links().enableIgnoreBackend) links().enableIgnoreBackend();
    {
        SpanScope span(initTrace_, "InitUserRuntimeData");
        InitUserRuntimeData();
    }
    // User data is needed on both paths, so the server branches off after it and skips everything
    // for screen and sound.
    if (IsServer()) {
        InitializeDedicatedServer();
        co_return;
    }
    if (IsMobile()) {
        SpanScope span(initTrace_, "Mobile init");
        MobileInit();
    }
    {
        SpanScope span(initTrace_, "CheckDeviceSpecToSetupGameQuality");
        CheckDeviceSpecToSetupGameQuality();
    }
    {
        SpanScope span(initTrace_, "UIService.Initialize");
        UIService::Initialize(nullptr, nullptr);
        LogEvent("GameInit_UIServiceInit_OK");
    }
    {
        SpanScope span(initTrace_, "InitSound");
        InitSound();
    }
    {
        SpanScope span(initTrace_, "ChatManager.InitInstance");
        if (links().chatInitInstance) links().chatInitInstance();
        UIToggleMediator::Initialize();
    }
    {
        SpanScope span(initTrace_, "VideoService.InitializeStatic x 3");
        // An index past the end gives a null player instead of reading out of bounds: with two
        // players, player(2) is null.
        auto player = [this](size_t i) { return i < videoPlayers.size() ? videoPlayers[i] : nullptr; };
        if (videoPlayers.size() < 3)
            loom::Log::Warning("GameInit: fewer than three video players; the rest are inert");
        VideoService::MainVideoService = VideoService::InitializeStatic(player(0));
        VideoService::VideoService1 = VideoService::InitializeStatic(player(1));
        VideoService::VideoService2 = VideoService::InitializeStatic(player(2));
    }
    // Fetched once because the same object is registered for audio here and later given to
    // PostEvent; the registration has to come first.
    loom::GameObject* stage = loom::ui::UIRoot::inst()->stageObject();
    {
        SpanScope span(initTrace_, "AudioService.RegisterGameObj");
        AudioService::RegisterGameObj(stage);
        // Tells OnDestroy that there is something to unregister; if boot ends before this point it
        // stays unset.
        registeredStage_ = true;
    }
    {
        SpanScope span(initTrace_, kOnlineServicesSpan);
        if (links().startOnlineServices) links().startOnlineServices();
        // The hook is copied, so the wait keeps a valid function even if links() changes. An unset
        // hook skips the wait; one that never returns true holds boot here.
        if (auto ready = links().onlineServicesInitialized) {
            loom::WaitUntil wait([ready] { return ready(); });
            co_await wait;
        }
        LogEvent("GameInit_OnlineServicesInit_OK");
    }
    {
        SpanScope span(initTrace_, kLocalizationSpan);
        // Localization tables must be ready before localizationInit runs in the next step, or it
        // would start without its texts.
        if (auto ready = links().localizationTablesReady) {
            loom::WaitUntil wait([ready] { return ready(); });
            co_await wait;
        }
    }
    {
        SpanScope span(initTrace_, kOnlineServicesSpan);
        if (links().localizationInit) links().localizationInit(messageHub);
        LogEvent("GameInit_LocalizationInit_OK");
    }
    {
        SpanScope span(initTrace_, "Play_MusicSwitch");
        AudioService::PostEvent("Play_MusicSwitch", stage);
    }
    {
        SpanScope span(initTrace_, "Show First UI");
        // Logged before the view changes, so the start is recorded even if opening the view fails.
        LogEvent("first_LoadingView_start");
        ViewHelper::ChangeView(EViewLogicID::Init);
    }
}

}  // namespace Quillmoor
