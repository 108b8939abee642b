/*
 * Carries out the steps that connection managers share around a session: telling whether the
 * process is a server, clearing up after a runner, and showing popups or the loading screen. The
 * functions keep no state of their own.
 */
#include "net/ConnectionUtilities.h"

#include <memory>

#include "backend/facade/PopupText.h"
#include "core/boot/GameInit.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/net/NetworkObjectPoolRoot.h"
#include "core/settings/ApplicationSettings.h"
#include "core/ui/EViewLogicID.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/ViewHelper.h"
#include "net/GameHandler.h"
#include "net/context/GameContext.h"

namespace Quillmoor::Networking::detail {

bool IsDedicatedServer() {
    auto& server = GameInit::links().isDedicatedServer;
    return server ? server() : Settings::ApplicationSettings::IsDedicatedServer();
}

// The pool is emptied while its object still exists, then destroyed, and the handle is reset so
// that a second call skips this part. Without a host the destroy step is left out.
void ReleaseRunner(GameHandler* host, loom::Handle<Common::NetworkObjectPoolRoot>& pool,
                   EGameSessionType type) {
    if (pool) {
        pool->ClearPools();
        if (host) host->DestroyGameObject(pool.Get());
        pool.Reset();
    }
    using Maps::Models::GameContext;
    // A type that was not registered leaves the game context untouched.
    if (GameContext::GameSessionRunners().contains(type)) GameContext::RemoveGameSessionRunner(type);
}

void ShowPopup(std::string title, std::string content, std::function<void()> onConfirm) {
    auto data = std::make_shared<GenericPopupData>();
    data->SetupPopup(std::move(title), std::move(content), std::move(onConfirm));
    GenericPopUpHelper::ShowPopup(std::move(data));
}

std::string PopupText(const std::string& key) {
    return APIs::PopupText::Get(key);
}

ViewInfo LoadingViewInfo(const std::string& sceneName, const std::string& loadingScene) {
    ViewInfo info;
    info["SceneName"] = sceneName;
    info["LoadingScene"] = loadingScene;
    return info;
}

void OpenLoadingScreen(ViewInfo viewInfo) {
    // The removal is published first, so it is not requested after the loading view has been asked
    // for.
    Publish(RemoveAllViewsEvent{false});
    ViewHelper::ChangeView(EViewLogicID::Loading, std::move(viewInfo));
}

}  // namespace Quillmoor::Networking::detail
