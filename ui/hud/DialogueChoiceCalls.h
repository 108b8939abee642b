#pragma once
// The room host's dialogue choices as remote calls every peer receives: the
// dialogue panel sends the click, the hover and the leave of a choice; each
// receiver acts only on a call the room host sent and publishes
// ReceiveDialogChoiceEvent or ClientReceiveServerDialogHoverChoiceEvent,
// whose listener checks the index against the offer on show. The calls need
// no object, only the runner they go through (none logs an argument error).

#include <cstdint>

namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor {

struct DialogueChoiceCalls {
    static void RPC_SelectDialogChoice(loom::net::NetworkRunner* runner, int32_t choice);
    static void RPC_HoverDialogChoice(loom::net::NetworkRunner* runner, int32_t choice);
    static void RPC_NotHoverDialogChoice(loom::net::NetworkRunner* runner, int32_t choice);
};

}  // namespace Quillmoor
