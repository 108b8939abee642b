/*
 * Checks that preferences written through one store come back from another built on the same
 * folder, which stands in for a process restart. The fixture gives each test its own folder and
 * raw access to the JSON file in it, so a test can plant torn or malformed content before a store
 * loads it. The last test goes through the static PlayerPrefs instead, which finds its folder
 * through Application and needs a Reload to pick up a new one.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/PreferenceStore.h"
#include "platform/testing/TempFolder.h"

using namespace loom;
namespace fs = std::filesystem;

namespace {

struct Prefs : ::testing::Test {
    std::string File() const { return (folder / "PlayerPrefs.json").string(); }
    // A file that can't be opened also reads as an empty string, so a test that cares whether the
    // file is there checks fs::exists as well.
    std::string Read(const std::string& path) const {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The temporary stream truncates the file and closes at the end of the statement, so a store
    // built on the next line sees the whole text.
    void Write(const std::string& path, const std::string& text) const { std::ofstream(path) << text; }
    // Must stay declared above folder, whose initializer calls scratch.path(); members are
    // initialized in declaration order.
    TempFolder scratch;
    fs::path folder = scratch.path();
};

TEST_F(Prefs, ValuesSurviveARestart) {
    {
        PreferenceStore first(folder.string());
        EXPECT_EQ(first.GetInt("FirstTimeOpen"), 0) << "absent reads as the default";
        EXPECT_EQ(first.GetString("AccessToken"), "");
        first.SetInt("QualityLevel", 2);
        first.SetFloat("MasterVolume", 0.1f);
        // A whole-numbered float has to keep its kind through the file: read back below, GetFloat
        // gives 2.0 but GetInt falls back to -1.
        first.SetFloat("Whole", 2.0f);
        first.SetString("languageIndex", "zh-TW");
        first.SetString("LocalProfileSave", "{\"name\":\"猫\",\"quote\":\"a \\\"b\\\"\"}");
        first.SetInt("Gone", 1);
        first.DeleteKey("Gone");
        EXPECT_TRUE(first.Save());
    }
    PreferenceStore second(folder.string());  // a new process reading the same folder
    EXPECT_EQ(second.GetInt("QualityLevel", 9), 2);
    EXPECT_FLOAT_EQ(second.GetFloat("MasterVolume"), 0.1f);
    EXPECT_FLOAT_EQ(second.GetFloat("Whole"), 2.0f);
    EXPECT_EQ(second.GetInt("Whole", -1), -1) << "a float is not an int";
    EXPECT_FLOAT_EQ(second.GetFloat("QualityLevel"), 2.0f) << "an int reads as a float";
    EXPECT_EQ(second.GetString("languageIndex"), "zh-TW");
    EXPECT_EQ(second.GetString("LocalProfileSave"), "{\"name\":\"猫\",\"quote\":\"a \\\"b\\\"\"}");
    EXPECT_EQ(second.GetString("QualityLevel", "x"), "x");
    EXPECT_FALSE(second.HasKey("Gone"));
    EXPECT_TRUE(second.HasKey("languageIndex"));
    second.DeleteAll();
    EXPECT_TRUE(second.Save());
    EXPECT_FALSE(PreferenceStore(folder.string()).HasKey("languageIndex"));
}

TEST_F(Prefs, ACrashMidWriteNeverCorruptsTheFile) {
    {
        PreferenceStore store(folder.string());
        store.SetString("AccessToken", "kept");
        ASSERT_TRUE(store.Save());
    }
    const std::string good = Read(File());
    // A crash during the next save leaves a torn temporary file behind.
    Write(File() + ".tmp", "{\"AccessToken\": \"half-writ");
    {
        PreferenceStore afterCrash(folder.string());
        EXPECT_EQ(afterCrash.GetString("AccessToken"), "kept");
        afterCrash.SetString("AccessToken", "new");
        ASSERT_TRUE(afterCrash.Save());
    }
    EXPECT_FALSE(fs::exists(File() + ".tmp")) << "the next save replaces the left-over";
    EXPECT_EQ(PreferenceStore(folder.string()).GetString("AccessToken"), "new");
    EXPECT_NE(Read(File()), good);
}

TEST_F(Prefs, ACorruptFileIsLoggedKeptAsideAndReadAsEmpty) {
    for (const char* bad : {"{\"AccessToken\": \"trunc", "[1, 2]", "", "\xff\xfe garbage"}) {
        SCOPED_TRACE(bad);
        // Clears the copy set aside in the previous round, so the checks below can only pass on
        // one made in this round.
        fs::remove(File() + ".corrupt");
        Write(File(), bad);
        ScopedLogCapture log;
        PreferenceStore store(folder.string());
        EXPECT_FALSE(store.HasKey("AccessToken"));
        EXPECT_TRUE(log->Contains(LogLevel::Error, "not a preferences file"));
        EXPECT_TRUE(fs::exists(File() + ".corrupt"));
        EXPECT_EQ(Read(File() + ".corrupt"), bad);
        store.SetInt("FirstTimeAppInit", 1);
        EXPECT_TRUE(store.Save());
        EXPECT_EQ(PreferenceStore(folder.string()).GetInt("FirstTimeAppInit"), 1);
    }
    // Values of other kinds are skipped, the rest is kept.
    Write(File(), R"({"ok": 3, "flag": true, "list": [1], "big": 99999999999})");
    // Three warnings are expected, for flag, list and big: 99999999999 is a number but exceeds
    // 2147483647, the largest 32-bit int.
    ScopedLogCapture log;
    PreferenceStore store(folder.string());
    EXPECT_EQ(store.GetInt("ok"), 3);
    EXPECT_FALSE(store.HasKey("flag"));
    EXPECT_FALSE(store.HasKey("big"));
    EXPECT_EQ(log->Count(LogLevel::Warning), 3u);
}

TEST_F(Prefs, PlayerPrefsUseThePersistentDataFolder) {
    Application::SetPersistentDataPath(folder.string());
    PlayerPrefs::Reload();
    PlayerPrefs::SetInt("AutoAimSetting", 1);
    PlayerPrefs::SetString("Region", "asia");
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(fs::exists(File()));
    // Never saved, so the reload brings back the 1 that was.
    PlayerPrefs::SetInt("AutoAimSetting", 5);
    PlayerPrefs::Reload();  // a restart: unsaved changes are gone, saved ones stay
    EXPECT_EQ(PlayerPrefs::GetInt("AutoAimSetting"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("Region"), "asia");
    // The path and the loaded values are shared by the whole process; resetting both keeps this
    // folder out of later tests.
    Application::SetPersistentDataPath({});
    PlayerPrefs::Reload();
}

}  // namespace
