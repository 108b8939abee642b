/*
 * Carries a process from its signals to its exit. The handlers only count; Step, called again and
 * again, compares the counts with those it has seen and does the work outside the signal. A client
 * quits on SIGTERM, while a dedicated server drains first: BeginDrain closes the session, and
 * StepDrain waits for the round's end or forces it once the grace time is up. Without a signal, a
 * server also ends when its room has stayed empty after someone had joined. These ways out meet in
 * Finish, which makes further steps do nothing.
 */
#include "app/ServerLifecycle.h"

#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "backend/client/API.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/SessionEvents.h"
#include "core/services/Logger.h"
#include "core/settings/ApplicationSettings.h"
#include "missions/GameRoundManager.h"
#include "net/MainGameConnectionManager.h"
#include "net/Session.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/metrics/AgonesSdk.h"
#include "platform/net/metrics/MetricsListener.h"

namespace Quillmoor::App {

namespace {

// volatile sig_atomic_t is what a handler may write while the main flow reads it. The counts only
// go up, so Step needs no reset that could race with a new signal.
volatile std::sig_atomic_t g_terms = 0;
volatile std::sig_atomic_t g_hangups = 0;

void OnTerm(int) {
    // Nonzero from the first SIGTERM on, whether or not Step has seen it, so the second gets out
    // even when the main loop hangs. write and _exit may be called in a signal handler; the
    // engine's log may not. 143 is 128 + 15, the usual status for SIGTERM.
    if (g_terms > 0) {
        // The operator asked twice: no drain, no clean-up.
        constexpr char line[] = "Quillmoor: a second SIGTERM; exiting at once\n";
        (void)!write(STDERR_FILENO, line, sizeof line - 1);
        _exit(143);
    }
    g_terms = g_terms + 1;
}
void OnHangup(int) {
    g_hangups = g_hangups + 1;
}

// A number of seconds from the environment; `fallback` when unset, and with
// a line when it is not a number from 0 to a day.
double SecondsSetting(const char* name, double fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    double value = 0;
    auto [p, ec] = std::from_chars(text, text + std::strlen(text), value);
    // The whole text has to be the number: "90s" stops at the s and gives the fallback. The range
    // is written as a negated test so that "nan", which from_chars accepts, is refused too.
    if (ec != std::errc() || *p != '\0' || !(value >= 0 && value <= 86400)) {
        loom::Log::Error(std::string("Quillmoor: ") + name + " '" + text +
                         "' is not a number of seconds from 0 to 86400; using " + std::to_string(fallback));
        return fallback;
    }
    return value;
}

std::string Setting(const char* name) {
    const char* text = std::getenv(name);
    return text && *text ? text : "-";
}

// The runner of the room this server serves, or null before it starts.
loom::net::NetworkRunner* ServerRunner() {
    loom::net::NetworkRunner* runner = nullptr;
    // The connection manager's runner comes first, the session's is the second choice. One that is
    // not a server counts as none, so callers need to test for null alone.
    if (auto* manager = Networking::MainGameConnectionManager::Instance()) runner = manager->Runner();
    if (!runner && Networking::Session::HasInstance()) runner = Networking::Session::Instance()->runner();
    return runner && runner->isServer() ? runner : nullptr;
}

std::string Seconds(double s) {
    char text[32];
    // %g drops needless zeros: 60.0 reads "60" and 0.5 reads "0.5".
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

}  // namespace

void InstallSignalHandlers() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnTerm;
    sigaction(SIGTERM, &action, nullptr);
    action.sa_handler = OnHangup;
    sigaction(SIGHUP, &action, nullptr);
}

void InstallLogOutput() {
    // Set before the outputs are configured, so lines written to them pass through the redactor
    // from the start.
    loom::Log::SetRedactor([](std::string_view text) { return Logger::Redact(text); });
    // The file keeps what standard error keeps: the operator's level, else info.
    loom::LogLevel level = loom::LogLevel::Info;
    if (const char* text = std::getenv("QUILLMOOR_LOG_LEVEL"); text && *text) {
        // A level that cannot be parsed leaves Info in place. Thresholds other than Error and
        // Warning also come out as Info.
        if (auto parsed = ParseLogThreshold(text))
            level = *parsed == ELogThreshold::Error     ? loom::LogLevel::Error
                    : *parsed == ELogThreshold::Warning ? loom::LogLevel::Warning
                                                        : loom::LogLevel::Info;
    }
    const std::string complaints = loom::Log::ConfigureOutputFromEnvironment(level);
    // The last character is cut off because the log ends the line itself. The test for empty keeps
    // size() - 1 from wrapping round.
    if (!complaints.empty()) loom::Log::Error("Quillmoor: " + complaints.substr(0, complaints.size() - 1));
    if (!Settings::ApplicationSettings::IsDedicatedServer()) return;
    const std::vector<std::string>& args = loom::Application::commandLineArgs();
    // Starts after the program's name and stops one short of the end, so args[i + 1] exists even
    // when a flag comes last without a value.
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "-session") loom::Log::SetField("session", args[i + 1]);
        if (args[i] == "-RoomName") loom::Log::SetField("room", args[i + 1]);
    }
}

void LogServerStart() {
    const std::vector<std::string>& args = loom::Application::commandLineArgs();
    std::string line;
    for (size_t i = 1; i < args.size(); ++i) line += (line.empty() ? "" : " ") + args[i];
    // The engine log's redactor masks what follows a credential word; the
    // keys themselves are only said to be there or not.
    const char* assets = std::getenv("QUILLMOOR_STREAMING_ASSETS");
    // Present means readable by this process; a key file without read permission is reported as
    // missing.
    const bool serverKey = assets && *assets && access((std::string(assets) + "/SK.key").c_str(), R_OK) == 0;
    // The 60 and 30 below are fallbacks of this line alone. The constructor falls back to its
    // members' own values, so a changed default has to be changed in both places for the log to
    // tell what applies.
    loom::Log::Info("Quillmoor: dedicated server " + loom::Application::version() + " starting: " + line +
                    "; directory " + Setting("QUILLMOOR_DIRECTORY_URL") + ", port " +
                    Setting("QUILLMOOR_SERVER_PORT") + ", backend " + Setting("QUILLMOOR_API_PROD_URL") +
                    ", CA file " + Setting("QUILLMOOR_CA_FILE") + ", data " + Setting("QUILLMOOR_DATA_DIR") +
                    ", content " + Setting("QUILLMOOR_STREAMING_ASSETS") + ", server key " +
                    (serverKey ? "present" : "missing") + ", log level " + Setting("QUILLMOOR_LOG_LEVEL") +
                    ", log format " + Setting("QUILLMOOR_LOG_FORMAT") + ", drain " +
                    Seconds(SecondsSetting("QUILLMOOR_DRAIN_SECONDS", 60)) + " s, empty room " +
                    Seconds(SecondsSetting("QUILLMOOR_EMPTY_SECONDS", 30)) + " s");
}

ServerLifecycle::ServerLifecycle() : server_(Settings::ApplicationSettings::IsDedicatedServer()) {
    // On a client metrics_ and fleet_ stay null, which is why they are tested before use.
    if (!server_) return;
    graceSeconds_ = SecondsSetting("QUILLMOOR_DRAIN_SECONDS", graceSeconds_);
    emptySeconds_ = SecondsSetting("QUILLMOOR_EMPTY_SECONDS", emptySeconds_);
    metrics_ = loom::net::MetricsListener::FromEnvironment();
    fleet_ = loom::net::AgonesSdk::FromEnvironment();
}

ServerLifecycle::~ServerLifecycle() {
    StopWatchingRound();
}

void ServerLifecycle::StopWatchingRound() {
    // The token belongs to the hub that gave it out, so it is handed back only while that same hub
    // is the current one. Otherwise it is just dropped.
    if (auto* hub = MessageHubSingleton::Instance(); hub && hub == roundEndHub_ && !roundEndToken_.IsEmpty())
        hub->GetMessageHub().Unsubscribe(roundEndToken_);
    roundEndToken_ = {};
    roundEndHub_ = nullptr;
}

void ServerLifecycle::Step() {
    if (finished_) return;
    if (g_hangups != hangupsSeen_) {
        // Several hangups between two steps lead to a single reopening.
        hangupsSeen_ = g_hangups;
        loom::Log::ReopenSinks();
        loom::Log::Info("Quillmoor: SIGHUP: the log files are open again");
    }
    const bool term = g_terms != termsSeen_;
    termsSeen_ = g_terms;
    if (!server_) {
        if (term) Finish("SIGTERM: quitting");
        return;
    }
    WatchRound();
    if (metrics_) metrics_->Sample(loom::net::RunnerFigures::Of(ServerRunner()), draining());
    const auto now = Clock::now();
    if (fleet_) StepFleet(now);
    // Falls through to StepDrain in the same step, so a server with no round running ends at once.
    // The return there also keeps the empty-room rule below out of a drain.
    if (term && !draining()) BeginDrain();
    if (draining()) return StepDrain(now);
    loom::net::NetworkRunner* runner = ServerRunner();
    const bool empty = !runner || runner->activePlayers().empty();
    if (!empty) anyoneJoined_ = true;
    // A room that no one has joined yet may wait without limit. A return starts the count afresh:
    // with 30 s, players gone at 100, back at 120 and gone again at 125 put the end at 155.
    if (!anyoneJoined_ || !empty) {
        emptySince_.reset();
        return;
    }
    if (!emptySince_) emptySince_ = now;
    if (std::chrono::duration<double>(now - *emptySince_).count() >= emptySeconds_)
        Finish("the last player left " + Seconds(emptySeconds_) + " s ago; the server ends");
}

void ServerLifecycle::StepFleet(Clock::time_point now) {
    loom::net::NetworkRunner* runner = ServerRunner();
    if (!runner || !runner->IsRunning()) return;
    // Ready once its room runs and takes players; a draining server never is.
    if (!fleetReady_ && !draining() && runner->sessionInfo().isOpen) {
        fleetReady_ = true;
        fleet_->Ready();
    }
    // A ping a second while the room ticks: a server whose ticks stop is
    // one the fleet replaces.
    if (runner->tick() == lastPingedTick_ || now - lastPing_ < std::chrono::seconds(1)) return;
    lastPingedTick_ = runner->tick();
    lastPing_ = now;
    fleet_->Health();
}

void ServerLifecycle::WatchRound() {
    // The hub may be made again with its scene; the watch follows it.
    auto* hub = MessageHubSingleton::Instance();
    if (!hub || (hub == roundEndHub_ && !roundEndToken_.IsEmpty())) return;
    // The lambda holds `this`, so the subscription has to end before the object does; Finish and
    // the destructor both see to that.
    roundEndToken_ = hub->Subscribe<MissionCompleteGameEndEvent>([this] { roundEnded_ = true; });
    roundEndHub_ = hub;
}

void ServerLifecycle::BeginDrain() {
    drainStarted_ = Clock::now();
    // No one new: the session refuses joins and leaves the directory's list.
    loom::net::NetworkRunner* runner = ServerRunner();
    // With no runner, or when closing the session fails, the chain stops early and the log says
    // that no session is open.
    const bool closed = runner && runner->SetSessionOpen(false) && runner->SetSessionVisible(false);
    loom::Log::Info(
        std::string("Quillmoor: SIGTERM: draining: ") +
        (closed ? "the session takes no new players and is no longer listed" : "no session is open") +
        "; a running round has " + Seconds(graceSeconds_) + " s to end");
}

void ServerLifecycle::StepDrain(Clock::time_point now) {
    const bool started = APIs::APIData::serverlessGameStartResult.Get().has_value();
    // Comes before the time limits, so a round that ends on its own, or after being forced,
    // finishes the drain without waiting them out.
    if (!started || roundEnded_) {
        Finish(roundEnded_ ? "drained: the round ended and its end is posted; exiting"
                           : "drained: no round was running; exiting");
        return;
    }
    if (abortPosted_) {
        if (std::chrono::duration<double>(now - *abortPosted_).count() >= kEndAnswerSeconds)
            Finish("drained: the round's end got no answer in " + Seconds(kEndAnswerSeconds) + " s; exiting");
        return;
    }
    if (std::chrono::duration<double>(now - *drainStarted_).count() < graceSeconds_) return;
    // Set before the end is posted, so later steps take the branch above and do not post it twice.
    // With a grace of 60 s, the end is forced 60 s after the drain began, and kEndAnswerSeconds
    // then limits the wait for roundEnded_.
    abortPosted_ = now;
    Missions::GameRoundManager* round = Missions::GameRoundManager::Instance();
    if (!round) {
        Finish("drained: the round has no round manager to end it; exiting");
        return;
    }
    loom::Log::Warning("Quillmoor: the drain's " + Seconds(graceSeconds_) +
                       " s are up; the round ends as lost and its end is posted for the players present");
    round->Server_UpdatePlayerLootPageData(false);
    round->Server_CallGameEndAPI(false);
}

void ServerLifecycle::Finish(const std::string& why) {
    // Set first, so a Step that still comes before the process quits returns at once and cannot
    // finish twice.
    finished_ = true;
    loom::Log::Info("Quillmoor: " + why);
    StopWatchingRound();
    // One last sample with no runner and draining set, so the figures do not stay at those of the
    // running room.
    if (metrics_) metrics_->Sample(loom::net::RunnerFigures::Of(nullptr), true);
    if (fleet_) {
        // Its round is over: the fleet takes the server away and starts
        // a fresh one for its buffer. Said before the process goes.
        fleet_->Shutdown();
        fleet_.reset();
    }
    loom::Application::Quit(0);
}

}  // namespace Quillmoor::App
