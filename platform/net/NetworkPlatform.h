#pragma once
// A network a runner can run on: a session directory and a way to make
// transport endpoints.

#include <memory>

#include "platform/net/SessionDirectory.h"
#include "platform/net/Transport.h"

namespace loom::net {

class NetworkPlatform {
public:
    virtual ~NetworkPlatform() = default;
    virtual SessionDirectory& directory() = 0;
    virtual std::unique_ptr<Transport> CreateTransport() = 0;
};

}  // namespace loom::net
