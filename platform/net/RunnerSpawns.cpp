// Objects: spawning, despawning and scene-placed objects.
#include "platform/net/NetworkRunner.h"

#include "platform/net/RunnerInternal.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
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
// Objects

std::vector<NetworkObject*> NetworkRunner::objects() const {
    // The list is a copy, so callers can despawn while they walk it. Entries not yet activated are
    // left out.
    std::vector<NetworkObject*> out;
    for (auto& [id, h] : objects_) {
        if (h && h->spawned_) out.push_back(h.Get());
    }
    return out;
}

NetworkObject* NetworkRunner::FindObject(NetworkId id) const {
    auto it = objects_.find(id);
    // An object that is registered but not yet activated counts as missing. That is how a client's
    // calls for it wait until Activate flushes them.
    if (it == objects_.end() || !it->second || !it->second->spawned_) return nullptr;
    return it->second.Get();
}

bool NetworkRunner::TryFindObject(NetworkId id, NetworkObject*& out) const {
    out = FindObject(id);
    return out != nullptr;
}

NetworkBehaviour* NetworkRunner::FindBehaviour(NetworkBehaviourId id) const {
    NetworkObject* obj = FindObject(id.object);
    return obj ? obj->behaviour(id.behaviour) : nullptr;
}

NetworkId NetworkRunner::NextId() {
    // The upper bits name the player and the low 22 bits count. Player 2 gets 3 << 22 = 12582912
    // as its base, so a count of 1 gives 12582913. HandleSpawn on the master checks this range, so
    // both must change together.
    if (sharedSession_) {
        // Each shared client numbers its own objects in its own range.
        return (static_cast<NetworkId>(localPlayer_.raw + 1) << 22) | (++nextId_ & 0x3FFFFFu);
    }
    return ++nextId_;
}

// Serves three callers. The hub spawns and tells its clients, a shared client spawns and tells the
// server, and any other client may only predict, with a key, an object the authority is expected
// to make too.
NetworkObject* NetworkRunner::Spawn(const std::string& templateName, Vector3 position, Quaternion rotation,
                                    PlayerRef inputAuthority, const BeforeSpawned& onBeforeSpawned,
                                    std::optional<NetworkObjectPredictionKey> predictionKey,
                                    bool physicsSync) {
    if (state_ != State::Running || lobbyOnly_) {
        Log::Error("NetworkRunner.Spawn: the runner is not running a session ('" + templateName + "')");
        return nullptr;
    }
    bool predict = !hub_ && !sharedSession_;
    if (predict && !predictionKey) {
        Log::Error("NetworkRunner.Spawn: only the state authority can spawn ('" + templateName + "')");
        return nullptr;
    }
    if (predict && predictionKey) {
        auto known = predictedSpawns_.find(predictionKey->value());
        if (known != predictedSpawns_.end() && known->second && known->second->spawned_) {
            // The same spawn again, in a resimulated tick.
            return known->second.Get();
        }
        // A prediction belongs to a forward tick; outside one nothing
        // would ever be matched or rolled back.
        if (!inSimulation_ || resimulating_) return nullptr;
    }
    // A hub or shared client spawned its object in the forward tick, so a resimulated tick must
    // not make a second one.
    if (resimulating_) return nullptr;
    AcquireInfo info{templateName, Fnv1a(templateName), position, rotation};
    GameObject* go = provider_->AcquireInstance(*this, info);
    if (!go) {
        Log::Error("NetworkRunner.Spawn: no instance of template '" + templateName + "'");
        return nullptr;
    }
    // A provider may hand out a reused instance wherever it was.
    IntoRunnerScene(go);
    go->transform()->SetPosition(position);
    go->transform()->SetRotation(rotation);
    auto* obj = go->GetComponent<NetworkObject>();
    if (!obj) {
        Log::Error("NetworkRunner.Spawn: template '" + templateName + "' has no NetworkObject on its root");
        provider_->ReleaseInstance(*this, go, false);
        return nullptr;
    }
    // A predicted id comes from a range of its own and means nothing to other peers. It is not
    // sent, and HandleSpawn replaces it with the authority's id on a match.
    obj->id_ = predict ? kPredictedIdBase | (++nextPredictedId_ & 0x0FFFFFFFu) : NextId();
    obj->runner_ = this;
    obj->inputAuthority_ = inputAuthority;
    // None leaves the state role with the server peer, as RolesOf reads it.
    obj->stateAuthority_ = sharedSession_ ? localPlayer_ : PlayerRef::None();
    obj->sceneObject_ = false;
    obj->templateName_ = templateName;
    obj->templateHash_ = info.templateHash;
    // Gives state_ its size, so it has to run before InitializeState and onBeforeSpawned fill in
    // values.
    obj->Layout();
    obj->predictionKey_ = predictionKey;
    obj->physicsSync_ = physicsSync;
    obj->spawnTick_ = tick_;
    // The object is registered now, but spawned_ is still false, so FindObject does not return it
    // while the two callbacks below run.
    objects_[obj->id_] = obj;
    ++objectSetVersion_;
    // Here and below, each change to objects_ or spawned_ also raises objectSetVersion_ and clears
    // orderValid_. A new place that changes the set must do both, or the order built earlier would
    // go on being used.
    orderValid_ = false;
    Handle<NetworkObject> alive(obj);
    for (NetworkBehaviour* b : obj->behaviours_) Guarded("InitializeState", [&] { b->InitializeState(); });
    // Runs before the spawn is written, so what the callback sets travels in the spawn message.
    if (onBeforeSpawned) Guarded("onBeforeSpawned", [&] { onBeforeSpawned(*this, *obj); });
    // Either callback may destroy the object or stop the runner; the handle shows the former,
    // which the raw pointer cannot.
    if (!alive || state_ != State::Running) return nullptr;
    if (predict) {
        obj->predictedSpawn_ = true;
        // Stores the starting words under the spawn tick and files the object under its key, so a
        // resimulated Spawn returns this instance and HandleSpawn can match it.
        obj->tickStates_[tick_] = obj->state_;
        predictedSpawns_[predictionKey->value()] = obj;
        Activate(*obj);
        return alive.Get();
    }
    WireWriter w;
    // Sent before Activate, so whatever the Spawned callbacks send goes out after the spawn it
    // refers to.
    WriteSpawn(w, *obj);
    if (hub_)
        SendToClients(w, Delivery::Reliable);
    else
        SendTo(server_, w, Delivery::Reliable);
    Activate(*obj);
    // Gives null if a Spawned callback destroyed the object.
    return alive.Get();
}

NetworkObject* NetworkRunner::Spawn(NetworkTemplateId templateId, Vector3 position, Quaternion rotation,
                                    PlayerRef inputAuthority, const BeforeSpawned& onBeforeSpawned,
                                    std::optional<NetworkObjectPredictionKey> predictionKey,
                                    bool physicsSync) {
    // The identity is computed from each registered name in turn, and the first match is spawned
    // by name.
    for (const std::string& name : TemplateRegistry::Instance().Names()) {
        if (NetworkTemplateId::FromName(name) == templateId)
            return Spawn(name, position, rotation, inputAuthority, onBeforeSpawned, predictionKey,
                         physicsSync);
    }
    Log::Error("NetworkRunner.Spawn: no template with the identity " + templateId.ToString());
    return nullptr;
}

// HandleSpawn reads these fields in this order. Late changes to position or authority made in
// onBeforeSpawned are included, since the values are taken from the object itself.
void NetworkRunner::WriteSpawn(WireWriter& w, const NetworkObject& obj) const {
    protocol::WriteHeader(w, Kind::Spawn);
    w.U32(obj.id_);
    w.Text(obj.templateName_);
    w.U32(obj.templateHash_);
    Vector3 p = obj.transform()->position();
    Quaternion q = obj.transform()->rotation();
    w.F32(p.x);
    w.F32(p.y);
    w.F32(p.z);
    w.F32(q.x);
    w.F32(q.y);
    w.F32(q.z);
    w.F32(q.w);
    w.I32(obj.inputAuthority_.raw);
    w.I32(obj.stateAuthority_.raw);
    // The flags tell the reader what follows: the key is present only with kSpawnFlagKey, and
    // kSpawnFlagCodedWords is set on every spawn because the words are written coded.
    w.U32((obj.predicted_ ? kSpawnFlagPredicted : 0u) | (obj.predictionKey_ ? kSpawnFlagKey : 0u) |
          (obj.physicsSync_ ? kSpawnFlagPhysicsSync : 0u) | kSpawnFlagCodedWords);
    if (obj.predictionKey_) w.U32(obj.predictionKey_->value());
    // Coded as a snapshot entry against zeros: a large object of few set
    // words (a fresh ring store) costs a few bytes, not four a word.
    WriteWords(w, obj.state_);
}

// Reads and checks the whole message first. A client then either hands a predicted instance over
// to the authority or makes a new one; a master makes one and relays the spawn to its other
// clients.
void NetworkRunner::HandleSpawn(ConnectionId from, WireReader& r) {
    NetworkId id = r.U32();
    std::string name = r.Text(protocol::kMaxTemplateName);
    uint32_t hash = r.U32();
    float v[7];
    // Three floats of position, then four of rotation in the order x, y, z, w.
    for (float& f : v) f = r.F32();
    int32_t input = r.I32();
    int32_t stateAuth = r.I32();
    uint32_t flags = r.U32();
    std::optional<NetworkObjectPredictionKey> key;
    if (flags & kSpawnFlagKey) key = NetworkObjectPredictionKey(r.U32());
    std::vector<uint32_t> words;
    if (flags & kSpawnFlagCodedWords) {
        // Both forms are held to kMaxObjectWords, which bounds the memory one message can claim.
        ReadWords(r, words, protocol::kMaxObjectWords);
    } else {
        uint32_t n = r.Count(4, protocol::kMaxObjectWords);
        words.resize(n);
        for (auto& x : words) x = r.U32();
    }
    if (!r.AtEnd()) return Drop("malformed spawn");
    for (float f : v) {
        // Stops NaN and infinities before they reach a transform and the physics that follows it.
        if (!std::isfinite(f)) return Drop("spawn with a broken transform");
    }
    // Zero marks a static call in WriteRpc, and ids from kSceneIdBase upward belong to scene
    // objects, which each peer numbers for itself. The hash must also agree with the one computed
    // here from the name.
    if (id == 0 || id >= kSceneIdBase || hash != Fnv1a(name)) return Drop("spawn with a bad id or template");
    if (hub_) {
        // Only a shared client spawns toward the master, and only in its range.
        Peer* p = FindPeer(from);
        // For player 2 the state authority must be player 2 and id >> 22 must be 3, so the
        // accepted ids run from 12582912 to 16777215.
        if (!sharedSession_ || stateAuth != p->player.raw ||
            (id >> 22) != static_cast<NetworkId>(p->player.raw + 1))
            return Drop("spawn from a peer that may not spawn it");
    }
    // Looks in objects_ directly, because FindObject would overlook an entry that is registered
    // but not yet activated.
    if (objects_.contains(id)) return Drop("spawn of an existing object");
    if (flags & ~kSpawnFlags) return Drop("spawn with unknown flags");
    if (!hub_ && key) {
        auto known = predictedSpawns_.find(key->value());
        NetworkObject* mine = known != predictedSpawns_.end() ? known->second.Get() : nullptr;
        // The prediction must still be live and unconfirmed, with the same template and the same
        // number of words. If any of these fails, the spawn goes on below and makes a separate
        // instance.
        if (mine && mine->spawned_ && mine->predictedSpawn_ && mine->templateHash_ == hash &&
            mine->state_.size() == words.size()) {
            // The authority made what this client predicted: it takes over
            // the instance, which keeps its predicted words until the next
            // confirmed state.
            objects_.erase(mine->id_);
            ++objectSetVersion_;
            orderValid_ = false;
            mine->id_ = id;
            mine->inputAuthority_ = PlayerRef{input < 0 ? -1 : input};
            mine->stateAuthority_ = PlayerRef{stateAuth < 0 ? -1 : stateAuth};
            mine->predicted_ = (flags & kSpawnFlagPredicted) != 0;
            mine->predictedSpawn_ = false;
            // If this client no longer predicts the object, the authority's words are taken at
            // once.
            if (!PredictsHere(*mine)) mine->state_ = std::move(words);
            objects_[id] = mine;
            ++objectSetVersion_;
            orderValid_ = false;
            ++stats_.predictedSpawnsMatched;
            // Spawned already ran when the object was predicted, so Activate is not called again,
            // and the calls waiting for the confirmed id have to be flushed here.
            FlushPendingRpcs(id);
            return;
        }
    }

    GameObject* go = provider_->AcquireInstance(
        *this, {name, hash, Vector3(v[0], v[1], v[2]), Quaternion(v[3], v[4], v[5], v[6])});
    if (!go) {
        ++stats_.packetsDropped;
        Log::Error("NetworkRunner: cannot spawn object " + std::to_string(id) + " of unknown template '" +
                   name + "'");
        return;
    }
    IntoRunnerScene(go);
    go->transform()->SetPosition(Vector3(v[0], v[1], v[2]));
    go->transform()->SetRotation(Quaternion(v[3], v[4], v[5], v[6]));
    auto* obj = go->GetComponent<NetworkObject>();
    if (!obj) {
        provider_->ReleaseInstance(*this, go, false);
        return Drop("template without a NetworkObject");
    }
    obj->id_ = id;
    obj->runner_ = this;
    // Any negative number is folded to -1, so -7 and -1 give the same player reference.
    obj->inputAuthority_ = PlayerRef{input < 0 ? -1 : input};
    obj->stateAuthority_ = PlayerRef{stateAuth < 0 ? -1 : stateAuth};
    obj->sceneObject_ = false;
    obj->predicted_ = (flags & kSpawnFlagPredicted) != 0;
    obj->templateName_ = name;
    obj->templateHash_ = hash;
    obj->Layout();
    obj->predictionKey_ = key;
    obj->physicsSync_ = (flags & kSpawnFlagPhysicsSync) != 0;
    obj->spawnTick_ = tick_;
    // The words have meaning only under the same layout, so a different count is refused. The
    // object is not in objects_ yet, which leaves runner_ as the one link to undo before the
    // release.
    if (obj->state_.size() != words.size()) {
        Log::Error("NetworkRunner: object " + std::to_string(id) + " of '" + name + "' arrived with " +
                   std::to_string(words.size()) + " words of state; this build lays it out in " +
                   std::to_string(obj->state_.size()));
        obj->runner_ = nullptr;
        provider_->ReleaseInstance(*this, go, false);
        ++stats_.packetsDropped;
        return;
    }
    // While this client joins, what the spawns bring is the baseline the
    // server's first snapshots are coded against.
    if (joining_ && !hub_) joinWords_[id] = words;
    // Moves the words away, so the copy for joinWords_ has to be taken before this.
    obj->state_ = std::move(words);
    obj->previous_ = obj->state_;
    if (!hub_ && PredictsHere(*obj)) obj->tickStates_[tick_] = obj->state_;
    objects_[id] = obj;
    ++objectSetVersion_;
    orderValid_ = false;
    // The master passes a shared client's spawn on to everyone but its sender, who already has the
    // object, and does so before Activate lets callbacks send anything about it.
    if (hub_) {
        WireWriter w;
        WriteSpawn(w, *obj);
        SendToClients(w, Delivery::Reliable, from);
    }
    Activate(*obj);
}

void NetworkRunner::Activate(NetworkObject& obj) {
    // Set before the callbacks, so that a Spawned handler can find its own object through
    // FindObject.
    obj.spawned_ = true;
    ++objectSetVersion_;
    orderValid_ = false;
    obj.presented_ = obj.state_;
    Handle<NetworkObject> alive(&obj);
    // Walks a copy of the list, because a callback may despawn or destroy the object that owns it.
    auto behaviours = obj.behaviours_;
    for (NetworkBehaviour* b : behaviours) {
        Guarded("Spawned", [&] { b->Spawned(); });
        // The handle is tested first: obj must not be read once the object is destroyed.
        if (!alive || !obj.spawned_) return;
    }
    if (obj.physicsSync_) {
        // Brings the object's bodies to the spawn position now, after the Spawned callbacks have
        // had their chance to move it.
        if (physics::PhysicsWorld* world = physics::PhysicsWorld::Find(obj.gameObject()->scene()))
            world->SyncTransforms(obj.gameObject());
    }
    // Comes last, so queued calls find an object on which every Spawned callback has run.
    FlushPendingRpcs(obj.id_);
}

// Requests that are null, already despawned, from another runner or made while resimulating are
// ignored silently; a missing authority gets a warning.
void NetworkRunner::Despawn(NetworkObject* obj) {
    if (!obj || !obj->spawned_ || obj->runner_ != this || resimulating_) return;
    if (!obj->HasStateAuthority()) {
        Log::Warning("NetworkRunner.Despawn: only the state authority can despawn '" +
                     obj->gameObject()->name() + "'");
        return;
    }
    // Announced while the object is still whole; DespawnLocal clears its state and may hand the
    // instance back to the provider.
    AnnounceDespawn(obj->id_);
    DespawnLocal(*obj, true);
}

void NetworkRunner::AnnounceDespawn(NetworkId id) {
    WireWriter w;
    protocol::WriteHeader(w, Kind::Despawn);
    w.U32(id);
    if (hub_)
        SendToClients(w, Delivery::Reliable);
    else
        SendTo(server_, w, Delivery::Reliable);
}

void NetworkRunner::HandleDespawn(ConnectionId from, WireReader& r) {
    NetworkId id = r.U32();
    if (!r.AtEnd()) return Drop("malformed despawn");
    // Done before the lookup, since the object may never have been made here. Calls queued for it
    // would otherwise keep using up room under kMaxPendingRpcs.
    joinWords_.erase(id);
    std::erase_if(pendingRpcs_, [&](const PendingRpc& p) { return p.object == id; });
    NetworkObject* obj = FindObject(id);
    // An object that is already gone is no error: both sides may have despawned it at about the
    // same time.
    if (!obj) return;
    if (hub_) {
        Peer* p = FindPeer(from);
        // Outside a shared session no client may despawn; within one, only the player holding the
        // state authority may.
        if (!sharedSession_ || obj->stateAuthority_ != p->player)
            return Drop("despawn from a peer without authority");
        WireWriter w;
        protocol::WriteHeader(w, Kind::Despawn);
        w.U32(id);
        SendToClients(w, Delivery::Reliable, from);
    }
    DespawnLocal(*obj, true);
}

// Takes the object out of this peer's records and tells no one; announcing is left to the callers.
// With release set, the instance also goes back to provider_.
void NetworkRunner::DespawnLocal(NetworkObject& obj, bool release) {
    if (!obj.spawned_) return;
    Handle<NetworkObject> alive(&obj);
    auto behaviours = obj.behaviours_;
    for (NetworkBehaviour* b : behaviours) {
        // The callbacks run first, while the object is still registered and its state words can
        // still be read.
        Guarded("Despawned", [&] { b->Despawned(*this, true); });
        if (!alive) break;
    }
    NetworkId id = obj.id_;
    objects_.erase(id);
    ++objectSetVersion_;
    orderValid_ = false;
    std::erase_if(pendingRpcs_, [&](const PendingRpc& p) { return p.object == id; });
    for (auto it = playerObjects_.begin(); it != playerObjects_.end();) {
        // Also clears out entries whose object has vanished in the meantime, not just those for
        // this one.
        if (!it->second || it->second.Get() == &obj)
            it = playerObjects_.erase(it);
        else
            ++it;
    }
    if (!alive) return;
    obj.spawned_ = false;
    ++objectSetVersion_;
    orderValid_ = false;
    obj.state_.clear();
    obj.presented_.clear();
    bool scene = obj.sceneObject_;
    // AttachSceneObjects and RegisterSceneObjects skip an object that has a runner, so the link
    // must go before it can be attached again.
    obj.runner_ = nullptr;
    for (SimulationBehaviour* b : obj.ticked_) b->runner_ = nullptr;
    // The last step, since the provider may destroy or reuse the instance. The scene flag tells it
    // whether the object was placed in a scene.
    if (release) provider_->ReleaseInstance(*this, obj.gameObject(), scene);
}

void NetworkRunner::ForgetObject(NetworkObject* obj) {
    // Destroyed under the runner's feet: the other peers must not keep it.
    if (state_ == State::Running && obj->HasStateAuthority()) AnnounceDespawn(obj->id_);
    // The instance is already being destroyed, so it is not given back to the provider.
    DespawnLocal(*obj, false);
}

void NetworkRunner::IntoRunnerScene(GameObject* instance) {
    // A pool keeps its idle instances under an object of its own, often one
    // that outlives scenes; spawned, they belong with the runner's other
    // objects, where the scene's zones and queries meet them.
    if (!instance || instance->parent() || !scene_ || instance->scene() == scene_) return;
    // Reached by root instances from another scene; one with a parent stays where its parent is.
    Engine::Current().scenes().MoveGameObjectToScene(instance, scene_);
}

void NetworkRunner::RegisterSceneObjects(Scene* scene) {
    if (!scene || state_ != State::Running) return;
    for (NetworkObject* obj : scene->FindObjectsOfType<NetworkObject>(true)) {
        // Makes repeated calls on one scene harmless: objects attached before keep their ids and
        // use up no new numbers.
        if (obj->spawned_ || obj->runner_) continue;
        AttachSceneObject(*obj);
        if (state_ != State::Running) return;
    }
}

// No message is sent for a scene object: each peer attaches its own copy. The ids agree only if
// all peers attach the same objects in the same order.
void NetworkRunner::AttachSceneObject(NetworkObject& obj) {
    // The fifth object of switch 3 gets kSceneIdBase + (3 << 16) + 5, which is the base plus
    // 196613. Twelve bits of the switch number are used, so switch 4099 shares its range with
    // switch 3.
    obj.id_ = kSceneIdBase + ((sceneSwitch_ & 0xFFFu) << 16) + (++nextSceneId_ & 0xFFFFu);
    obj.runner_ = this;
    obj.sceneObject_ = true;
    obj.inputAuthority_ = PlayerRef::None();
    // In a shared session the master starts out as the state authority; otherwise None leaves it
    // to the server.
    obj.stateAuthority_ = sharedSession_ ? masterPlayer_ : PlayerRef::None();
    // A scene object has no template, so its own name and that name's hash fill these fields.
    obj.templateName_ = obj.gameObject()->name();
    obj.templateHash_ = Fnv1a(obj.templateName_);
    obj.Layout();
    obj.spawnTick_ = tick_;
    objects_[obj.id_] = &obj;
    ++objectSetVersion_;
    orderValid_ = false;
    Activate(obj);
}

}  // namespace loom::net
