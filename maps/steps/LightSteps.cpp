/*
 * Applies lighting as map steps: one writes its configured intensity to the global light, the
 * other enables the light found under each listed player. Both await the base routine first and
 * finish with a one-frame wait.
 */
#include "maps/steps/LightSteps.h"

#include "agents/Agent.h"
#include "agents/player/PlayerManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/render/Light2D.h"

namespace Quillmoor::Maps {

loom::Routine SetGlobalLight::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    IGlobalLightSource* source = IGlobalLightSource::Instance();
    loom::render::Light2D* light = source ? source->GlobalLight() : nullptr;
    // A missing source and a source without a light end the same way: the error is logged and the
    // step still completes.
    if (light)
        light->intensity = _globalLightIntensity;
    else
        loom::Log::Error(AlgorithmName() + ": the scene has no global light to set");
    co_await loom::NextFrame();
}

loom::Routine EnablePlayerLightSource::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    Generate(map);
    co_await loom::NextFrame();
}

void EnablePlayerLightSource::Generate(IMap*) {
    // Without a player manager the step does nothing and logs nothing.
    if (!Agents::PlayerManager::HasInstance()) return;
    for (Agents::Agent* player : Agents::PlayerManager::Instance()->GetPlayers()) {
        if (!player) continue;
        // The light the player character carries, off until a map wants it.
        if (auto* light = player->GetComponentInChildren<loom::render::Light2D>(true))
            light->SetEnabled(true);
    }
}

}  // namespace Quillmoor::Maps
