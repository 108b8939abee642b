/*
 * Gives screen tests a base class that builds the hub, package loading and UI root in its
 * constructor and resets the shared UI services in its destructor. A derived test calls
 * StartScreens when it wants the screens running, then drives them through the hub, ViewHelper or
 * the UI driver and steps time with Frames. Much of this state is static and outlives a fixture,
 * so the teardown matters to the tests that follow.
 */
#pragma once
// An engine on a hand-stepped clock with the hub, the shipped UI packages and
// the screen registry, for tests of screens.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/ui/PackageManager.h"
#include "core/ui/UIService.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "core/util/CoroutineHelper.h"
#include "platform/audio/AudioEngine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor::test {

// Reads the shipped package documents in place of the content bundles.
inline std::optional<std::string> ReadShippedPackage(const std::string& name, const std::string& extension) {
    // Keeps the part before the slash, so a name such as Shop/Icon leads to the document of the
    // package Shop, content/ui/Shop/Shop plus the extension.
    auto slash = name.find('/');
    std::string pkg = slash == std::string::npos ? name : name.substr(0, slash);
    std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/ui/" + pkg + "/" + pkg + extension);
    // A missing document is reported as no value, which differs from an empty document.
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ScreenTest : public ::testing::Test {
protected:
    // The first member, so it is built before and destroyed after the others; the objects made in
    // the constructor live in it.
    loom::Engine engine{loom::ManualClockOptions()};
    MessageHubSingleton* hubOwner = nullptr;
    IMessageHub* hub = nullptr;
    loom::ui::UIDriver driver;
    TokenList tokens;

    ScreenTest() {
        hubOwner = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
        hub = &hubOwner->GetMessageHub();
        hubOwner->gameObject()->AddComponent<CoroutineHelper>();
        loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        // Must be in place before StartScreens, since starting the screens loads packages.
        PackageManager::SetBundleLoadFunc(ReadShippedPackage);
        loom::ui::UIRoot::inst();
        // The member starts out empty because the root does not exist until the line above has
        // created it.
        driver = loom::ui::UIDriver(loom::ui::UIRoot::inst());
    }
    // The subscriptions go first, while the hub still exists and before the vectors that their
    // handlers write to are destroyed. The static services are then reset for the next test.
    ~ScreenTest() override {
        hub->Unsubscribe(tokens);
        UIService::Shutdown();
        UIToggleMediator::ResetAll();
        UIToggleMediator::Initialize(nullptr);
        PackageManager::SetBundleLoadFunc(nullptr);
    }
    void StartScreens() { UIService::Initialize(nullptr, nullptr); }
    const std::vector<EViewLogicID>& Open() const { return UIService::viewManager()->openedViewLogicIDs(); }
    // At the default step, ten frames are one second of game time.
    void Frames(int n, double dt = 0.1) { engine.RunFrames(n, dt); }
    bool Loaded(const char* package) const { return loom::ui::UIPackage::GetByName(package) != nullptr; }
    // Records the screen events in order.
    void RecordScreenEvents() {
        tokens.push_back(hub->Subscribe<AddedViewEvent>(
            [this](AddedViewEvent& e) { events.push_back("added " + ToString(e.Id)); }));
        tokens.push_back(hub->Subscribe<RemovedViewEvent>(
            [this](RemovedViewEvent& e) { events.push_back("removed " + ToString(e.Id)); }));
        tokens.push_back(hub->Subscribe<RemovedAllViewEvent>([this] { events.push_back("removed all"); }));
    }
    std::vector<std::string> events;
};

}  // namespace Quillmoor::test
