#pragma once

#include <memory>

namespace Quillmoor::Maps::Testing {

// A map step as a document names it: the lists the scenarios build are
// compared with the shipped ones by their steps' asset names.
template <class T>
std::shared_ptr<T> Named(const char* name) {
    auto step = std::make_shared<T>();
    step->assetName = name;
    return step;
}

}  // namespace Quillmoor::Maps::Testing
