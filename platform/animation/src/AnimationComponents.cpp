#include "platform/animation/AnimationComponents.h"

#include "platform/animation/Animator.h"
#include "platform/animation/LimbSolver2D.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Reflection.h"

namespace loom::animation {

// The controller is an asset set by code; a clone shares it through
// SetRuntimeAnimatorController, not through a field.
void Animator::Reflect(Fields<Animator>& f) {
    f.Add("speed", &Animator::speed_);
}

void IKChain2D::Reflect(Fields<IKChain2D>& f) {
    f.Add("effector", &IKChain2D::effector).Add("target", &IKChain2D::target);
}

void LimbSolver2D::Reflect(Fields<LimbSolver2D>& f) {
    f.Add("chain", &LimbSolver2D::chain_).Add("flip", &LimbSolver2D::flip_);
}

void RegisterComponents() {
    auto& r = ComponentRegistry::Instance();
    r.Register<Animator>();
    r.Register<LimbSolver2D>();
}

}  // namespace loom::animation
