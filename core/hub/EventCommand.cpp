/*
 * Carries out configured actions through the device's hub, the session and the view helpers. The
 * commands that publish look the hub up on each call, and log an error and return when it is null.
 * The runner is used only by the popup's list, which hands it on.
 */
#include "core/hub/EventCommand.h"

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/net/Session.h"
#include "core/ui/EViewLogicID.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/ViewHelper.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

void CollectedExpShardEventCommand::Execute(NetworkRunner*) {
    MessageHubSingleton* hub = MessageHubSingleton::Instance();
    if (!hub) {
        loom::Log::Error(
            "CollectedExpShardEventCommand.Execute: no message hub; the experience is not granted");
        return;
    }
    // Handlers run inside this call; a zero or negative amount is published too.
    hub->Publish(ServerGainExpEvent{_exp});
}

void CreatePopupEventCommand::ExecuteCommands(NetworkRunner* runner) {
    for (const auto& command : _eventCommands) {
        // Null entries are skipped and the rest still run.
        if (command) command->Execute(runner);
    }
}

void HomeSpaceEntranceEventCommand::Execute(NetworkRunner*) {
    GenericPopUpHelper::ShowToast(
        Localization::LocalizationData::GetLocaleString("PopupText", "HomeSpaceConstruction"),
        ToastPosition::Top);
}

void SocialHubEntranceEventCommand::Execute(NetworkRunner*) {
    if (Session::HasInstance()) {
        if (IRoomPlayer* roomPlayer = Session::Instance()->TryGetLocalRoomPlayer())
            roomPlayer->RPC_SetIsReady(false);
    }
    MessageHubSingleton* hub = MessageHubSingleton::Instance();
    if (!hub) {
        loom::Log::Error(
            "SocialHubEntranceEventCommand.Execute: no message hub; the social hub is not entered");
        return;
    }
    // Delivery is immediate, so the removal is handled before the loading view is requested; in
    // reverse order it could close that view too.
    hub->Publish(RemoveAllViewsEvent{false});
    ViewHelper::ChangeView(EViewLogicID::Loading, ViewInfo{{"SceneName", std::string("SocialHub")},
                                                           {"LoadingScene", std::string("SocialHub")}});
    hub->Publish(ConnectSocialHubEvent{{}});
}

}  // namespace Quillmoor
