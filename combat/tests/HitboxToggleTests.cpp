// The hitbox toggle of an agent: off while any source holds it, at most
// four sources.

#include <gtest/gtest.h>

#include "combat/hits/HitboxCallbacks.h"
#include "combat/hits/NetworkHitboxToggle.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/tests/NetTestKit.h"

namespace Quillmoor::Core::Projectiles {
namespace {

using loom::net::GameMode;
using loom::net::testing::NetFixture;
using loom::net::testing::Peer;

// Registers the template before a test body runs, so a peer can spawn it by name. The toggle is
// handed the callbacks of its own object, which lets a test read the toggle's effect on that
// component.
struct ToggleFixture : NetFixture {
    ToggleFixture() {
        loom::TemplateRegistry::Instance().Register("ToggleTarget", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            auto* callbacks = root.AddComponent<HitboxCallbacks>();
            root.AddComponent<NetworkHitboxToggle>()->SetHitboxCallbacks(callbacks);
        });
        templates.push_back("ToggleTarget");
    }
    // Kept for the whole test, because the refusal of a source shows up as a log message that is
    // looked up later.
    loom::ScopedLogCapture log;
};

TEST_F(ToggleFixture, OffWhileAnySourceHoldsItAndAFifthSourceIsRefused) {
    Peer& solo = MakePeer("Solo");
    ASSERT_TRUE(Start(solo, GameMode::Single).ok);
    loom::net::NetworkObject* object = solo.runner->Spawn("ToggleTarget");
    Frames(2);
    auto* toggle = object->GetComponent<NetworkHitboxToggle>();
    auto* callbacks = object->GetComponent<HitboxCallbacks>();
    EXPECT_TRUE(callbacks->IsHitboxEnabled());

    // Ids 10 to 13 take the four places, so 14 finds none left. It must be reported and must not
    // be stored.
    for (int32_t id = 10; id < 15; ++id) toggle->Network_AddDisableSource(id);
    EXPECT_TRUE(log->Contains("NetworkHitboxToggle: Cannot add disable source 14!"));
    EXPECT_TRUE(toggle->Network_IsHitboxDisabled());
    EXPECT_FALSE(callbacks->IsHitboxEnabled());
    EXPECT_FALSE(toggle->Network_ContainsDisableSource(14));
    // Releases 10, 11 and 12 but not 13, so the hitbox has to stay off until the very last holder
    // is gone.
    for (int32_t id = 10; id < 13; ++id) toggle->Network_RemoveDisableSource(id);
    EXPECT_FALSE(callbacks->IsHitboxEnabled()) << "one source still holds it";
    toggle->Network_RemoveDisableSource(13);
    EXPECT_TRUE(callbacks->IsHitboxEnabled());

    // The list is empty again at this point, so the change seen next comes from the debug call
    // alone.
    toggle->DEBUG_AddToDisabledList();
    EXPECT_FALSE(callbacks->IsHitboxEnabled());
    toggle->DEBUG_ClearDisabledList();
    EXPECT_TRUE(callbacks->IsHitboxEnabled());
}

}  // namespace
}  // namespace Quillmoor::Core::Projectiles
