#pragma once

namespace Quillmoor::Networking {

// A service of the mission scene that the scene's NetworkGlobal drives: once
// when the scene's networked object has spawned, every simulation tick and
// every rendered frame, in the order the scene lists them.
class INetworkGlobalService {
public:
    virtual ~INetworkGlobalService() = default;
    virtual void OnSpawned() = 0;
    virtual void OnFixedUpdate() = 0;
    virtual void OnRender() = 0;
};

}  // namespace Quillmoor::Networking
