// The player character's item use against this device's inventory through
// the installed links: the selected fruit, its use duration and the first
// stack's amount come from the inventory manager, and a used fruit's effect
// request goes to the local player character (refused without one, so the
// fruit comes back).

#include "agents/player/PlayerAgent.h"
#include "core/data/ItemDefinitions.h"
#include "inventory/HudItemLinks.h"
#include "inventory/InventoryManager.h"
#include "inventory/PlayerItemLinks.h"
#include "inventory/tests/InventoryTestSupport.h"
#include "ui/hud/HudServices.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using Quillmoor::Inventory::InventoryManager;

namespace {

// SetUp installs the links but starts no inventory, so a test can check the answers before and
// after StartInventory.
class PlayerItemLinks : public ItemFixture {
protected:
    void SetUp() override {
        ItemFixture::SetUp();
        Inventory::InstallPlayerItemLinks();
        fruit = Agents::PlayerAgent::localFruitInventory.Get();
        // A fatal failure here keeps the test body from running, so the tests use fruit unchecked.
        ASSERT_NE(fruit, nullptr);
    }
    void TearDown() override {
        // The link is static and would outlast this test. The cast gives the null the pointer type
        // of the interface.
        Agents::PlayerAgent::localFruitInventory = static_cast<Agents::IFruitInventory*>(nullptr);
        // Null when the test never called StartInventory. The manager goes before the base
        // TearDown destroys the data manager and the hub.
        if (manager) loom::Object::Destroy(manager->gameObject());
        ItemFixture::TearDown();
    }
    void StartInventory() {
        manager = loom::GameObject::Create("Inventory")->AddComponent<InventoryManager>();
        engine.RunFrame();
    }
    Agents::IFruitInventory* fruit = nullptr;
    InventoryManager* manager = nullptr;
};

TEST_F(PlayerItemLinks, ATimedFruitIsUsedFromTheInventoryWithItsDuration) {
    EXPECT_FALSE(fruit->Local_TryUseSelectedFruit(true, nullptr)) << "no inventory on this device";
    EXPECT_EQ(fruit->FirstFruitStackAmount(), std::nullopt);
    StartInventory();
    // A missing stack is reported as no value, not as an amount of 0.
    EXPECT_EQ(fruit->FirstFruitStackAmount(), std::nullopt) << "no fruit stack";

    manager->AddItemToResourceInventory("FRUIT_Timed", 3);
    EXPECT_EQ(fruit->FirstFruitStackAmount(), 3);
    std::vector<std::tuple<bool, std::string, float>> calls;
    auto onUsing = [&](bool using_, const ItemDataSO* item, float duration) {
        // Copies the id, so the record does not depend on the item pointer, and takes a null item
        // as an empty id.
        calls.emplace_back(using_, item ? item->ItemID() : "", duration);
    };
    // A stand-in for the authority's answer; the next test keeps the link's own.
    FakeItemEffects effects;
    Inventory::LocalPlayerItemEffects::Instance = &effects;
    EXPECT_TRUE(fruit->Local_TryUseSelectedFruit(true, onUsing));
    EXPECT_TRUE(manager->IsUsingItem());
    // 150 frames of 1/60 s make 2.5 s, enough to pass the fruit's 2 s.
    engine.RunFrames(150, 1.0 / 60.0);
    using Call = std::tuple<bool, std::string, float>;
    // The callback comes once at the start and once at the end, both times with the full duration,
    // not the time left.
    EXPECT_EQ(calls, (std::vector<Call>{{true, "FRUIT_Timed", 2.0f}, {false, "FRUIT_Timed", 2.0f}}));
    EXPECT_EQ(effects.asked, (std::vector<std::string>{"FRUIT_Timed"}));
    EXPECT_EQ(fruit->FirstFruitStackAmount(), 2);
}

TEST_F(PlayerItemLinks, WithoutALocalPlayerTheEffectIsRefusedAndTheFruitComesBack) {
    StartInventory();
    manager->AddItemToResourceInventory("FRUIT_Instant", 2);
    // True although the effect is then refused: the result tells that the use was taken up, not
    // that it was applied.
    EXPECT_TRUE(fruit->Local_TryUseSelectedFruit(true, nullptr));
    EXPECT_EQ(fruit->FirstFruitStackAmount(), 2) << "nobody to apply it: given back";
}

TEST_F(PlayerItemLinks, TheUseItemButtonShowsTheFirstFruitStackAndHearsEveryChange) {
    Inventory::InstallHudItemLinks();
    auto& hud = HudServices::Current();
    EXPECT_EQ(hud.useItemContent(), std::nullopt) << "no inventory on this device";
    StartInventory();
    Instant->_displayIcon = loom::AssetRef<loom::render::Sprite>("Icons/FRUIT_Instant");
    manager->AddItemToResourceInventory("FRUIT_Instant", 2);
    // Added second, so the button must show the first stack's 2, neither this 5 nor the sum of 7.
    manager->AddItemToResourceInventory("FRUIT_Timed", 5);
    auto content = hud.useItemContent();
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->iconUrl, "Icons/FRUIT_Instant");
    EXPECT_EQ(content->amount, 2);

    int changes = 0;
    SubscriptionToken token = hud.subscribeUseItemChanged(hub->GetMessageHub(), [&changes] { ++changes; });
    FakeItemEffects effects;
    Inventory::LocalPlayerItemEffects::Instance = &effects;
    EXPECT_TRUE(fruit->Local_TryUseSelectedFruit(true, nullptr));
    // One use may raise several of the events the link listens to, so only a lower bound is
    // checked.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(hud.useItemContent()->amount, 1);
    // The handler refers to the local changes, so it is removed before the test returns.
    hub->Unsubscribe(token);
    // Undoes InstallHudItemLinks, since the services are shared beyond this test.
    HudServices::Reset();
}

}  // namespace
