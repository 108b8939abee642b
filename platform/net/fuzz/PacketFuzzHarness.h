/*
 * One engine runs a real server and a real client in separate scenes over one in-process network,
 * and each faces a raw transport in place of its peer: toServer_ for the server, fakeServer_ for
 * the client. The constructor completes both joins before the first input. Feed then sends one
 * input as one packet over one of the two links, runs a frame and renews a join that the packet
 * ended. Seeds builds well-formed inputs in the layout Feed reads, and Corpus mutates them. The
 * engine is stepped by hand through Frames, so each step of a join runs frames before the next.
 */
#pragma once
// Feeds arbitrary bytes to a running server and a running client as packets
// from their peer: the packet decoders and the remote-call argument decoders
// must answer anything with a drop, never a crash. Shared by the libFuzzer
// target (clang builds) and the corpus-replay test (every build).

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Vector3.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/Networked.h"
#include "platform/net/Protocol.h"
#include "platform/net/Rpc.h"

namespace loom::net::fuzz {

// Gives the decoders something to land on: a networked number, a list bounded at 4 elements and
// two remote calls open to all sources and targets. The handlers are empty because the work to
// exercise, decoding the arguments, comes before them.
class FuzzTarget : public NetworkBehaviour {
public:
    LOOM_COMPONENT(FuzzTarget)
    Networked<int32_t> _network_value{this, "_network_value"};
    NetworkLinkedList<int32_t, 4> _network_list{this, "_network_list"};
    // Seeds writes its call arguments in the order of these types. A change to the signature needs
    // the same change there, or the seed no longer matches the call.
    Rpc<std::string, std::vector<int32_t>, Vector3, float> RPC_Mixed{
        this, "RPC_Mixed", RpcSources::All, RpcTargets::All,
        [](const RpcInfo&, const std::string&, const std::vector<int32_t>&, Vector3, float) {}};
    Rpc<std::vector<uint8_t>> RPC_Bytes{this, "RPC_Bytes", RpcSources::All, RpcTargets::All,
                                        [](const RpcInfo&, const std::vector<uint8_t>&) {}};
};

class PacketFuzzHarness {
public:
    PacketFuzzHarness()
        : engine_([] {
              // The options own the clock through a unique_ptr, so a lambda fills them in and
              // hands them over within the initializer list.
              EngineOptions o;
              o.clock = std::make_unique<ManualClock>();
              return o;
          }()) {
        Log::SetStderrEnabled(false);
        // Registration comes before the Spawn below, which asks for the template by this name.
        TemplateRegistry::Instance().Register("FuzzTarget", [](GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<FuzzTarget>();
        });
        serverScene_ = engine_.scenes().CreateScene("FuzzServer");
        server_ = GameObject::Create("Server", serverScene_)->AddComponent<NetworkRunner>();
        StartGameArgs a;
        a.gameMode = GameMode::Server;
        a.sessionName = "Fuzz";
        a.scene = serverScene_;
        a.network = &net_;
        auto started = server_->StartGame(a);
        Frames(2);
        JoinServer();
        server_->Spawn("FuzzTarget", {}, Quaternion::identity(), PlayerRef::FromIndex(0));
        // A client whose "server" is a raw endpoint.
        fakeServer_ = net_.CreateTransport();
        SessionListing listing;
        listing.info.name = "FuzzClient";
        listing.info.region = net_.defaultRegion();
        listing.info.maxPlayers = 4;
        listing.info.isValid = true;
        listing.address = fakeServer_->address();
        // StartClient passes just a session name and the network, so the listing that ties that
        // name to fakeServer_'s address has to be registered first.
        net_.Register(listing);
        clientScene_ = engine_.scenes().CreateScene("FuzzClient");
        StartClient();
    }

    // The registry is a process-wide instance that outlives the harness, so the template is taken
    // out again here.
    ~PacketFuzzHarness() { TemplateRegistry::Instance().Remove("FuzzTarget"); }

    // The first byte picks the receiver, the rest is the packet. Half the
    // inputs get a sound header so the decoders behind it are reached.
    void Feed(const uint8_t* data, size_t size) {
        // The first byte is read unconditionally below, so an empty input has to stop here. An
        // input of one byte is valid and adds nothing after the optional header.
        if (size == 0) return;
        bool toClient = (data[0] & 1) != 0;
        std::vector<uint8_t> packet;
        // Bit 1 asks for a header, whose kind comes from the bits above it and lies in 1 to 15.
        // For 66 (binary 01000010) the receiver is the server, 66 >> 2 is 16, 16 % 15 is 1, so the
        // kind is 2. Bit 6 also selects unreliable delivery, so it affects both choices.
        if (data[0] & 2) {
            WireWriter w;
            protocol::WriteHeader(w, static_cast<protocol::Kind>(1 + (data[0] >> 2) % 15));
            packet = w.Take();
        }
        packet.insert(packet.end(), data + 1, data + size);
        Transport& from = toClient ? *fakeServer_ : *toServer_;
        ConnectionId link = toClient ? clientLink_ : serverLink_;
        from.Send(link, std::move(packet), (data[0] & 64) ? Delivery::Unreliable : Delivery::Reliable);
        Frames(1);
        // Drain what the runners answered so queues stay small.
        TransportEvent ev;
        while (toServer_->Poll(ev)) {
        }
        while (fakeServer_->Poll(ev)) {
        }
        // An input that made a peer leave: join again, so later inputs
        // reach the decoders rather than the unknown-connection check.
        if (server_->activePlayers().empty()) JoinServer();
        // The handle is tested before it is used, as the runner may be gone altogether and not
        // merely stopped.
        if (!client_ || !client_->IsRunning()) StartClient();
    }

    // Sound packets of every kind, for seeding mutations.
    static std::vector<std::vector<uint8_t>> Seeds() {
        std::vector<std::vector<uint8_t>> out;
        // The prefix is the control byte of Feed. 0 addresses the server and 1 the client; both
        // leave bit 1 clear, so Feed adds no second header to packets that already carry one, and
        // both select reliable delivery.
        auto add = [&](uint8_t to, std::vector<uint8_t> p) {
            p.insert(p.begin(), to);
            out.push_back(std::move(p));
        };
        add(0, Connect());
        add(1, Accept());
        WireWriter rpc;
        protocol::WriteHeader(rpc, protocol::Kind::Rpc);
        rpc.U32(1);
        rpc.U16(0);
        rpc.U16(0);
        rpc.I32(0);
        rpc.I32(-1);
        // The arguments are encoded on their own and then embedded as one blob. They fit
        // RPC_Mixed: the text, a count of 2 with its two integers, then four floats, three for the
        // Vector3 and one for the last parameter.
        WireWriter args;
        args.Text("hello");
        args.U32(2);
        args.I32(1);
        args.I32(2);
        for (int i = 0; i < 4; ++i) args.F32(1.5f);
        rpc.Blob(args.bytes());
        add(0, rpc.bytes());
        add(1, rpc.bytes());
        WireWriter snap;
        protocol::WriteHeader(snap, protocol::Kind::Snapshot);
        snap.I32(500);
        snap.U32(1);
        snap.U32(1);
        // This number equals the count of words the loop writes after it, so the two change
        // together.
        snap.U32(16);
        for (int i = 0; i < 16; ++i) snap.U32(static_cast<uint32_t>(i));
        add(1, snap.bytes());
        WireWriter input;
        protocol::WriteHeader(input, protocol::Kind::Input);
        input.U32(1);
        input.I32(50);
        input.I32(40);
        input.I32(41);
        input.F32(0.5f);
        input.Blob(std::vector<uint8_t>(8, 1));
        add(0, input.bytes());
        WireWriter scene;
        protocol::WriteHeader(scene, protocol::Kind::Scene);
        scene.U32(3);
        scene.U32(9);
        add(1, scene.bytes());
        return out;
    }

    // A deterministic stream of mutations of the seeds.
    static std::vector<std::vector<uint8_t>> Corpus(size_t count, uint32_t seed) {
        // The standard fixes the output sequence of mt19937, so the same count and seed give the
        // same corpus on every platform.
        std::mt19937 rng(seed);
        auto seeds = Seeds();
        std::vector<std::vector<uint8_t>> out;
        for (size_t i = 0; i < count; ++i) {
            std::vector<uint8_t> p = seeds[rng() % seeds.size()];
            int edits = 1 + static_cast<int>(rng() % 4);
            // Between 1 and 4 edits are made. A truncation can leave just the control byte, and
            // the size check then ends the loop before the modulo below would divide by zero.
            for (int e = 0; e < edits && p.size() > 1; ++e) {
                // Positions start at 1, so the control byte survives every edit and a mutated seed
                // still goes to the receiver it was built for. With 5 bytes, at lies in 1 to 4.
                size_t at = 1 + rng() % (p.size() - 1);
                switch (rng() % 4) {
                    case 0: p[at] = static_cast<uint8_t>(rng()); break;
                    case 1: p.resize(at); break;
                    case 2: p.insert(p.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(rng())); break;
                    case 3: p[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
                }
            }
            out.push_back(std::move(p));
        }
        return out;
    }

    NetworkRunner& server() { return *server_; }
    // StartClient replaces the runner, so a reference taken here should not be kept across a call
    // to Feed.
    NetworkRunner& client() { return *client_; }

private:
    // A raw peer of the server: joins properly, then says anything.
    void JoinServer() {
        toServer_ = net_.CreateTransport();
        // The link has to be up before the Connect message goes over it, hence frames between the
        // two and again after the message, so the server can process it.
        serverLink_ = toServer_->Connect(server_->localAddress());
        Frames(2);
        Send(*toServer_, serverLink_, Connect());
        Frames(2);
    }
    void StartClient() {
        // On a restart the old client object goes first, so at most one client of this harness
        // remains in the scene.
        if (client_) Object::Destroy(client_->gameObject());
        client_ = GameObject::Create("Client", clientScene_)->AddComponent<NetworkRunner>();
        StartGameArgs c;
        c.gameMode = GameMode::Client;
        c.sessionName = "FuzzClient";
        c.scene = clientScene_;
        c.network = &net_;
        auto joining = client_->StartGame(c);
        Frames(2);
        TransportEvent ev;
        // The link id of the new client is known only from its Connected event. Events of an
        // earlier client may still be queued, so the queue is read to its end and the last
        // connection wins.
        while (fakeServer_->Poll(ev)) {
            if (ev.kind == TransportEvent::Kind::Connected) clientLink_ = ev.connection;
        }
        Send(*fakeServer_, clientLink_, Accept());
        Frames(2);
    }
    static std::vector<uint8_t> Connect() {
        WireWriter w;
        protocol::WriteHeader(w, protocol::Kind::Connect);
        w.Text("Fuzz");
        w.U32(1);
        return w.Take();
    }
    // The reply fakeServer_ gives to a joining client. Its session name repeats the one in the
    // listing and in StartClient.
    static std::vector<uint8_t> Accept() {
        WireWriter w;
        protocol::WriteHeader(w, protocol::Kind::Accept);
        w.I32(1);
        w.I32(60);
        w.I32(100);
        w.I32(-1);
        w.Text("FuzzClient");
        w.Text("local");
        w.U32(0);
        w.U32(1);
        w.U32(1);
        w.I32(4);
        w.U32(1);
        w.I32(1);
        return w.Take();
    }
    static void Send(Transport& t, ConnectionId c, std::vector<uint8_t> p) { t.Send(c, std::move(p), Delivery::Reliable); }
    void Frames(int n) { engine_.RunFrames(n, 1.0 / 60.0); }

    // Members are destroyed in reverse order: the raw transports go first, then the engine, and
    // last the network, to which the runners were given a pointer.
    InProcessNetwork net_;
    Engine engine_;
    Scene* serverScene_ = nullptr;
    Scene* clientScene_ = nullptr;
    Handle<NetworkRunner> server_;
    Handle<NetworkRunner> client_;
    std::unique_ptr<Transport> toServer_;
    std::unique_ptr<Transport> fakeServer_;
    ConnectionId serverLink_ = 0;
    ConnectionId clientLink_ = 0;
};

}  // namespace loom::net::fuzz
