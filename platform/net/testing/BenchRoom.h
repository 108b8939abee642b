#pragma once
// The mission room the room benchmark and the soak tool serve: 4 players
// moved by input through physics, 100 enemies, a projectile ring store of
// 128 records taking 20 new shots a second, and 50 objects that change
// rarely. Enemies either change position, velocity, health and state every
// tick along a smooth curve, or steer: a new heading every 6 ticks, a new
// state every 30, health lost now and then. Nothing changes while the room
// is at rest.

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Vector2.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTransform.h"
#include "platform/net/Networked.h"
#include "platform/net/RunnerCallbacks.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace loom::net::testing {

struct BenchRoomMode {
    bool busy = true;    // false: the room at rest
    bool steer = false;  // enemies steer instead of following their curve
};
inline BenchRoomMode& RoomMode() {
    static BenchRoomMode mode;
    return mode;
}

struct BenchMove {
    float x = 0, y = 0;
};

class BenchPlayer : public NetworkBehaviour {
public:
    LOOM_COMPONENT(BenchPlayer)

protected:
    void FixedUpdateNetwork() override {
        BenchMove in;
        if (!runner()->TryGetInput(inputAuthority(), in)) return;
        auto* body = GetComponent<physics::Rigidbody2D>();
        // With no input the player stands still: damping alone would leave
        // it creeping by the last step its networked velocity rounds to, and
        // the spin a brush with another player gave it would turn it for
        // ever (nothing damps it).
        if (in.x == 0 && in.y == 0) {
            body->SetVelocity({});
            body->SetAngularVelocity(0);
        } else {
            body->AddForce(Vector2(in.x, in.y) * 20.0f);
        }
    }
};

class BenchEnemy : public NetworkBehaviour {
public:
    LOOM_COMPONENT(BenchEnemy)
    Networked<Vector2> _network_position{this, "_network_position"};
    Networked<Vector2> _network_velocity{this, "_network_velocity"};
    Networked<int32_t> _network_health{this, "_network_health", 1000};
    Networked<int32_t> _network_state{this, "_network_state"};

protected:
    void FixedUpdateNetwork() override {
        if (!HasStateAuthority() || !RoomMode().busy) return;
        const int32_t t = runner()->tick();
        if (!RoomMode().steer) {
            _network_velocity = Vector2(std::sin(t * 0.01f), std::cos(t * 0.013f));
            _network_position = _network_position.Get() + _network_velocity.Get() * runner()->deltaTime();
            _network_health = 1000 - t % 1000;
            _network_state = t % 7;
            return;
        }
        // Each enemy on its own beat, decided from the tick and its id alone.
        const uint32_t id = object()->id();
        const uint32_t beat = static_cast<uint32_t>(t) + id * 7u;
        if (beat % 6 == 0) {
            uint32_t h = (beat * 2654435761u) ^ (id * 40503u);
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            const float angle = static_cast<float>(h % 3600u) * 0.1f * 0.01745329f;
            _network_velocity = Vector2(std::cos(angle), std::sin(angle)) * 2.5f;
        }
        if (beat % 30 == 0) {
            _network_state = static_cast<int32_t>((beat / 30) % 5);
            if (_network_health.Get() > 1) _network_health = _network_health.Get() - 1;
        }
        _network_position = _network_position.Get() + _network_velocity.Get() * runner()->deltaTime();
    }
};

struct BenchProjectileRecord {  // 24 words, as the game's projectile data
    int32_t words[24];
};

class BenchStore : public NetworkBehaviour {
public:
    LOOM_COMPONENT(BenchStore)
    NetworkArray<BenchProjectileRecord, 128> _network_ring{this, "_network_ring"};
    Networked<int32_t> _network_next{this, "_network_next"};

protected:
    void FixedUpdateNetwork() override {
        // 20 shots a second.
        if (!HasStateAuthority() || !RoomMode().busy || runner()->tick() % 3 != 0) return;
        BenchProjectileRecord r{};
        for (int i = 0; i < 24; ++i) r.words[i] = runner()->tick() * 31 + i;
        _network_ring.Set(_network_next, r);
        _network_next = (_network_next + 1) % 128;
    }
};

class BenchProp : public NetworkBehaviour {
public:
    LOOM_COMPONENT(BenchProp)
    Networked<int32_t> _network_value{this, "_network_value"};

protected:
    void FixedUpdateNetwork() override {
        if (HasStateAuthority() && RoomMode().busy && runner()->tick() % 600 == 0)
            _network_value = _network_value + 1;
    }
};

// A player's input: a smooth walk while the room is busy, nothing at rest.
struct BenchInputFeed : RunnerCallbacks {
    void OnInput(NetworkRunner& r, NetworkInput& in) override {
        in.Set(RoomMode().busy ? BenchMove{std::cos(r.tick() * 0.05f), std::sin(r.tick() * 0.031f)}
                               : BenchMove{});
    }
};

inline void RegisterBenchRoomTemplates() {
    auto& reg = TemplateRegistry::Instance();
    reg.Register("BenchPlayer", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        auto* b = root.AddComponent<physics::Rigidbody2D>();
        b->SetGravityScale(0);
        b->SetDrag(5);
        root.AddComponent<physics::CircleCollider2D>()->SetRadius(0.4f);
        root.AddComponent<NetworkRigidbody2D>();
        root.AddComponent<BenchPlayer>();
    });
    reg.Register("BenchEnemy", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<BenchEnemy>();
    });
    reg.Register("BenchStore", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<BenchStore>();
    });
    reg.Register("BenchProp", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<BenchProp>();
    });
}

inline void RemoveBenchRoomTemplates() {
    for (const char* n : {"BenchPlayer", "BenchEnemy", "BenchStore", "BenchProp"})
        TemplateRegistry::Instance().Remove(n);
}

// The room's shared objects, on its server.
inline void SpawnBenchRoom(NetworkRunner& server) {
    for (int i = 0; i < 100; ++i) server.Spawn("BenchEnemy");
    server.Spawn("BenchStore");
    for (int i = 0; i < 50; ++i) server.Spawn("BenchProp");
}

// 64-bit FNV-1a of an object's words: the content the staleness measure
// follows.
inline uint64_t WordsHash(std::span<const uint32_t> words) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t w : words) {
        h ^= w;
        h *= 1099511628211ull;
    }
    return h ^ words.size();
}

}  // namespace loom::net::testing
