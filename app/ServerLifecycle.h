#pragma once
// How the process answers its operator: SIGTERM, SIGHUP and an empty room.
//
// A device quits on SIGTERM. A dedicated server drains: it stops taking
// players at once (its session is closed and no longer listed), lets a
// running round end, or after the grace period ($QUILLMOOR_DRAIN_SECONDS,
// default 60) ends it as lost with the game-end request posted for the
// players present, and exits with 0 once that request is answered (at most
// kEndAnswerSeconds later). A second SIGTERM exits at once. SIGHUP reopens
// the log files. A server whose last player left, and stayed away for
// $QUILLMOOR_EMPTY_SECONDS (default 30, room for a reconnect), ends with 0.
// A server serves its figures when $QUILLMOOR_METRICS_PORT is set
// (platform/net/metrics/MetricsListener.h). In a fleet ($AGONES_SDK_HTTP_PORT
// set by the orchestrator) it tells the fleet's sidecar when it is ready,
// pings it once a second while it ticks and says it shuts down when it ends
// (platform/net/metrics/AgonesSdk.h).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/hub/IMessageHub.h"

namespace loom::net {
class AgonesSdk;
class MetricsListener;
}  // namespace loom::net

namespace Quillmoor::App {

// Installs the signal handlers; once per process, before the first frame.
void InstallSignalHandlers();

// The log's output, before its first line: every line passes the game's
// masking (Logger::Redact), in $QUILLMOOR_LOG_FORMAT, also into
// $QUILLMOOR_LOG_FILE; a dedicated server's lines carry its session and
// room (its -session and -RoomName). Once per process.
void InstallLogOutput();

// The dedicated server's opening line: its settings, secrets masked.
void LogServerStart();

class ServerLifecycle {
public:
    static constexpr double kEndAnswerSeconds = 15;

    ServerLifecycle();
    ~ServerLifecycle();
    ServerLifecycle(const ServerLifecycle&) = delete;
    ServerLifecycle& operator=(const ServerLifecycle&) = delete;
    // Once a frame, after it ran: asks the engine to quit (with the exit
    // code) when the process is done.
    void Step();
    bool draining() const { return drainStarted_.has_value(); }

private:
    using Clock = std::chrono::steady_clock;
    void BeginDrain();
    void StepDrain(Clock::time_point now);
    void StepFleet(Clock::time_point now);
    void WatchRound();
    void Finish(const std::string& why);
    void StopWatchingRound();

    bool server_;
    double graceSeconds_ = 60;
    double emptySeconds_ = 30;
    int termsSeen_ = 0;
    int hangupsSeen_ = 0;
    std::optional<Clock::time_point> drainStarted_;
    std::optional<Clock::time_point> abortPosted_;
    std::optional<Clock::time_point> emptySince_;
    bool anyoneJoined_ = false;
    bool roundEnded_ = false;
    bool finished_ = false;
    SubscriptionToken roundEndToken_;
    const void* roundEndHub_ = nullptr;  // the hub the token is of
    std::unique_ptr<loom::net::MetricsListener> metrics_;
    std::unique_ptr<loom::net::AgonesSdk> fleet_;
    bool fleetReady_ = false;
    int32_t lastPingedTick_ = -1;
    Clock::time_point lastPing_{};
};

}  // namespace Quillmoor::App
