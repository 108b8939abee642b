/*
 * Checks the localization settings against a small folder written for each fixture test, and then
 * against the project's own content folder. The fixture points the singleton at its files in
 * SetUp, and Init runs engine frames until the read has been applied. All tests share that one
 * singleton, so each begins with a Configure that clears what the previous one left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/content/AssetTypes.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/localization/LocalizedString.h"
#include "platform/testing/TempFolder.h"

using namespace loom;
using namespace loom::localization;

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    // Makes the parent folders first, since an ofstream does not create them. The temporary stream
    // closes at the end of its statement, so the text is written out before the function returns.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class Localization : public ::testing::Test {
protected:
    void SetUp() override {
        // The J delimiter is needed because the text contains )" after "Traditional", which would
        // end a plain raw string there.
        WriteFile(folder / "locales.json", R"J({"locales": [{"code": "en", "name": "English"},
            {"code": "zh-TW", "name": "Chinese (Traditional)"}, {"code": "ja", "name": "Japanese"}],
            "default": "en", "systemLanguages": {"ChineseTraditional": "zh-TW", "Japanese": "ja"}})J");
        WriteFile(folder / "Tables" / "PopupText.json", R"({"name": "PopupText", "entries": {
            "Size": {"en": "{0} MB to download", "zh-TW": "需要下載 {0} MB"},
            "OnlyEnglish": {"en": "Hello"}}})");
        // The number 5 in place of a text makes StringTable::Parse refuse this table, while
        // PopupText beside it loads.
        WriteFile(folder / "Tables" / "Broken.json", R"({"name": "Broken", "entries": {"A": {"en": 5}}})");
        settings.Configure(folder.string());
    }
    void Init() {
        auto init = settings.InitializationOperation();
        // Frames are run here so that the awaited read can finish on this thread. The bound of
        // 10000 turns, with at least 200 microseconds of sleep each, gives it two seconds or more
        // before the test fails instead of hanging.
        for (int i = 0; i < 10000 && !init.IsCompleted(); ++i) {
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(init.IsCompleted());
        ASSERT_TRUE(settings.isInitialized());
    }
    loom::TempFolder scratch;
    Engine engine;
    LocalizationSettings& settings = LocalizationSettings::Instance();
    // Members are built in the order declared, so scratch must stand above folder, which takes its
    // path.
    std::filesystem::path folder = scratch.path();
};

TEST_F(Localization, InitialisationIsAwaitableAndKeepsTheLocaleOrder) {
    // Must exist before Init, because the problems of the read are logged while it is applied.
    ScopedLogCapture capture;
    EXPECT_FALSE(settings.isInitialized());
    Init();
    ASSERT_EQ(settings.availableLocales().size(), 3u);
    EXPECT_EQ(settings.availableLocales()[1].name, "Chinese (Traditional)");
    EXPECT_EQ(settings.defaultLocale().code, "en");
    // Nothing has been selected since Configure, so the selected locale is the default one.
    EXPECT_EQ(settings.selectedLocale().code, "en");
    EXPECT_EQ(settings.CodeForSystemLanguage(SystemLanguage::ChineseTraditional), "zh-TW");
    // Korean has no entry in systemLanguages, so the default locale's code comes back.
    EXPECT_EQ(settings.CodeForSystemLanguage(SystemLanguage::Korean), "en");
    // A malformed table is left out with a log line; the others stay usable.
    EXPECT_EQ(settings.GetTable("Broken"), nullptr);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Broken.json"));
}

TEST_F(Localization, TextsFormatTheirArgumentsAndFallBackToTheDefaultLocale) {
    Init();
    const Locale zh = *settings.GetLocale("zh-TW");
    const FormatArg size[] = {FormatArg(1.5f)};
    EXPECT_EQ(
        settings.GetLocalizedString("PopupText", "Size", zh, FallbackBehavior::UseProjectSettings, size),
        "需要下載 1.5 MB");
    EXPECT_EQ(settings.GetLocalizedString("PopupText", "OnlyEnglish", zh), "Hello");
    EXPECT_EQ(settings.GetLocalizedString("PopupText", "OnlyEnglish", zh, FallbackBehavior::DontUseFallback),
              std::nullopt);
    // Missing in both "zh-TW" and "en", so the fallback finds nothing either. The unknown table
    // below ends the lookup before any fallback.
    EXPECT_EQ(settings.GetLocalizedString("PopupText", "Missing", zh), std::nullopt);
    EXPECT_EQ(settings.GetLocalizedString("NoTable", "Size", zh), std::nullopt);

    settings.SetSelectedLocale(zh);
    LocalizedString ref{"PopupText", "Size"};
    // The selected locale supplies the text and the 3 replaces {0}. For a missing entry, the
    // reference turns the absent result into an empty string.
    EXPECT_EQ(ref.GetLocalizedString(3), "需要下載 3 MB");
    EXPECT_EQ((LocalizedString{"PopupText", "Missing"}).GetLocalizedString(), "");
    EXPECT_TRUE((LocalizedString{"", "Size"}).IsEmpty());
}

struct TextHolder : content::DataAsset {
    LocalizedString title;
    // Inherits the fields of DataAsset and adds title, whose own table and entry are filled
    // through LocalizedString::Reflect.
    static void Reflect(Fields<TextHolder>& f) {
        f.Inherit<content::DataAsset>().Add("title", &TextHolder::title);
    }
};

TEST_F(Localization, DataAssetsCarryReferencesResolvedInTheSelectedLocale) {
    Init();
    content::AssetTypes::Instance().RegisterDataAsset<TextHolder>("TextHolder");
    auto contentFolder = folder / "content";
    WriteFile(contentFolder / "catalog.json",
              R"({"assets": [{"key": "Holder", "type": "TextHolder", "file": "holder.json"}]})");
    WriteFile(contentFolder / "holder.json", R"({"title": {"table": "PopupText", "entry": "OnlyEnglish"}})");
    content::ContentSystem system;
    system.Configure({contentFolder.string(), {}, (folder / "cache").string()});
    system.InitializeAsync();
    auto holder = system.LoadAssetAsync<TextHolder>("Holder");
    // No frame is run after the load starts, so the test expects it to be finished when the call
    // returns.
    ASSERT_EQ(holder.Status(), content::OperationStatus::Succeeded) << holder.ErrorMessage();
    // The asset holds only the table and entry names; the text is looked up now, in the default
    // locale, as none is selected.
    EXPECT_EQ(holder.Result()->title.GetLocalizedString(), "Hello");
}

TEST(ShippedLocalization, ListsTheTwelveLocalesInTheirOrderAndTheContentTables) {
    auto& settings = LocalizationSettings::Instance();
    settings.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
    // Opened before the read, so the count of zero errors at the end covers each locale and table
    // file that ReadFolder would have reported.
    ScopedLogCapture capture;
    auto init = settings.InitializationOperation();  // no engine: read at once
    ASSERT_TRUE(init.IsCompleted());
    std::vector<std::string> codes;
    for (auto& l : settings.availableLocales()) codes.push_back(l.code);
    // Compares the whole sequence, so a locale that is added, dropped or moved fails the test.
    EXPECT_EQ(codes, (std::vector<std::string>{"en", "zh-TW", "ja", "ko", "zh-CN", "de", "fr", "ru", "es",
                                               "it", "pt-BR", "pl"}));
    EXPECT_EQ(settings.CodeForSystemLanguage(SystemLanguage::Chinese), "zh-CN");
    EXPECT_NE(settings.GetTable("TranslationTable"), nullptr);
    EXPECT_NE(settings.GetTable("PopupText"), nullptr);
    EXPECT_EQ(capture->Count(LogLevel::Error), 0u);
}

}  // namespace
