#include <gtest/gtest.h>

#include <filesystem>

#include "core/localization/CustomLocale.h"
#include "core/localization/LocalizationData.h"
#include "core/localization/LocalizationManager.h"
#include "platform/content/Resources.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/testing/TempFolder.h"

using namespace Quillmoor;
using namespace Quillmoor::Localization;

namespace {

class Localized : public ::testing::Test {
protected:
    loom::TempFolder scratch;
    loom::Engine engine;
    LocalizationManager* manager = nullptr;
    void SetUp() override {
        loom::Application::SetPersistentDataPath(scratch.string());
        loom::PlayerPrefs::Reload();
        loom::Application::SetStreamingAssetsPath(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        loom::content::Resources::UnloadAll();
        auto& settings = loom::localization::LocalizationSettings::Instance();
        settings.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
        auto init = settings.InitializationOperation();
        for (int i = 0; i < 10000 && !init.IsCompleted(); ++i) {
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(init.IsCompleted());
    }
    void Create(loom::SystemLanguage language) {
        loom::Application::SetSystemLanguage(language);
        auto* object = loom::GameObject::Create("Localization");
        object->SetActive(false);
        manager = object->AddComponent<LocalizationManager>();
        manager->_generalTutorialTipsCSV =
            "English,Chinese (Traditional)\nGeneral one,一\nGeneral &quot;two&quot;,二\n";
        manager->_pcTutorialTipsCSV = "English\nPC one\n";
        manager->_mobileTutorialTipsCSV = "English\n";  // no tips
        object->SetActive(true);
        manager->Init(nullptr);
    }
    void TearDown() override {
        if (manager) loom::Object::Destroy(manager->gameObject());
        engine.FlushDestroyed();
        loom::Application::SetSystemLanguage(loom::SystemLanguage::Unknown);
        loom::Application::SetPersistentDataPath({});
        loom::Application::SetStreamingAssetsPath({});
        loom::PlayerPrefs::Reload();
    }
};

TEST_F(Localized, TheFirstStartStoresTheSystemLanguageAndAStoredCodeIsKept) {
    Create(loom::SystemLanguage::ChineseTraditional);
    EXPECT_EQ(loom::PlayerPrefs::GetString("languageIndex"), "zh-TW");
    EXPECT_EQ(LocalizationData::GetSelectedLocale().name, "Chinese (Traditional)");
    EXPECT_EQ(LocalizationManager::LanguageKeys().size(), 12u);
    EXPECT_EQ(LocalizationManager::LanguageNames()[2], "Japanese");

    loom::Object::Destroy(manager->gameObject());
    engine.FlushDestroyed();
    Create(loom::SystemLanguage::Japanese);
    EXPECT_EQ(loom::PlayerPrefs::GetString("languageIndex"), "zh-TW");

    loom::ScopedLogCapture capture;
    loom::PlayerPrefs::SetString("languageIndex", "xx");
    EXPECT_EQ(LocalizationData::GetSelectedLocale().code, "en");
    EXPECT_TRUE(
        capture->Contains(loom::LogLevel::Warning, "Localization Warning: No such Language found (xx)"));
    EXPECT_EQ(loom::PlayerPrefs::GetString("languageIndex"), "xx");
}

TEST_F(Localized, MissingTextsFallBackAsEachLookUpDocuments) {
    Create(loom::SystemLanguage::English);
    loom::ScopedLogCapture capture;
    // The manager: the key for a missing table, none for a missing key.
    EXPECT_EQ(LocalizationManager::GetLocaleString("NoSuchTable", "SomeKey"), "SomeKey");
    EXPECT_EQ(LocalizationManager::GetLocaleString("PopupText", "NoSuchKey"), std::nullopt);
    EXPECT_EQ(LocalizationManager::GetLocaleString("PopupText", "ServerUnreachable"), "Server Unreachable");
    // The facade: the empty text, with an error line, for all of them.
    EXPECT_EQ(LocalizationData::GetLocaleString("", "ServerUnreachable"), "");
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "Localization Warning: tableName is empty!"));
    EXPECT_EQ(LocalizationData::GetLocaleString("NoSuchTable", "Key"), "");
    EXPECT_EQ(LocalizationData::GetLocaleString("PopupText", "NoSuchKey"), "");
    EXPECT_EQ(LocalizationData::GetLocaleString("PopupText", "DownloadRequiredContext", 1.5f),
              "1.5 MB of game content must be downloaded. Download now?");
    // A text missing in the selected language comes from the default one.
    loom::PlayerPrefs::SetString("languageIndex", "ja");
    EXPECT_EQ(LocalizationData::GetLocaleString("PopupText", "ServerUnreachable"), "Server Unreachable");
}

TEST_F(Localized, TipsCombineTheirListsAndDecodeEntities) {
    Create(loom::SystemLanguage::English);
    EXPECT_EQ(LocalizationManager::TutorialTipsCount(), 2);  // no mobile tips
    EXPECT_EQ(LocalizationManager::GetCustomLocale(CustomLocaleList::PCTutorialTips, 0), "PC one");
    // At or past the end: the last tip, here the last general one.
    EXPECT_EQ(LocalizationManager::GetCustomLocale(CustomLocaleList::PCTutorialTips, 3), "General \"two\"");
    EXPECT_EQ(LocalizationManager::GetCustomLocale(CustomLocaleList::MobileTutorialTips, 0), "General one");
    loom::PlayerPrefs::SetString("languageIndex", "zh-TW");
    EXPECT_EQ(LocalizationManager::GetCustomLocale(CustomLocaleList::GeneralTutorialTips, 1), "二");
    EXPECT_EQ(HtmlDecode("&lt;b&gt; &#39;x&#39; &#x263A; &bogus; &"), "<b> 'x' \u263A &bogus; &");
}

TEST_F(Localized, RandomNamesAndDigits) {
    Create(loom::SystemLanguage::English);
    std::optional<Models::RandomPlayerName> names;
    ASSERT_TRUE(LocalizationManager::TryGetRandomPlayerNameLocalContent(names));
    EXPECT_FALSE(names->GetRandomName().empty());
    std::string digits = Models::RandomPlayerName::GetRandomDigit(4);
    EXPECT_EQ(digits.size(), 4u);
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(Models::RandomPlayerName::GetRandomDigit(0), "");
    loom::PlayerPrefs::SetString("languageIndex", "ko");
    EXPECT_FALSE(LocalizationManager::TryGetRandomPlayerNameLocalContent(names));
    EXPECT_FALSE(names);
}

TEST(LocalizationFonts, NoManagerNoFont) {
    EXPECT_EQ(LocalizationManager::GetFontAsset(FontType::Loading), nullptr);
}

}  // namespace
