/*
 * Runs a coroutine that copies the network runner's round-trip times into the room players. The
 * start and stop calls share one handle, so stop a running loop before starting another.
 */
#include "net/SessionPingService.h"

#include "net/Session.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Networking {

int32_t SessionPingService::ToMilliseconds(double roundTripSeconds) {
    // The cast drops the fraction: 0.0459 seconds gives 45.9 and returns 45.
    return static_cast<int32_t>(static_cast<float>(roundTripSeconds) * 1000.0f);
}

void SessionPingService::Server_StartUpdatingPlayerPing() {
    _updatePlayersPingUICoroutine = StartCoroutine(UpdatePlayersPingUI(), "UpdatePlayersPingUI");
}

void SessionPingService::Server_StopUpdatingPlayerPing() {
    if (_updatePlayersPingUICoroutine) StopCoroutine(_updatePlayersPingUICoroutine);
    _updatePlayersPingUICoroutine = loom::RoutineHandle();
}

loom::Routine SessionPingService::UpdatePlayersPingUI() {
    // Without state authority the loop ends before its first pass.
    if (!HasStateAuthority()) co_return;
    while (true) {
        if (Session::HasInstance() && runner()) {
            for (auto& [player, roomPlayer] : Session::Instance()->GetRoomPlayers()) {
                if (roomPlayer) roomPlayer->SetPing(ToMilliseconds(runner()->GetPlayerRtt(player)));
            }
        }
        co_await loom::WaitForSecondsRealtime(1.0f);
    }
}

}  // namespace Quillmoor::Networking
