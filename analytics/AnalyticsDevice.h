#pragma once
// What analytics keeps once per device (per running engine): the sink, the
// remote-configuration source, the manager's single instance and the values
// the remote configuration delivered, the providers' static state. A test
// engine starts from the defaults; peers in one process never share them.

#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLocal.h"

namespace Quillmoor::Analytics {

class AnalyticsSink;
class RemoteConfigSource;
class AnalyticsManager;
class ActivationAnalyticsProvider;

struct AnalyticsDevice {
    explicit AnalyticsDevice(loom::Engine& engine) : engine_(&engine) {}
    loom::Engine& engine() const { return *engine_; }

    // The current engine's state; with `create`, made on first use. Null
    // without a running engine.
    static AnalyticsDevice* Find(bool create);

    bool sinkChosen = false;
    std::shared_ptr<AnalyticsSink> sink;
    bool sourceChosen = false;
    std::shared_ptr<RemoteConfigSource> remoteConfig;

    AnalyticsManager* manager = nullptr;
    bool IsServerInMaintenanceMode = false;
    std::string ServerAPIStage = "Production";
    std::string ServerAPIStageKey = "__DEFAULT__";
    std::optional<std::string> TestDeviceID;
    std::optional<std::string> ServerMaintenanceEndTimeMessage;
    bool TutorialRewardClaimAPICheckStart = false;

    bool jsonProviderInitialized = false;
    ActivationAnalyticsProvider* activationProvider = nullptr;

private:
    loom::Engine* engine_;
};

inline AnalyticsDevice* AnalyticsDevice::Find(bool create) {
    static loom::EngineLocal<AnalyticsDevice> local;
    if (!loom::Engine::CurrentOrNull()) return nullptr;
    return create ? &local.Get() : local.Find();
}

}  // namespace Quillmoor::Analytics
