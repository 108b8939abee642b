#pragma once
// A component of a networked object that the state authority initialises
// right after spawning it (the team manager).

namespace Quillmoor {

class IServerInit {
public:
    virtual ~IServerInit() = default;
    virtual void ServerInit() = 0;
};

}  // namespace Quillmoor
