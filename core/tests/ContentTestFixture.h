/*
 * Prepares the process-wide state that content tests depend on, puts it back afterwards, and
 * advances asynchronous work by running engine frames on the test's own thread. A test first
 * writes embedded content or starts the server, then creates the manager, which reads both places
 * when it is configured. From then on it starts tasks and pumps them until they complete. Static
 * pointers and lists outlive a single test, so set-up and tear-down both reset them.
 */
#pragma once
// An engine with the hub, a content system on a test folder (embedded) and
// optionally a loopback content server, and the content-bundle manager.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/content/AddressablesManager.h"
#include "core/content/ChangeSceneManager.h"
#include "core/content/FairyGUIAddressablesManager.h"
#include "core/data/DataAssetTypes.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/services/Logger.h"
#include "core/ui/GenericPopupData.h"
#include "core/ui/ViewHelper.h"
#include "platform/content/ContentPacker.h"
#include "platform/content/ContentServer.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/testing/TempFolder.h"

namespace Quillmoor::test {

using MyAddressables::AddressablesManager;
using MyAddressables::FairyGUIAddressablesManager;

// A file stream does not create folders, so the parents are made first. The temporary stream
// closes at the end of its statement, so the file is complete on return.
inline void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Members are destroyed in reverse order, so the declaration order matters: the server and the
// content system go before the engine, and the folder they read from goes last.
class ContentTest : public ::testing::Test {
protected:
    loom::TempFolder scratch;
    loom::Engine engine;
    MessageHubSingleton* hubOwner = nullptr;
    IMessageHub* hub = nullptr;
    loom::content::ContentSystem content;
    std::string root;
    std::unique_ptr<loom::content::ContentServer> server;
    TokenList tokens;
    std::vector<std::shared_ptr<GenericPopupData>> popups;

    void SetUp() override {
        RegisterDataAssetTypes();
        root = scratch.string();
        hubOwner = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
        hub = &hubOwner->GetMessageHub();
        hubOwner->gameObject()->AddComponent<Logger>();  // game errors reach the engine log
        ViewHelper::messageHub = hub;
        tokens.push_back(hub->Subscribe<CreatePopupEvent>([this](CreatePopupEvent& e) {
            // Popups without this key are ignored. The value must hold exactly a shared_ptr to
            // GenericPopupData, or any_cast throws.
            auto it = e.ViewInfo.find("GenericPopupData");
            if (it != e.ViewInfo.end())
                popups.push_back(std::any_cast<std::shared_ptr<GenericPopupData>>(it->second));
        }));
        loom::localization::LocalizationSettings::Instance().Configure(std::string(QUILLMOOR_SOURCE_DIR) +
                                                                       "/content/Localization");
        loom::Application::SetPersistentDataPath(root + "/data");
        // Reloaded after the path changes, so the preferences in memory belong to this test's
        // folder and not to the previous test.
        loom::PlayerPrefs::Reload();
        content.InstallResolver();
        AddressablesManager::SetContentSystem(&content);
        FairyGUIAddressablesManager::KeyList.clear();
        FairyGUIAddressablesManager::AssetsList.clear();
    }
    void TearDown() override {
        // Downloads a request left running end before the engine goes.
        Pump([&] { return content.DownloadsInFlight() == 0; });
        for (int i = 0; i < 3; ++i) engine.RunFrame();
        // The hub is a component that lives in the engine, so the subscriptions are dropped while
        // it still exists, before destroyed objects are flushed.
        hub->Unsubscribe(tokens);
        engine.FlushDestroyed();
        // The manager holds a static pointer to a member of this fixture, which must be cleared
        // before that member is destroyed.
        AddressablesManager::SetContentSystem(nullptr);
        FairyGUIAddressablesManager::AssetsList.clear();
        ViewHelper::messageHub = nullptr;
        loom::Application::SetPersistentDataPath({});
        loom::PlayerPrefs::Reload();
    }

    // Embedded content written from (key, type, labels, text) entries.
    void WriteEmbedded(const std::vector<loom::content::PackedAsset>& assets) {
        nlohmann::json catalog;
        catalog["assets"] = nlohmann::json::array();
        for (auto& a : assets) {
            // Named by position, so the first asset is files/0.txt. Keys that contain slashes or
            // end in the same name cannot collide on disk.
            std::string file = "files/" + std::to_string(catalog["assets"].size()) + ".txt";
            WriteText(root + "/embedded/" + file, a.text);
            nlohmann::json e = {{"key", a.key}, {"type", a.type}, {"labels", a.labels}, {"file", file}};
            if (!a.dependencies.empty()) e["dependencies"] = a.dependencies;
            catalog["assets"].push_back(e);
        }
        WriteText(root + "/embedded/catalog.json", catalog.dump());
    }

    // Call this before creating a manager that uses the server, because the server's address is
    // read at that point. A failed start ends only this helper, not the calling test.
    void StartServer(const std::vector<loom::content::PackedBundle>& bundles) {
        loom::content::WriteRemoteContent(root + "/server", "1", bundles);
        server = std::make_unique<loom::content::ContentServer>(root + "/server");
        ASSERT_TRUE(server->Start());
    }

    // Creates the manager (its creation starts the content initialisation).
    AddressablesManager* CreateManager(bool withEmbedded, bool withServer) {
        content.Configure({withEmbedded ? root + "/embedded" : std::string(),
                           withServer ? server->url() : std::string(), root + "/cache"});
        auto* m = loom::GameObject::Create("Addressables")->AddComponent<AddressablesManager>();
        m->_clearCacheKey = "ClearCacheKey_Test";
        auto init = content.InitializeAsync();
        Pump([&] { return init.IsDone(); });
        engine.RunFrame();
        return m;
    }

    // Runs frames until the condition holds or the limit is reached, and returns the condition's
    // final value; if it already holds, no frame is run. The short sleep gives other threads time
    // to work. At the default limit the sleeps alone add up to at least 6 seconds (20000 times 300
    // microseconds) before it gives up.
    template <class F>
    bool Pump(F done, int maxFrames = 20000) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            engine.RunFrame();
            if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return done();
    }
    // True means that the task has ended, not that it succeeded, so callers still have to check
    // its result.
    template <class T>
    bool PumpTask(const loom::Task<T>& t, int maxFrames = 20000) {
        return Pump([&] { return t.IsCompleted(); }, maxFrames);
    }
};

}  // namespace Quillmoor::test
