#pragma once
// What is known of a session: the runner's own (NetworkRunner::sessionInfo)
// and each entry of a session list.

#include <string>

#include "platform/net/Types.h"

namespace loom::net {

struct SessionInfo {
    bool isValid = false;
    std::string name;
    std::string region;
    SessionProperties properties;
    bool isOpen = true;
    bool isVisible = true;
    int playerCount = 0;
    int maxPlayers = 0;

    bool IsValid() const { return isValid; }
};

}  // namespace loom::net
