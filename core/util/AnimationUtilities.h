#pragma once
// A test for animator parameters by exact name.

#include <string_view>

#include "platform/animation/Animator.h"

namespace Quillmoor {

class AnimationUtilities {
public:
    static bool HasParameter(std::string_view paramName, const loom::animation::Animator* animator) {
        if (!animator) return false;
        for (const auto& p : animator->parameters()) {
            if (p.name == paramName) return true;
        }
        return false;
    }
};

}  // namespace Quillmoor
