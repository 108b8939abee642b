// In a mission room every peer draws each cat from its room player's
// networked codes: the same label, sorting and position in every slot of
// every rig, one rig per facing. The fruit a cat eats appears at the facing
// rig's hand point on every peer and goes when the use ends; a call from a
// peer that neither owns nor simulates the cat shows nothing.

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "agents/tests/AgentTestKit.h"
#include "core/data/DataManager.h"
#include "core/hub/events/InventoryEvents.h"
#include "home/tests/HomeDevice.h"
#include "home/tests/HomeTestKit.h"
#include "inventory/ConsumableItemDisplay.h"
#include "net/NetworkTemplates.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"

namespace Quillmoor::Home::testing {
namespace {

constexpr const char* kRoom = "HomeTest.Room";
constexpr const char* kCat = "HomeTest.Cat";

// Runs a host as device 0 and a client as device 1, each with its own copy of every networked
// object. Code must enter a device's scope before it touches that device's objects, so the helpers
// below enter it themselves. A cat is therefore passed around by network id and looked up per
// device with CatOf.
struct CatRoom : Agents::testing::DevicesFixture {
    std::vector<std::unique_ptr<HomeDevice>> homes;

    void SetUp() override {
        Networking::RegisterNetworkTemplates();
        RegisterFruitTemplate();
        auto& registry = loom::TemplateRegistry::Instance();
        // Both templates are registered under the one check for the room's, so a second test in
        // the same process registers neither again. A template added here belongs inside the same
        // block.
        if (!registry.Has(kRoom)) {
            registry.Register(kRoom, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Networking::Session>();
            });
            registry.Register(kCat, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                BuildCat(root, false);
            });
        }
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        for (size_t d = 0; d < 2; ++d) {
            auto in = devices->Enter(d);
            homes.push_back(std::make_unique<HomeDevice>());
        }
        Spawn(0, kRoom);
        devices->RunFrames(10);
        // The client joined before the room existed: the host lets it in.
        const loom::net::PlayerRef client = PlayerOf(1);
        {
            auto in = devices->Enter(0);
            loom::net::RunnerCallbacks* callbacks = Networking::Session::Instance();
            callbacks->OnPlayerJoined(*peers[0].runner, client);
        }
        devices->RunFrames(10);
    }
    void TearDown() override {
        // Each HomeDevice is destroyed inside the scope of the device it was built on.
        for (size_t d = 0; d < homes.size(); ++d) {
            auto in = devices->Enter(d);
            homes[d].reset();
        }
    }
    loom::net::PlayerRef PlayerOf(size_t d) {
        auto in = devices->Enter(d);
        return peers[d].runner->localPlayer();
    }
    // Gives device d's own copy of the cat, or null when that peer has no object with this id or
    // the object carries no cat display. The scopes nest, so it may be called with a device
    // already entered.
    IsoCatDisplay* CatOf(size_t d, loom::net::NetworkId id) {
        auto in = devices->Enter(d);
        loom::net::NetworkObject* o = peers[d].runner->FindObject(id);
        return o ? o->gameObject()->GetComponent<IsoCatDisplay>() : nullptr;
    }
    // Sets the direction by hand on both peers' copies, then runs two frames so that the displays
    // can switch rigs before anything is read.
    void Face(loom::net::NetworkId id, loom::Vector2 direction) {
        for (size_t d = 0; d < 2; ++d) {
            auto in = devices->Enter(d);
            CatOf(d, id)->_overrideDirection = direction;
        }
        devices->RunFrames(2);
    }
    // A rig counts as shown when its body part is active. The indices are collected in a list, so
    // a comparison with one index fails both when no rig shows and when two show at once.
    static std::vector<int> ShownRigs(IsoCatDisplay* cat) {
        std::vector<int> shown;
        for (int i = 0; i < 4; ++i)
            if (cat->CatPartReferences()[i]->Part(ECatPart::B)->activeSelf()) shown.push_back(i);
        return shown;
    }
};

TEST_F(CatRoom, EveryPeerDrawsEachCatFromItsRoomPlayersCodesAndShowsTheUsedFruit) {
    // The two looks take different branches: HA7 hides the ears and CLF4 needs a mirrored right
    // side, while the second cat has the plain hat HA5, a face part, and neither collar nor wings.
    const PlayerMirelDisplayData looks[2] = {
        Record({{"B", "B0"}, {"HA", "HA7"}, {"E", "E3"}, {"M", "M0"}, {"CLF", "CLF4"}, {"W", "W1050"}}),
        Record({{"B", "B0"}, {"HA", "HA5"}, {"E", "E0"}, {"FA", "FA9"}, {"T", "T0"}})};
    const loom::net::PlayerRef players[2] = {PlayerOf(0), PlayerOf(1)};
    devices->RunFrames(10);
    // Each device writes the look of its own player only. The frames run afterwards carry the
    // codes to the other peer before the cats are spawned.
    for (size_t d = 0; d < 2; ++d) {
        auto in = devices->Enter(d);
        ASSERT_TRUE(Networking::Session::HasInstance()) << "device " << d;
        Networking::RoomPlayer* own = Networking::Session::Instance()->GetRoomPlayer(players[d]);
        ASSERT_NE(own, nullptr) << "device " << d;
        own->SetPlayerNetworkDisplayData(looks[d]);
    }
    devices->RunFrames(10);
    loom::net::NetworkId cats[2];
    for (size_t p = 0; p < 2; ++p) {
        // The host spawns both cats, and the last argument gives each its player: cats[0] is the
        // host's, cats[1] the client's. The steps below rely on that order.
        auto* cat = Spawn(0, kCat, players[p]);
        ASSERT_NE(cat, nullptr);
        cats[p] = cat->id();
    }
    devices->RunFrames(12);

    // The same look on both peers, slot by slot, rig by rig.
    for (size_t p = 0; p < 2; ++p) {
        IsoCatDisplay* onHost = CatOf(0, cats[p]);
        IsoCatDisplay* onClient = CatOf(1, cats[p]);
        ASSERT_TRUE(onHost && onClient);
        // A cat finds its look through the player with input authority over it, so this link is
        // checked before the slots.
        EXPECT_EQ(onHost->CatData()->FollowedRoomPlayer()->InputAuthority(), players[p]);
        for (int rig = 0; rig < 4; ++rig) {
            for (size_t s = 0; s < kCatPartCount; ++s) {
                auto part = static_cast<ECatPart>(s);
                SlotLook a = LookOf(*onHost->CatPartReferences()[rig], part);
                SlotLook b = LookOf(*onClient->CatPartReferences()[rig], part);
                EXPECT_EQ(a, b) << "cat " << p << " rig " << rig << " " << CatPartName(part) << ": "
                                << Describe(a) << " / " << Describe(b);
            }
        }
        // Equal slots could also be equally empty, so a few are checked against fixed values on
        // the client. Cat 0 has HA7, which becomes HA7_NoEar and clears the ear. Cat 1 keeps HA5,
        // and its ear code comes from B0 as B-E0_L. Only cat 0 has a collar, so only its right
        // collar side on rig 2 is flipped.
        const auto& front = *onClient->CatPartReferences()[1];
        EXPECT_EQ(LookOf(front, ECatPart::HAT).label, p == 0 ? "HA7_NoEar" : "HA5");
        EXPECT_EQ(LookOf(front, ECatPart::BE_L).label, p == 0 ? "" : "B-E0_L");
        EXPECT_EQ(LookOf(*onClient->CatPartReferences()[2], ECatPart::CLFS_R).flip, p == 0);
    }

    // One rig per facing, the first facing (up-left, index 0) included.
    struct Facing {
        loom::Vector2 direction;
        std::vector<int> shown;
    };
    // The list comes back to the first facing from another rig and has to end with up-right,
    // because the fruit check below reads the hand point of rig 3.
    for (const Facing& f :
         {Facing{{-1.0f, 1.0f}, {0}}, Facing{{-1.0f, -1.0f}, {1}}, Facing{{1.0f, -1.0f}, {2}},
          Facing{{-1.0f, 1.0f}, {0}}, Facing{{1.0f, 1.0f}, {3}}}) {
        Face(cats[1], f.direction);
        for (size_t d = 0; d < 2; ++d) {
            auto in = devices->Enter(d);
            EXPECT_EQ(ShownRigs(CatOf(d, cats[1])), f.shown)
                << "device " << d << " facing " << f.direction.x << "," << f.direction.y;
        }
    }

    // The client's cat eats a fruit facing back-right.
    {
        auto in = devices->Enter(1);
        // The use is published in the client's scope only, so the fruit found on the host shows
        // that it travelled between the peers.
        MessageHubSingleton::Instance()->Publish(UseItemLocalEvent{true, homes[1]->fruit.get(), true});
    }
    devices->RunFrames(6);
    for (size_t d = 0; d < 2; ++d) {
        auto in = devices->Enter(d);
        IsoCatDisplay* cat = CatOf(d, cats[1]);
        loom::GameObject* fruit = cat->UsingItem();
        ASSERT_NE(fruit, nullptr) << "device " << d;
        EXPECT_NE(fruit->GetComponent<Inventory::ConsumableItemDisplay>(), nullptr);
        EXPECT_EQ(fruit->transform()->position(),
                  cat->CatPartReferences()[3]->Part(ECatPart::HH)->transform()->position());
        // The fruit is a sibling of the cat, not its child. The scans of the scene's root objects
        // further down depend on this.
        EXPECT_EQ(fruit->transform()->parent(), cat->transform()->parent());
    }
    {
        auto in = devices->Enter(1);
        MessageHubSingleton::Instance()->Publish(UseItemLocalEvent{false, homes[1]->fruit.get(), true});
    }
    devices->RunFrames(6);
    for (size_t d = 0; d < 2; ++d) {
        auto in = devices->Enter(d);
        EXPECT_EQ(CatOf(d, cats[1])->UsingItem(), nullptr) << "device " << d;
    }

    // One item at a time: a second use replaces the first; an item without a
    // use display is destroyed on cancel as well.
    {
        auto in = devices->Enter(0);
        auto* hub = MessageHubSingleton::Instance();
        // No frame runs between the two uses, so the second arrives before the first has been seen
        // on any peer.
        hub->Publish(UseItemLocalEvent{true, homes[0]->fruit.get(), true});
        hub->Publish(UseItemLocalEvent{true, homes[0]->seed.get(), true});
    }
    devices->RunFrames(6);
    for (size_t d = 0; d < 2; ++d) {
        auto in = devices->Enter(d);
        IsoCatDisplay* cat = CatOf(d, cats[0]);
        ASSERT_NE(cat->UsingItem(), nullptr) << "device " << d;
        // The seed has no use display, and that is how it is told from the fruit here.
        EXPECT_EQ(cat->UsingItem()->GetComponent<Inventory::ConsumableItemDisplay>(), nullptr)
            << "the seed shows";
        // UsingItem names one object and would not reveal a leftover fruit, so the root objects
        // are counted too. Names are matched by their beginning, which allows for a suffix on a
        // spawned object's name.
        size_t shown = 0;
        for (auto* o : peers[d].scene->GetRootGameObjects())
            shown += o->name().rfind(kFruit, 0) == 0 || o->name().rfind(kSeed, 0) == 0;
        EXPECT_EQ(shown, 1u) << "device " << d;
    }
    {
        auto in = devices->Enter(0);
        MessageHubSingleton::Instance()->Publish(UseItemLocalEvent{false, homes[0]->seed.get(), true});
    }
    devices->RunFrames(6);
    for (size_t d = 0; d < 2; ++d) {
        auto in = devices->Enter(d);
        EXPECT_EQ(CatOf(d, cats[0])->UsingItem(), nullptr) << "device " << d;
        // A null UsingItem alone would not prove that the seed's object is gone, hence the search
        // by name.
        for (auto* o : peers[d].scene->GetRootGameObjects())
            EXPECT_NE(o->name().rfind(kSeed, 0), 0u) << o->name();
    }

    // The client has no say over the host's cat.
    {
        auto in = devices->Enter(1);
        // The client calls this on its own copy of the host's cat. The cancel above left UsingItem
        // null on both peers, so an item found afterwards could only come from this call.
        CatOf(1, cats[0])->RPC_SpawnUsingItem("Fruit", 1);
    }
    devices->RunFrames(6);
    for (size_t d = 0; d < 2; ++d) {
        auto in = devices->Enter(d);
        EXPECT_EQ(CatOf(d, cats[0])->UsingItem(), nullptr) << "device " << d;
    }
}

TEST_F(CatRoom, AClientsCompanionCodesReachEveryPeerCutToEightCharactersWithTheLevelOfItsExperience) {
    const loom::net::PlayerRef client = PlayerOf(1);
    {
        auto in = devices->Enter(1);
        PlayerSableBeanDisplayData bean;
        bean.B = "B3";
        bean.H = "H2";
        bean.T = "T1";
        // Longer than the eight characters that are kept: the first eight are F3-LONGE. IB is left
        // unset to see that an empty code arrives empty.
        bean.F = "F3-LONGER-THAN-EIGHT";
        // The second argument is the experience, here zero, and the level read back below must be
        // the one for that value.
        Networking::Session::Instance()->GetRoomPlayer(client)->SetPlayerSableBeanDisplayData(bean, 0);
    }
    devices->RunFrames(10);
    // The client that wrote the codes is read as well, and it too must see the shortened F code.
    for (size_t d = 0; d < 2; ++d) {
        auto in = devices->Enter(d);
        Networking::RoomPlayer* own = Networking::Session::Instance()->GetRoomPlayer(client);
        const auto& shown = own->GetPlayerSableBeanDisplayData();
        ASSERT_TRUE(shown.has_value()) << "device " << d;
        EXPECT_EQ(shown->B, "B3");
        EXPECT_EQ(shown->H, "H2");
        EXPECT_EQ(shown->IB, "") << "an empty code stays empty";
        EXPECT_EQ(shown->T, "T1");
        EXPECT_EQ(shown->F, "F3-LONGE");
        EXPECT_EQ(own->SableBeanLevel(), Networking::SableBeanLevelFor(0));
    }
}

}  // namespace
}  // namespace Quillmoor::Home::testing
