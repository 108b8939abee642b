#pragma once
// Feeds one packet to a running session the way a hostile peer would. A
// server runner and a client runner, each on its own in-process network,
// talk through a relay in the middle; once the client has joined and both
// hold a spawned object, the relay delivers the packet under test to one
// of them. The first byte picks the receiver (even: the server, from the
// client's connection; odd: the client, from its server); the rest is the
// packet. Everything the runners sent each other during set-up can be
// captured: those are the real packets the corpus starts from.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Vector3.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"

namespace loom::net::fuzz {

struct FuzzInput {
    int32_t buttons = 0;
    float aim = 0;
};

// State and calls of every argument kind the decoders know.
class FuzzTarget : public NetworkBehaviour {
public:
    LOOM_COMPONENT(FuzzTarget)
    Networked<int32_t> _network_count{this, "_network_count"};
    Networked<float> _network_speed{this, "_network_speed"};
    Networked<Vector3> _network_position{this, "_network_position"};
    Rpc<int32_t, std::string, Vector3> RPC_Announce{
        this, "RPC_Announce", RpcSources::StateAuthority, RpcTargets::All,
        [](const RpcInfo&, int32_t, const std::string&, Vector3) {}};
    Rpc<std::vector<uint8_t>, std::vector<int32_t>, float> RPC_Report{
        this, "RPC_Report", RpcSources::InputAuthority, RpcTargets::StateAuthority,
        [](const RpcInfo&, const std::vector<uint8_t>&, const std::vector<int32_t>&, float) {}};

protected:
    void FixedUpdateNetwork() override {
        FuzzInput in;
        // The buttons are whatever a peer sent: the sum wraps rather than
        // overflow, so only the decoders' own faults stop the run.
        if (HasStateAuthority() && runner()->TryGetInput(inputAuthority(), in))
            _network_count = static_cast<int32_t>(static_cast<uint32_t>(_network_count.Get()) +
                                                  static_cast<uint32_t>(in.buttons));
    }
};

class PacketHarness {
public:
    using Capture = std::function<void(bool toServer, const std::vector<uint8_t>& packet)>;

    PacketHarness()
        : engine_([] {
              EngineOptions o;
              o.clock = std::make_unique<ManualClock>();
              o.workerThreads = 1;
              return o;
          }()) {
        Log::SetStderrEnabled(false);
        TemplateRegistry::Instance().Register("FuzzTarget", [](GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<FuzzTarget>();
        });
    }
    ~PacketHarness() { TemplateRegistry::Instance().Remove("FuzzTarget"); }

    // False when the session could not be set up (a fault of the harness).
    bool Run(const uint8_t* data, size_t size, const Capture& capture = {}) {
        Session s(*this, capture);
        if (!s.Setup()) return false;
        if (size > 0) {
            std::vector<uint8_t> packet(data + 1, data + size);
            if (data[0] % 2 == 0)
                s.toServer->Send(s.serverConnection, std::move(packet), Delivery::Reliable);
            else
                s.toClient->Send(s.clientConnection, std::move(packet), Delivery::Reliable);
        }
        s.Frames(3);
        return true;
    }

private:
    struct Session : RunnerCallbacks {
        Session(PacketHarness& h, const Capture& capture) : h(h), capture(capture) {}
        ~Session() override {
            for (auto* r : {server.Get(), client.Get()}) {
                if (r) r->RemoveCallbacks(this);
            }
            for (Scene* scene : {serverScene, clientScene}) {
                if (scene) h.engine_.scenes().UnloadScene(scene);
            }
            h.engine_.FlushDestroyed();
            h.engine_.RunFrames(1);
        }

        void OnPlayerJoined(NetworkRunner& runner, PlayerRef player) override {
            if (runner.isServer()) target = runner.Spawn("FuzzTarget", {}, Quaternion::identity(), player);
        }
        void OnInput(NetworkRunner&, NetworkInput& input) override { input.Set(FuzzInput{1, 0.5f}); }

        bool Setup() {
            ++h.round_;
            std::string name = "Fuzz" + std::to_string(h.round_);
            serverScene = h.engine_.scenes().CreateScene(name + "Server");
            clientScene = h.engine_.scenes().CreateScene(name + "Client");
            server = GameObject::Create("Server", serverScene)->AddComponent<NetworkRunner>();
            client = GameObject::Create("Client", clientScene)->AddComponent<NetworkRunner>();
            server->AddCallbacks(this);
            client->AddCallbacks(this);
            client->SetProvideInput(true);
            auto started = server->StartGame(Args(GameMode::Server, serverScene, serverNet, name));
            Frames(2);
            if (!started.IsCompleted() || !started.Result().ok) return false;
            toServer = serverNet.CreateTransport();
            toClient = clientNet.CreateTransport();
            SessionListing listing;
            listing.info.isValid = true;
            listing.info.name = name;
            listing.info.region = clientNet.defaultRegion();
            listing.info.maxPlayers = 4;
            listing.address = toClient->address();
            clientNet.Register(listing);
            serverConnection = toServer->Connect(server->localAddress());
            auto joined = client->StartGame(Args(GameMode::Client, clientScene, clientNet, name));
            for (int i = 0; i < 200 && !(joined.IsCompleted() && ClientHoldsTarget()); ++i) Frames(1);
            if (!joined.IsCompleted() || !joined.Result().ok || !ClientHoldsTarget()) return false;
            // Real calls of both kinds, so that they are captured too.
            if (auto* t = target ? target->GetComponent<FuzzTarget>() : nullptr)
                t->RPC_Announce(7, "hello", Vector3{1, 2, 3});
            for (NetworkObject* o : client->objects()) {
                if (auto* t = o->GetComponent<FuzzTarget>())
                    t->RPC_Report(std::vector<uint8_t>{1, 2, 3}, std::vector<int32_t>{4, 5}, 6.5f);
            }
            // A few snapshots, so that the client holds two baselines a
            // snapshot can name.
            Frames(12);
            return true;
        }

        bool ClientHoldsTarget() const { return client && !client->objects().empty(); }

        StartGameArgs Args(GameMode mode, Scene* scene, InProcessNetwork& net, const std::string& name) {
            StartGameArgs a;
            a.gameMode = mode;
            a.sessionName = name;
            a.scene = scene;
            a.network = &net;
            a.playerCount = 4;
            return a;
        }

        // One frame each side, relaying in between.
        void Frames(int n) {
            for (int i = 0; i < n; ++i) {
                h.engine_.RunFrames(1, 1.0 / 60.0);
                Relay();
            }
        }
        void Relay() {
            TransportEvent ev;
            while (toClient && toClient->Poll(ev)) {
                if (ev.kind == TransportEvent::Kind::Connected) clientConnection = ev.connection;
                if (ev.kind != TransportEvent::Kind::Received) continue;
                if (capture) capture(true, ev.packet);
                toServer->Send(serverConnection, std::move(ev.packet), Delivery::Reliable);
            }
            while (toServer && toServer->Poll(ev)) {
                if (ev.kind != TransportEvent::Kind::Received) continue;
                if (capture) capture(false, ev.packet);
                toClient->Send(clientConnection, std::move(ev.packet), Delivery::Reliable);
            }
        }

        PacketHarness& h;
        Capture capture;
        // The networks outlive the endpoints made on them.
        InProcessNetwork serverNet, clientNet;
        Scene* serverScene = nullptr;
        Scene* clientScene = nullptr;
        Handle<NetworkRunner> server, client;
        NetworkObject* target = nullptr;
        std::unique_ptr<Transport> toServer, toClient;
        ConnectionId serverConnection = 0, clientConnection = 0;
    };

    Engine engine_;
    int round_ = 0;
};

}  // namespace loom::net::fuzz
