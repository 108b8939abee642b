// Barks and the interactable flag on one host: hurt lines at most every
// half second with the sound on every hit, one greeting per life of the
// component, the dead's own lines, pausing, and the round's call that makes
// every character interactable.

#include <fstream>
#include <sstream>

#include "EnemyTestKit.h"
#include "core/hub/events/MissionEvents.h"
#include "enemies/components/CharacterInteraction.h"
#include "enemies/npcs/NpcDialogue.h"
#include "platform/audio/AudioEngine.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/Time.h"

namespace Quillmoor::Enemies::testing {
namespace {

constexpr const char* kBarker = "EnemiesTest.Barker";

// Stands in for the on-screen bark and notes the conversation title of each line, not its spoken
// text, so tests count lines by title. It has no timer: once a line is shown it counts as playing
// until Hide is called or a test clears the flag.
class RecordingBarkUI final : public loom::Component, public loom::dialogue::IBarkUI {
public:
    LOOM_COMPONENT(RecordingBarkUI)
    std::vector<std::string> lines;
    bool playing = false;
    // Counts each call to Hide, even when no line is showing.
    int hidden = 0;
    void Bark(const loom::dialogue::Subtitle& subtitle) override {
        lines.push_back(subtitle.conversationTitle);
        playing = true;
    }
    bool isPlaying() const override { return playing; }
    void Hide() override {
        ++hidden;
        playing = false;
    }
};

// A long fade keeps the dead character spawned while the test watches.
class SlowFadeOut final : public Recording<Agents::ICharacterFadeOutEffect> {
public:
    LOOM_COMPONENT(SlowFadeOut)
    SlowFadeOut() : Recording("FadeOut") {}
    bool FadeOutOnDeath() const override { return true; }
    // Far longer than the two waits of 2.5 s in the test that kills the character.
    float DefaultFadeOutDuration() const override { return 30.0f; }
};

// Reads the dialogue database from the source tree, so the tests run against the game's own lines,
// and renaming a conversation such as "DefaultBark/Hurt" in the data breaks them.
std::string ShippedBarks() {
    std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Data/Dialogue/NpcBarks.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Barks : DevicesFixture {
    loom::dialogue::DialogueManager dialogue;
    CharacterAgent* agent = nullptr;
    CharacterBark* bark = nullptr;
    RecordingBarkUI* ui = nullptr;

    void SetUp() override {
        beforeStart = [](size_t, loom::net::NetworkRunner&) {
            loom::AssetResolver::SetCurrent(&EnemyAssets::Shared());
        };
        RegisterEnemyTemplate();
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kBarker))
            registry.Register(kBarker, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<CharacterHealth>();
                root.AddComponent<CharacterInteractable>();
                root.AddComponent<SlowFadeOut>();
                auto* b = root.AddComponent<CharacterBark>();
                b->_hurtSFX = "Play_NPC_Hurt";
                // Equal bounds take the spread out of the automatic interval, so a wait of 2.5 s
                // spans two of them.
                b->_barkMinInterval = b->_barkMaxInterval = 1.0f;
                // The recorder sits on a child object, which is why SetUp looks for it among the
                // children.
                loom::GameObject::Create("Bark", &root)->AddComponent<RecordingBarkUI>();
                root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
                    Agents::ShippedFaction(Agents::EDesignTimeFaction::FriendlyNPCs));
                root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
            });
        StartPeers({loom::net::GameMode::Host});
        Spawn(0, kGlobal);
        devices->RunFrames(5);
        auto in = devices->Enter(0);
        ASSERT_TRUE(dialogue.LoadDatabaseText(ShippedBarks(), "Data/Dialogue/NpcBarks.json"));
        // The static points at this fixture's own dialogue manager. It is set before the spawn so
        // that the character finds a manager from its first frame.
        NpcDialogue::Manager = &dialogue;
        agent = Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(
            kBarker, std::make_shared<Agents::AgentSpawnData>());
        ASSERT_NE(agent, nullptr);
        devices->RunFrames(2);
        bark = agent->gameObject()->GetComponent<CharacterBark>();
        ui = agent->gameObject()->GetComponentInChildren<RecordingBarkUI>();
        bark->SetupDialogue("NPC_Blacksmith", "DefaultBark/Greet", "DefaultBark/Greet", "DefaultBark/Hurt");
        // Lines barked while the character spawned and was set up are dropped, so each test counts
        // from zero.
        ui->lines.clear();
    }
    void TearDown() override {
        auto in = devices->Enter(0);
        // The pointer is cleared because the manager it refers to is a member and goes away with
        // the fixture.
        NpcDialogue::Manager = nullptr;
        devices.reset();
    }
    // Runs body inside the host's context. An ASSERT in body returns from the lambda only, and the
    // test goes on after it.
    template <class F>
    void Host(F&& body) {
        auto in = devices->Enter(0);
        body();
    }
    // Runs frames for about `seconds` of the scaled game time.
    void Wait(float seconds) {
        // The clock is read inside the host's context, but the frame runs outside it, so each read
        // enters and leaves on its own. The loop stops as soon as the time is reached, or after
        // 2000 frames at the latest.
        float until = 0.0f;
        Host([&] { until = loom::Time::time() + seconds; });
        for (int f = 0; f < 2000; ++f) {
            bool done = false;
            Host([&] { done = loom::Time::time() >= until; });
            if (done) return;
            devices->RunFrame();
        }
    }
    size_t Count(const std::string& title) const {
        return std::count(ui->lines.begin(), ui->lines.end(), title);
    }
};

TEST_F(Barks, HurtLinesAreHalfASecondApartButEveryHitSoundsAndTheGreetingComesOnce) {
    auto* health = agent->gameObject()->GetComponent<CharacterHealth>();
    Host([&] {
        // With automatic barks paused, a line can come only from the events raised here. Hurt
        // lines and the greeting still get through, so the pause covers the automatic ones alone.
        bark->PauseAutoBark(true);
        loom::audio::AudioEngine::ClearCalls();
        // The first call fetches the event and the second raises it, so the listeners react
        // without any damage being dealt. Both hits fall in the same frame, with no time between
        // them: one line, two sounds.
        health->Local_OnDamaged()();
        health->Local_OnDamaged()();
        EXPECT_EQ(Count("DefaultBark/Hurt"), 1u) << "the second hit came within 0.5 s";
        EXPECT_EQ(loom::audio::AudioEngine::PostCount("Play_NPC_Hurt"), 2);
    });
    // Just past the half second, so the third hit may speak again and the count goes from 1 to 2.
    Wait(0.6f);
    Host([&] {
        health->Local_OnDamaged()();
        EXPECT_EQ(Count("DefaultBark/Hurt"), 2u);
        // Range entry and the feet trigger: one greeting between them.
        auto* interactable = agent->gameObject()->GetComponent<CharacterInteractable>();
        interactable->Local_OnEnterInteractRange(loom::net::PlayerRef::None());
        interactable->Local_OnExitInteractRange(loom::net::PlayerRef::None());
        // The second entry adds no greeting but still counts as being in range, which the last
        // check reads.
        interactable->Local_OnEnterInteractRange(loom::net::PlayerRef::None());
        EXPECT_EQ(Count("DefaultBark/Greet"), 1u);
        EXPECT_TRUE(bark->HasGreet());
        EXPECT_TRUE(interactable->IsPlayerInRange());
    });
}

TEST_F(Barks, TheDeadBarkTheirOwnLinesAtTheAutomaticIntervalAndPausingHidesAtOnce) {
    Host([&] { agent->gameObject()->GetComponent<CharacterHealth>()->Network_Kill(); });
    devices->RunFrames(2);
    Host([&] {
        EXPECT_GE(ui->hidden, 1) << "the death hides the line first";
        EXPECT_EQ(Count("DefaultBark/Dead"), 1u);
        // The recorder does not end a line by itself, so the test ends it here, as a real display
        // would after a while.
        ui->playing = false;
    });
    // Spans two automatic intervals of 1 s. Together with the line spoken at death, one further
    // bark is enough for the count of 2.
    Wait(2.5f);
    Host([&] {
        EXPECT_GE(Count("DefaultBark/Dead"), 2u) << "dead, it keeps to the dead's lines";
        EXPECT_EQ(Count("DefaultBark/Greet"), 0u);
        // The death already hid a line, so the pause is measured against the count just before it:
        // exactly one more, within the same call.
        const int hiddenBefore = ui->hidden;
        bark->PauseAutoBark(true);
        EXPECT_EQ(ui->hidden, hiddenBefore + 1);
    });
    // Taken after the pause, so a single automatic bark in the next 2.5 s would change the size.
    const size_t lines = ui->lines.size();
    Wait(2.5f);
    EXPECT_EQ(ui->lines.size(), lines) << "paused";
}

TEST_F(Barks, TheRoundMakesEveryCharacterInteractableWhateverItsSpawnSetting) {
    Host([&] {
        auto* interactable = agent->gameObject()->GetComponent<CharacterInteractable>();
        EXPECT_FALSE(interactable->Network_IsInteractable());
        // Published inside the host's context and checked on the very next line, so the handler
        // has to act during the publish and not a frame later.
        MessageHubSingleton::Instance()->Publish<SetNPCAsInteractableEvent>();
        EXPECT_TRUE(interactable->Network_IsInteractable());
    });
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
