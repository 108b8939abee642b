/*
 * Defines the three remote calls for dialogue choices and the functions that send them. A sender
 * passes its runner and the index to one of the call objects; on a receiving peer its handler
 * checks the source with FromRoomHost and then publishes a hub event. Hover and leave share one
 * event type and differ only in its flag.
 */
#include "ui/hud/DialogueChoiceCalls.h"

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HudEvents.h"
#include "net/Session.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/Rpc.h"

namespace Quillmoor {

namespace {

using loom::net::RpcInfo;
using loom::net::RpcSources;
using loom::net::RpcTargets;

// Any peer may send, so a receiver trusts only the room's host player.
bool FromRoomHost(const RpcInfo& info, const char* call) {
    // Without a session there is no room host to compare the source with, so the call is accepted.
    if (!Networking::Session::HasInstance()) return true;
    const auto host = Networking::Session::Instance()->RoomHost();
    if (info.source == host) return true;
    loom::Log::Warning(
        loom::Format("MissionManager.{0}: ignored a choice sent by {1}, who is not the room host {2}.", call,
                     info.source.ToString(), host.ToString()));
    return false;
}

template <class E>
void Publish(E e) {
    // Before the hub singleton exists, or once it is gone, the event is dropped.
    if (auto* owner = MessageHubSingleton::Instance()) owner->GetMessageHub().Publish(e);
}

// The index is passed on unchecked: a choice of -1 from the host is still published here, and
// DialogueHudBridge drops it in its range test.
loom::net::StaticRpc<int32_t> g_select{"MissionManager.RPC_SelectDialogChoice", RpcSources::All,
                                       RpcTargets::All,
                                       [](loom::net::NetworkRunner&, const RpcInfo& info, int32_t choice) {
                                           if (FromRoomHost(info, "RPC_SelectDialogChoice"))
                                               Publish(ReceiveDialogChoiceEvent{choice});
                                       }};
loom::net::StaticRpc<int32_t> g_hover{
    "MissionManager.RPC_HoverDialogChoice", RpcSources::All, RpcTargets::All,
    [](loom::net::NetworkRunner&, const RpcInfo& info, int32_t choice) {
        if (FromRoomHost(info, "RPC_HoverDialogChoice"))
            Publish(ClientReceiveServerDialogHoverChoiceEvent{choice, true});
    }};
loom::net::StaticRpc<int32_t> g_notHover{
    "MissionManager.RPC_NotHoverDialogChoice", RpcSources::All, RpcTargets::All,
    [](loom::net::NetworkRunner&, const RpcInfo& info, int32_t choice) {
        if (FromRoomHost(info, "RPC_NotHoverDialogChoice"))
            Publish(ClientReceiveServerDialogHoverChoiceEvent{choice, false});
    }};

}  // namespace

void DialogueChoiceCalls::RPC_SelectDialogChoice(loom::net::NetworkRunner* runner, int32_t choice) {
    // Nothing is published on the sending side here; the event comes from the handler when the
    // call is received.
    g_select(runner, choice);
}
void DialogueChoiceCalls::RPC_HoverDialogChoice(loom::net::NetworkRunner* runner, int32_t choice) {
    g_hover(runner, choice);
}
void DialogueChoiceCalls::RPC_NotHoverDialogChoice(loom::net::NetworkRunner* runner, int32_t choice) {
    g_notHover(runner, choice);
}

}  // namespace Quillmoor
