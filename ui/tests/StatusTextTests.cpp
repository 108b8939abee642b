// Status texts above a player, counted in simulation ticks; the energy
// warning of the local player; the objective arrow.

#include <gtest/gtest.h>

#include "agents/tests/AgentTestKit.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "maps/model/Map.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/widgets/RectTransform.h"
#include "platform/render/widgets/Text.h"
#include "ui/effects/PlayerHUDText.h"

namespace Quillmoor::test {
namespace {

using Agents::testing::DevicesFixture;
using loom::net::GameMode;

// Lookup key of the template that RegisterStatusPlayer registers and SpawnText asks for; the two
// must use the same string.
constexpr const char* kStatusPlayer = "UiTest.StatusPlayer";
constexpr const char* kDepleted = "StatusHUD_EnterEnergyDepletedState";
// The template's builder reads this when a player is spawned, not when the template is registered.
// SetUp must therefore fill it before the first SpawnText, and the texts spawned within one test
// share a single status object.
inline std::shared_ptr<EnergyStatusHUD> sharedEnergyStatus;

// The registry is a singleton that outlives a test, so the second test finds the template present
// and returns early. That is why the builder captures nothing and takes per-test state from
// sharedEnergyStatus instead.
void RegisterStatusPlayer() {
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has(kStatusPlayer)) return;
    registry.Register(kStatusPlayer, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        auto* layout = loom::GameObject::Create("Layout", &root);
        auto* text = loom::GameObject::Create("Text", &root);
        // (5, 7) is the resting position that the clones inherit; the first test compares against
        // it once the shake has ended.
        text->AddComponent<loom::render::RectTransform>()->SetAnchoredPosition({5, 7});
        text->AddComponent<loom::render::Text>();
        // The template text is inactive and sits beside the layout rather than under it, so
        // Lines() does not count it as a status.
        text->SetActive(false);
        auto* hud = root.AddComponent<PlayerHUDText>();
        hud->_hudTextLayout = layout;
        hud->_hudText = text;
        if (sharedEnergyStatus) hud->_statusHudList = {sharedEnergyStatus};
    });
}

struct StatusTextTest : DevicesFixture {
    void SetUp() override {
        loom::render::RegisterComponents();  // the texts are clones of a template text
        RegisterStatusPlayer();
        // A new status object for each test, so that the text served in one test is not carried
        // into the next.
        sharedEnergyStatus = std::make_shared<EnergyStatusHUD>();
        StartPeers({GameMode::Host});
        auto in = devices->Enter(0);
        auto* grid = loom::GameObject::Create("Grid", peers[0].scene)->AddComponent<loom::tilemap::Grid>();
        map = std::make_unique<Maps::Map>(4, 4, 1, grid);
        // The context is handed a raw pointer while the fixture keeps ownership, so TearDown
        // clears it before the map member is destroyed.
        Maps::Models::GameContext::SetCurrentMap(map.get());
        hub = &MessageHubSingleton::Instance()->GetMessageHub();
    }
    void TearDown() override {
        auto in = devices->Enter(0);
        Maps::Models::GameContext::SetCurrentMap(nullptr);
        sharedEnergyStatus.reset();
    }
    // Spawns on the host for the given authority, then runs two frames so that the object has been
    // through its spawn before a test touches the text.
    PlayerHUDText* SpawnText(loom::net::PlayerRef authority) {
        auto* object = Spawn(0, kStatusPlayer, authority);
        devices->RunFrames(2);
        return object->GetComponent<PlayerHUDText>();
    }
    int32_t Tick() {
        auto in = devices->Enter(0);
        return peers[0].runner->tick();
    }
    // Runs frames until the host reaches the tick. The cap of 2000 frames keeps a stalled clock
    // from hanging the test, but reaching it is silent, so a caller that needs an exact tick has
    // to check it.
    void RunToTick(int32_t tick) {
        for (int f = 0; f < 2000 && Tick() < tick; ++f) devices->RunFrame();
    }
    // Counts the text components below the layout, which is one for each status line on display.
    int Lines(PlayerHUDText* hud) {
        auto in = devices->Enter(0);
        int n = 0;
        for (auto* text : hud->_hudTextLayout->GetComponentsInChildren<loom::render::Text>())
            n += text ? 1 : 0;
        return n;
    }
    loom::net::PlayerRef Local() {
        auto in = devices->Enter(0);
        return peers[0].runner->localPlayer();
    }
    std::unique_ptr<Maps::Map> map;
    IMessageHub* hub = nullptr;
};

TEST_F(StatusTextTest, AStatusLastsItsTicksAndARepeatExtendsItWithAFlashInsteadOfASecondLine) {
    PlayerHUDText* hud = SpawnText(Local());
    RunToTick(100);
    ASSERT_EQ(Tick(), 100);
    {
        auto in = devices->Enter(0);
        // One second from tick 100 expires at 100 + 1 + 60 = 161, earlier than the 221 of the
        // other line, so 161 is the next tick with work to do.
        hud->AddHUDTextComponent("Short", 1);
        hud->AddHUDTextComponent(kDepleted, 2);
        EXPECT_EQ(hud->statuses().at(kDepleted).ExpireTick, 221);  // 100 + 1 + 2 × 60
        EXPECT_EQ(hud->minUpdateTick(), 161);
        EXPECT_TRUE(hud->_hudTextLayout->activeSelf());
    }
    EXPECT_EQ(Lines(hud), 2);
    // A line disappears on its expiry tick itself, not one tick later.
    RunToTick(161);
    EXPECT_EQ(Lines(hud), 1) << "the shorter one went";

    // A repeat: a new expiry from now, one line, white to red and a shake.
    RunToTick(200);
    loom::render::Text* line = nullptr;
    {
        auto in = devices->Enter(0);
        hud->AddHUDTextComponent(kDepleted, 2);
        // Counted from the repeat: 200 + 1 + 2 × 60 = 321. Adding the time to the old expiry of
        // 221 would give 341.
        EXPECT_EQ(hud->statuses().at(kDepleted).ExpireTick, 321);
        line = hud->statuses().at(kDepleted).TextCompoent.Get();
    }
    EXPECT_EQ(Lines(hud), 1);
    devices->RunFrames(6);  // 0.1 s into the first 0.2 s leg
    {
        auto in = devices->Enter(0);
        // Green has started to fall while red stays at 1, which is how white turns to red.
        EXPECT_LT(line->color().g, 0.9f);
        EXPECT_EQ(line->color().r, 1.0f);
    }
    // Another 30 frames are half a second, enough for the flash and shake to finish and leave the
    // text exactly where it started.
    devices->RunFrames(30);
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(line->GetComponent<loom::render::RectTransform>()->anchoredPosition(), loom::Vector2(5, 7));
    }
    // Tick 320 is the last one with the line; the pair of checks pins the boundary. With no status
    // left, the layout is switched off and the next update tick goes back to kNoTick.
    RunToTick(320);
    EXPECT_EQ(Lines(hud), 1);
    RunToTick(321);
    EXPECT_EQ(Lines(hud), 0);
    auto in = devices->Enter(0);
    EXPECT_FALSE(hud->_hudTextLayout->activeSelf());
    EXPECT_EQ(hud->minUpdateTick(), PlayerHUDText::kNoTick);
}

TEST_F(StatusTextTest, TheEnergyWarningStaysWithTheLocalPlayerWhenOthersSpawn) {
    PlayerHUDText* local = SpawnText(Local());
    // Spawned second and with no player as authority. It lists the same status object, so a status
    // that simply served the latest text would move the warning here.
    PlayerHUDText* other = SpawnText(loom::net::PlayerRef::None());
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(sharedEnergyStatus->servedText(), local);
        hub->Publish(MessageHubEvents::SetEnergyDepletedStateEvent(true));
    }
    EXPECT_EQ(Lines(local), 1);
    EXPECT_EQ(Lines(other), 0);
    {
        auto in = devices->Enter(0);
        hub->Publish(AttackButtonReleasedEvent{});  // extends, no second line
    }
    EXPECT_EQ(Lines(local), 1);
    {
        auto in = devices->Enter(0);
        hub->Publish(MessageHubEvents::SetEnergyDepletedStateEvent(false));
    }
    EXPECT_EQ(Lines(local), 0) << "leaving the state removes it at once";
    {
        auto in = devices->Enter(0);
        // Outside the depleted state the same event that extended the warning must not bring it
        // back.
        hub->Publish(AttackButtonReleasedEvent{});
    }
    EXPECT_EQ(Lines(local), 0);
}

TEST_F(StatusTextTest, TheArrowShowsTurnedTowardsItsTargetAndHidesWithout) {
    auto in = devices->Enter(0);
    auto* object = loom::GameObject::Create("Indicator", peers[0].scene);
    auto* arrow = loom::GameObject::Create("Arrow", object);
    auto* indicator = object->AddComponent<ExtractionPortalIndicator>();
    indicator->_particleSystem = arrow;
    auto* portal = loom::GameObject::Create("Portal", peers[0].scene);
    // The target lies along +x, so an arrow whose rest direction is +y has to turn by -90 degrees
    // about z; rotating (0, 1, 0) then gives (1, 0, 0).
    portal->transform()->SetPosition({3, 0, 0});
    devices->RunFrames(1);
    EXPECT_FALSE(arrow->activeSelf());
    // No frame is run between publishing and checking, here or for the null target below: the
    // indicator reacts inside the publish call.
    hub->Publish(SetPortalIndicatorEvent{portal->transform()});
    EXPECT_TRUE(arrow->activeSelf());
    const loom::Vector3 pointing = object->transform()->localRotation() * loom::Vector3(0, 1, 0);
    EXPECT_NEAR(pointing.x, 1.0f, 1e-5f);
    EXPECT_NEAR(pointing.y, 0.0f, 1e-5f);
    hub->Publish(SetPortalIndicatorEvent{nullptr});
    EXPECT_FALSE(arrow->activeSelf());
}

}  // namespace
}  // namespace Quillmoor::test
