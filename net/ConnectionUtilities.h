#pragma once
// Small shared steps of the connection managers: hub publishing, popups and
// the loading screen, and the 30-second race of a start.

#include <functional>
#include <string>
#include <utility>

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Task.h"

namespace Quillmoor::Common {
class NetworkObjectPoolRoot;
}

namespace Quillmoor::Networking {
class GameHandler;
}

namespace Quillmoor::Networking::detail {

template <class T>
void Publish(T event) {
    if (auto* owner = MessageHubSingleton::Instance()) owner->GetMessageHub().Publish(std::move(event));
}

// Whether this process is the dedicated server (the boot's answer, which a
// test may set).
bool IsDedicatedServer();

// What a manager does once its runner has shut down: the runner's object
// pool is emptied and goes, and the session type leaves the game context
// (when the runner was registered there).
void ReleaseRunner(GameHandler* host, loom::Handle<Common::NetworkObjectPoolRoot>& pool,
                   EGameSessionType type);

// A generic popup with one button.
void ShowPopup(std::string title, std::string content, std::function<void()> onConfirm = {});
// The text of a "PopupText" key.
std::string PopupText(const std::string& key);
// Removes every screen and opens the loading screen with these entries.
void OpenLoadingScreen(ViewInfo viewInfo);
ViewInfo LoadingViewInfo(const std::string& sceneName, const std::string& loadingScene);

// Seconds a room start or a lobby join may take before it is given up, on
// the engine's real-time clock.
inline constexpr float kStartTimeoutSeconds = 30.0f;

// Whether `task` finished before the time-out.
template <class T>
loom::Task<bool> FinishesInTime(const loom::Task<T>& task, float seconds) {
    loom::Task<void> timer = loom::DelayRealtime(seconds);
    loom::Task<int> first = loom::WhenAny(task, timer);
    int winner = co_await first;
    co_return winner == 0;
}

}  // namespace Quillmoor::Networking::detail
