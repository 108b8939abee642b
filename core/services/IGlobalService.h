#pragma once

namespace Quillmoor {

// A process-wide service hosted by Global: initialised early and late, ticked
// once a frame in the host's order, de-initialised when the host goes.
class IGlobalService {
public:
    virtual ~IGlobalService() = default;
    virtual void OnEarlyInitialize() = 0;
    virtual void OnLateInitialize() = 0;
    virtual void OnTick() = 0;
    virtual void OnDeinitialize() = 0;
};

}  // namespace Quillmoor
