// Scenes: switching the networked scene on every peer.
#include "platform/net/NetworkRunner.h"

#include "platform/net/RunnerInternal.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneKeeping.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkTransform.h"
#include "platform/net/Networked.h"
#include "platform/net/Protocol.h"
#include "platform/net/Rpc.h"
#include "platform/physics/PhysicsWorld.h"

namespace loom::net {

using protocol::Kind;
using namespace runner_detail;

// ---------------------------------------------------------------------------
// Scenes

bool NetworkRunner::isSceneReady() const {
    // With no scene manager there is no switch to wait for, so the answer is true.
    return !sceneManager_ || sceneManager_->IsReady();
}

bool NetworkRunner::SetActiveScene(std::string_view nameOrPath) {
    SceneRef scene;
    if (!sceneManager_ || !sceneManager_->TryGetSceneRef(nameOrPath, scene)) {
        Log::Warning("NetworkRunner.SetActiveScene: no scene '" + std::string(nameOrPath) + "'");
        return false;
    }
    return SetActiveScene(scene);
}

// Runs on the hub alone: it numbers the switch, sends it to the clients and then performs it
// itself. Clients reach the same StartSceneSwitch through HandleScene.
bool NetworkRunner::SetActiveScene(SceneRef scene) {
    if (!sceneManager_ || !hub_ || state_ != State::Running || lobbyOnly_) {
        Log::Error(
            "NetworkRunner.SetActiveScene: only a running state authority with a scene manager "
            "can change the scene");
        return false;
    }
    ++sceneSwitch_;
    SceneRef previous = activeScene_;
    // WriteScene reads activeScene_, so the new scene stands there just while the message is
    // written.
    activeScene_ = scene;
    WireWriter w;
    WriteScene(w);
    SendToClients(w, Delivery::Reliable);
    activeScene_ = previous;  // the switch moves from it
    StartSceneSwitch(scene);
    return true;
}

void NetworkRunner::WriteScene(WireWriter& w) const {
    protocol::WriteHeader(w, Kind::Scene);
    w.U32(activeScene_.raw);
    w.U32(sceneSwitch_);
}

void NetworkRunner::HandleScene(WireReader& r) {
    SceneRef scene{r.U32()};
    uint32_t number = r.U32();
    if (!r.AtEnd()) return Drop("malformed scene change");
    // With sceneSwitch_ at 3, numbers 2 and 3 are ignored and 4 is taken. While it is 0 no switch
    // has been seen yet, so any number is accepted.
    if (number <= sceneSwitch_ && sceneSwitch_ != 0) return;  // an older switch
    if (!sceneManager_) {
        Log::Warning("NetworkRunner: the session changed its scene, but this runner has no scene manager");
        return;
    }
    sceneSwitch_ = number;
    StartSceneSwitch(scene);
}

void NetworkRunner::StartSceneSwitch(SceneRef next) {
    SceneRef previous = activeScene_;
    activeScene_ = next;
    // The objects of the scene left behind go; the new scene's are numbered
    // afresh within the switch's own range, alike on every peer (late
    // joiners included: the switch number travels with the scene).
    for (NetworkObject* obj : objects()) {
        // objects() returned a copy, so erasing from objects_ in this loop does not disturb it.
        // The false keeps these instances away from provider_, which did not supply them, and no
        // despawn is announced because each peer clears its own on the switch.
        if (obj->sceneObject_) DespawnLocal(*obj, false);
    }
    nextSceneId_ = 0;
    // Raised before the task is created: a load that finishes at once lowers the flag again, and
    // raising it afterwards would leave it up.
    sceneManager_->switching_ = true;
    // sceneTasks_ keeps running switches alive; finished ones are swept out here, at the next
    // switch.
    std::erase_if(sceneTasks_, [](const Task<void>& t) { return t.IsCompleted(); });
    sceneTasks_.push_back(RunSceneSwitch(previous, next, sceneSwitch_));
}

Task<void> NetworkRunner::RunSceneSwitch(SceneRef previous, SceneRef next, uint32_t switchNumber) {
    // The runner or its manager may be gone when the load finishes. The coroutine therefore holds
    // its own copy of alive_ and a handle to the manager, and tests them before touching either.
    std::shared_ptr<bool> alive = alive_;
    Handle<NetworkSceneManagerBase> manager(sceneManager_);
    // Named, not a temporary of the awaited call: temporaries with
    // destructors inside a co_await operand are not safe with every compiler.
    NetworkSceneManagerBase::Finished finished = [this, alive,
                                                  switchNumber](const std::vector<NetworkObject*>& objects) {
        if (*alive) AttachSceneObjects(objects, switchNumber);
    };
    try {
        Task<void> switching = manager->SwitchScene(previous, next, std::move(finished));
        co_await switching;
    } catch (const std::exception& e) {
        // A failed load is logged and goes no further, so the line after it still lowers
        // switching_.
        Log::Error(std::string("NetworkRunner: scene switch failed: ") + e.what());
    }
    // If switch 5 starts while switch 4 is loading, the end of 4 leaves the flag up for 5.
    if (*alive && manager && switchNumber == sceneSwitch_) manager->switching_ = false;
}

void NetworkRunner::AttachSceneObjects(const std::vector<NetworkObject*>& objects, uint32_t switchNumber) {
    // A load that finishes after a newer switch began, or after the session ended, must not attach
    // its objects: their ids would be taken from the newer switch's range.
    if (state_ != State::Running || switchNumber != sceneSwitch_) return;
    Scene* loaded = sceneManager_ ? sceneManager_->currentScene() : nullptr;
    // A single-peer switch replaces the scene the runner lived in; it lives
    // in the loaded one from now on.
    auto stillLoaded = Engine::Current().scenes().LoadedScenes(true);
    // scene_ may point to a scene that is already unloaded, so it is compared by address and not
    // dereferenced.
    const bool lostScene = std::find(stillLoaded.begin(), stillLoaded.end(), scene_) == stillLoaded.end();
    if (loaded && (temporary_ || sceneManager_->isMultiplePeer() || lostScene)) EnterPeerScene(loaded);
    // Attaching runs Spawned callbacks, which may destroy objects further down the list; their
    // handles then give null.
    std::vector<Handle<NetworkObject>> handles(objects.begin(), objects.end());
    for (auto& h : handles) {
        NetworkObject* obj = h.Get();
        // An object that already has a runner keeps its id and is not attached twice.
        if (!obj || obj->spawned_ || obj->runner_) continue;
        obj->gameObject()->SetActive(true);
        AttachSceneObject(*obj);
        if (state_ != State::Running) return;
    }
    // Lowered before the callback, so OnSceneLoadDone already finds the switch finished.
    if (sceneManager_) sceneManager_->switching_ = false;
    Raise([&](RunnerCallbacks& t) { t.OnSceneLoadDone(*this); });
}

bool NetworkRunner::MoveToTemporaryScene() {
    if (state_ != State::Running) return false;
    // A temporary scene that still exists is used again, so repeated calls do not pile up scenes.
    if (!temporary_) {
        std::string owner = gameObject() ? gameObject()->name() : std::string("NetworkRunner");
        temporary_ = Engine::Current().scenes().CreateScene(owner + " (temporary)");
        // A single-peer switch loads its scene in place of all others.
        KeepOnSingleLoad(temporary_.Get());
    }
    scene_ = temporary_.Get();
    if (physics_) physics_->Attach(scene_);
    return true;
}

// Makes the given scene the runner's own and brings over whatever the temporary scene holds, then
// unloads that one.
void NetworkRunner::EnterPeerScene(Scene* scene) {
    Scene* temporary = temporary_.Get();
    scene_ = scene;
    if (physics_) physics_->Attach(scene_);
    // If the temporary scene is itself the one entered, the handle is let go without unloading it.
    if (!temporary || temporary == scene) {
        temporary_ = nullptr;
        return;
    }
    SceneManager& scenes = Engine::Current().scenes();
    for (GameObject* root : temporary->GetRootGameObjects()) {
        // Roots already being destroyed are left behind and go with the temporary scene.
        if (!root->IsDestroying()) scenes.MoveGameObjectToScene(root, scene);
    }
    // Their bodies join the world of the scene they are now in.
    if (physics::PhysicsWorld* world = physics::PhysicsWorld::Find(temporary)) world->SyncTransforms();
    // Has to come after the move and the sync: the unload takes the temporary scene and what is
    // left in it.
    DropTemporaryScene();
}

void NetworkRunner::DropTemporaryScene() {
    Scene* temporary = temporary_.Get();
    // Cleared before the unload, so a nested call finds nothing to drop.
    temporary_ = nullptr;
    if (!temporary) return;
    // Keeps scene_ from pointing at an unloaded scene. Coming from EnterPeerScene it already names
    // the new one and stays.
    if (scene_ == temporary) scene_ = nullptr;
    // CurrentOrNull lets this run when there is no engine any more.
    if (Engine* engine = Engine::CurrentOrNull()) engine->scenes().UnloadScene(temporary);
}

}  // namespace loom::net
