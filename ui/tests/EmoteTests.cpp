// Emotes between a host and a client: a tap plays the default emote on both
// peers, a hold opens the wheel and plays its entry, a full-screen window
// blocks both, and calls from anyone but the cat's own player, or of clips
// outside the cat's list, are refused.

#include <gtest/gtest.h>

#include "agents/tests/AgentTestKit.h"
#include "core/hub/MessageHub.h"
#include "core/ui/UIToggleMediator.h"
#include "platform/animation/AnimatorController.h"
#include "ui/emotes/EmoteEvents.h"
#include "ui/emotes/PlayerEmoteController.h"

namespace Quillmoor::test {
namespace {

using Agents::testing::DevicesFixture;
using loom::net::GameMode;

// The key under which the template is registered and later spawned; both places must use the same
// one.
constexpr const char* kEmotePlayer = "UiTest.EmotePlayer";

// The id has to equal the name of an animator state for Showing to recognise the emote, since it
// looks states up by name.
std::shared_ptr<EmoteSO> MakeEmote(const char* id) {
    auto emote = std::make_shared<EmoteSO>();
    emote->_emoteID = id;
    emote->_displayName = id;
    return emote;
}

// The template registry is a singleton that outlives a single test, so a second registration is
// skipped. The emote controller is wired up inside the template, which gives each spawned copy its
// own animator, sticker object and emote list.
void RegisterEmotePlayer() {
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has(kEmotePlayer)) return;
    registry.Register(kEmotePlayer, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        auto* animator = root.AddComponent<loom::animation::Animator>();
        auto controller = std::make_shared<loom::animation::AnimatorController>("Emotes");
        controller->AddState("Idle");
        // The secret sticker has a state here but is missing from the emote list below. A refusal
        // in the tests therefore comes from the list and not from a missing clip.
        for (const char* name : {"sticker-shocked", "sticker-wave", "sticker-secret"}) {
            loom::animation::AnimationClip clip;
            clip.name = name;
            clip.length = 1.0f;
            controller->AddState(name, controller->AddClip(clip));
        }
        animator->SetRuntimeAnimatorController(controller);
        auto* sticker = loom::GameObject::Create("Sticker", &root);
        auto* emotes = root.AddComponent<PlayerEmoteController>();
        emotes->_emoteAnimator = animator;
        emotes->_emoteSprite = sticker;
        emotes->_defaultEmote = MakeEmote("sticker-shocked");
        emotes->_emoteList = {MakeEmote("sticker-wave"), MakeEmote("sticker-heart")};
        // Presses in the tests lie clearly on either side of this: 12 frames are 0.2 s, a tap, and
        // 30 frames are 0.5 s, a hold.
        emotes->_holdDuration = 0.4f;
    });
}

// Two peers run side by side, the host at index 0 and the client at index 1. Whatever touches a
// peer's singletons or objects first enters that peer's device, and the scope lasts as long as the
// returned guard. The cat is spawned by the host but belongs to the client, so peer 1 is the one
// allowed to emote.
struct EmoteTest : DevicesFixture {
    void SetUp() override {
        RegisterEmotePlayer();
        StartPeers({GameMode::Host, GameMode::Client});
        for (size_t i = 0; i < 2; ++i) {
            auto in = devices->Enter(i);
            UIToggleMediator::Initialize();
            // Toggles left over from an earlier test are cleared before the backpack is
            // registered, so it starts closed.
            UIToggleMediator::ResetAll();
            UIToggleMediator::Register(EUIToggle::Backpack);
            wheel[i].hub = &MessageHubSingleton::Instance()->GetMessageHub();
            // The handlers capture the fixture, so their tokens are kept and given back in
            // TearDown while the fixture still exists.
            wheel[i].tokens.push_back(
                wheel[i].hub->Subscribe<ShowEmoteWheelEvent>([this, i] { ++wheel[i].shown; }));
            wheel[i].tokens.push_back(
                wheel[i].hub->Subscribe<HideEmoteWheelEvent>([this, i] { ++wheel[i].hidden; }));
            wheel[i].tokens.push_back(
                wheel[i].hub->Subscribe<EmoteEvents::RequestCurrentEmoteFromEmoteWheelEvent>(
                    [this, i](EmoteEvents::RequestCurrentEmoteFromEmoteWheelEvent& e) {
                        // This stands in for the wheel on screen: it answers at once with the
                        // index the test has set, where -1 means that no entry is under the
                        // finger.
                        e.OnEmoteSelected(wheel[i].highlighted);
                    }));
        }
        loom::net::PlayerRef client;
        {
            // The client's player reference is read from its own runner, then handed to the host's
            // spawn as the owner of the cat.
            auto in = devices->Enter(1);
            client = peers[1].runner->localPlayer();
        }
        id = Spawn(0, kEmotePlayer, client)->id();
        // The spawn has to travel to the client before On(1) can find the object there.
        devices->RunFrames(30);
    }
    void TearDown() override {
        for (size_t i = 0; i < 2; ++i) {
            auto in = devices->Enter(i);
            wheel[i].hub->Unsubscribe(wheel[i].tokens);
            UIToggleMediator::ResetAll();
        }
    }
    // Both peers know the cat by the same network id, but each runner returns its own copy. The
    // result is null when the object has not arrived on that peer.
    PlayerEmoteController* On(size_t peer) {
        auto in = devices->Enter(peer);
        loom::net::NetworkObject* object = peers[peer].runner->FindObject(id);
        return object ? object->GetComponent<PlayerEmoteController>() : nullptr;
    }
    // The emote each peer shows over the cat ("" when none).
    std::vector<std::string> Showing() {
        std::vector<std::string> out;
        for (size_t i = 0; i < 2; ++i) {
            PlayerEmoteController* c = On(i);
            auto in = devices->Enter(i);
            std::string name;
            // The sticker's visibility is asked first, so a hidden sticker reads as "" whatever
            // state the animator is in.
            if (c->_emoteSprite->activeSelf()) {
                for (const char* n : {"sticker-shocked", "sticker-wave", "sticker-secret"})
                    if (c->_emoteAnimator->GetCurrentAnimatorStateInfo().IsName(n)) name = n;
            }
            out.push_back(name);
        }
        return out;
    }
    // Input is given on the client, which owns the cat.
    void Press(bool pressed) {
        PlayerEmoteController* c = On(1);
        auto in = devices->Enter(1);
        c->ToggleEmotePressed(pressed);
    }

    struct Wheel {
        IMessageHub* hub = nullptr;
        TokenList tokens;
        int shown = 0, hidden = 0, highlighted = -1;
    };
    Wheel wheel[2];
    loom::net::NetworkId id{};
};

TEST_F(EmoteTest, ATapPlaysTheDefaultEmoteOnEveryPeerAndAHoldPlaysTheWheelsEntry) {
    ASSERT_NE(On(0), nullptr);
    ASSERT_NE(On(1), nullptr);
    EXPECT_EQ(Showing(), (std::vector<std::string>{"", ""}));

    Press(true);
    devices->RunFrames(12);  // 0.2 s
    Press(false);
    devices->RunFrames(10);
    EXPECT_EQ(Showing(), (std::vector<std::string>{"sticker-shocked", "sticker-shocked"}));
    EXPECT_EQ(wheel[1].shown, 0);
    // Releasing sends the hide event even after a short tap that never opened the wheel.
    EXPECT_EQ(wheel[1].hidden, 1);
    devices->RunFrames(60);  // the clip's second is over
    EXPECT_EQ(Showing(), (std::vector<std::string>{"", ""}));

    // Index 0 is the first entry of the emote list, the wave. The default emote is held separately
    // and does not count as an entry.
    wheel[1].highlighted = 0;
    Press(true);
    devices->RunFrames(30);  // 0.5 s: past the hold
    EXPECT_EQ(wheel[1].shown, 1);
    Press(false);
    devices->RunFrames(10);
    EXPECT_EQ(Showing(), (std::vector<std::string>{"sticker-wave", "sticker-wave"}));
    EXPECT_EQ(wheel[0].shown, 0) << "the wheel is the player's own";

    // Released over no entry: the running emote goes on, nothing new plays.
    devices->RunFrames(60);
    // The wave's second has run out by now, so an empty result afterwards means the release
    // started nothing.
    wheel[1].highlighted = -1;
    Press(true);
    devices->RunFrames(30);
    Press(false);
    devices->RunFrames(10);
    EXPECT_EQ(Showing(), (std::vector<std::string>{"", ""}));
}

TEST_F(EmoteTest, AnOpenBackpackKeepsTheWheelShutAndAReleasePlaysNothing) {
    {
        auto in = devices->Enter(1);
        // The toggle is set on the client's device, since that is where the press happens.
        UIToggleMediator::ToggleOn(EUIToggle::Backpack);
    }
    Press(true);
    devices->RunFrames(30);
    Press(false);
    devices->RunFrames(10);
    EXPECT_EQ(wheel[1].shown, 0);
    // The release still sends its hide event, although the wheel was never shown.
    EXPECT_EQ(wheel[1].hidden, 1);
    EXPECT_EQ(Showing(), (std::vector<std::string>{"", ""}));
}

TEST_F(EmoteTest, OnlyTheCatsOwnPlayerMayShowItsListedEmotes) {
    struct Case {
        size_t caller;
        const char* name;
        const char* why;
    };
    // Each case breaks one condition alone: the host asks for a listed emote, and the owner asks
    // for an unlisted one. A refusal can thus be traced to a single cause.
    for (const Case c : {Case{0, "sticker-wave", "the host does not control this cat"},
                         Case{1, "sticker-secret", "a clip outside the cat's list"}}) {
        PlayerEmoteController* controller = On(c.caller);
        {
            auto in = devices->Enter(c.caller);
            // Both the RPC and the direct call are tried, so a check in just one of them would not
            // be enough. Both peers are then inspected, as a refused emote must not appear locally
            // either.
            controller->RPC_StartShowEmoteCoroutine(c.name);
            controller->ShowEmote(c.name);
        }
        devices->RunFrames(10);
        EXPECT_EQ(Showing(), (std::vector<std::string>{"", ""})) << c.why;
    }
    // The listed ones, and the shocked sticker the conversations ask for, pass.
    {
        PlayerEmoteController* controller = On(1);
        auto in = devices->Enter(1);
        controller->OnMessage({{}, "Emote", "Waved", {}});
        // The two messages arrive in the same frame; the later one replaces the first, so the
        // shocked sticker is what remains on both peers.
        controller->OnMessage({{}, "Emote", "Shocked", {}});
    }
    devices->RunFrames(10);
    EXPECT_EQ(Showing(), (std::vector<std::string>{"sticker-shocked", "sticker-shocked"}));
}

// The wheel's request carries its answer back to the one who asked.
TEST(EmoteWheelRequest, TheSubscriberAnswersThroughTheRequest) {
    MessageHub hub;
    int answered = -1;
    hub.Subscribe<EmoteEvents::RequestCurrentEmoteFromEmoteWheelEvent>(
        [](EmoteEvents::RequestCurrentEmoteFromEmoteWheelEvent& e) { e.OnEmoteSelected(4); });
    // The callback writes to a local by reference, which works because Publish runs the subscriber
    // before it returns; the answer is read on the very next line without running any frames.
    hub.Publish(EmoteEvents::RequestCurrentEmoteFromEmoteWheelEvent{[&](int32_t v) { answered = v; }});
    EXPECT_EQ(answered, 4);
}

}  // namespace
}  // namespace Quillmoor::test
