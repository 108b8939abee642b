#include "maps/steps/MapAlgorithm.h"

#include "platform/engine/Wait.h"

namespace Quillmoor::Maps {

loom::Routine MapAlgorithm::ExecuteAsyn(IMap* map, Runner* runner) {
    _map = map;
    _mapAreaData = map ? &map->MapAreasData() : nullptr;
    _runner = runner;
    co_await loom::NextFrame();
}

loom::Routine MapAlgorithm::LateExecuteAsyn(IMap*, Runner*) { co_await loom::NextFrame(); }

}  // namespace Quillmoor::Maps
