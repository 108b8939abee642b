#pragma once
// Drives animators by parameter name without failing when an animator lacks
// the parameter, has no controller or is inactive. Per animator it keeps the
// set of its parameter hashes; names are hashed once.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace loom::animation {
class Animator;
}

namespace Quillmoor::Common::Utilities {

class AnimatorExtension {
public:
    using Animator = loom::animation::Animator;

    static void ClearCaches();
    static void InitializeAnimator(Animator* animator);
    static const std::unordered_set<int>& GetParameters(Animator* animator);
    static void AddAnimatorUsage(Animator* animator);
    static void RemoveAnimatorUsage(Animator* animator);
    static int GetParameterNameHash(std::string_view parameterName);

    static bool HasParameter(Animator* animator, std::string_view parameterName);
    static bool HasParameter(Animator* animator, int parameterHash);

    static void SetTriggerSafe(Animator* animator, std::string_view parameterName);
    static void SetTriggerSafe(Animator* animator, int parameterHash);
    static void ResetTriggerSafe(Animator* animator, std::string_view parameterName);
    static void ResetTriggerSafe(Animator* animator, int parameterHash);
    static void SetIntegerSafe(Animator* animator, std::string_view parameterName, int value);
    static void SetIntegerSafe(Animator* animator, int parameterHash, int value);
    static void SetFloatSafe(Animator* animator, std::string_view parameterName, float value);
    static void SetFloatSafe(Animator* animator, int parameterHash, float value);
    // True when the value was set.
    static bool SetBoolSafe(Animator* animator, int parameterHash, bool value);
    static void SetBoolSafe(Animator* animator, std::string_view parameterName, bool value, bool warnIfFail);

    static bool GetBoolSafe(Animator* animator, std::string_view parameterName, bool defaultValue);
    static bool GetBoolSafe(Animator* animator, int parameterHash, bool defaultValue);
    static int GetIntegerSafe(Animator* animator, std::string_view parameterName, int defaultValue);
    static int GetIntegerSafe(Animator* animator, int parameterHash, int defaultValue);
    static float GetFloatSafe(Animator* animator, std::string_view parameterName, float defaultValue);
    static float GetFloatSafe(Animator* animator, int parameterHash, float defaultValue);

private:
    // Active, enabled, with a controller and the parameter.
    static bool CanSet(Animator* animator, int parameterHash);
};

}  // namespace Quillmoor::Common::Utilities
