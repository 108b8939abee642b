/*
 * Keeps a duplicate-free list of the sources now blocking the local player's input; input is
 * allowed again only once the list is empty.
 */
#include "agents/player/LocalInputGuard.h"

#include <algorithm>
#include <utility>

namespace Quillmoor::Agents {

LocalInputGuard::LocalInputGuard(LocalEnabled localEnabled) : _localEnabled(std::move(localEnabled)) {
    // Every source at once fits without growing during play.
    _blockLocalInputSources.reserve(9);
}

void LocalInputGuard::DisableAllInput(Quillmoor::EBlockLocalInputSource source) {
    if (std::find(_blockLocalInputSources.begin(), _blockLocalInputSources.end(), source) ==
        _blockLocalInputSources.end())
        _blockLocalInputSources.push_back(source);
}

// A source is held at most once, so one call here undoes any number of earlier disables by it.
void LocalInputGuard::EnableAllInput(Quillmoor::EBlockLocalInputSource source) {
    std::erase(_blockLocalInputSources, source);
}

void LocalInputGuard::EnableAllInput() {
    _blockLocalInputSources.clear();
}

}  // namespace Quillmoor::Agents
