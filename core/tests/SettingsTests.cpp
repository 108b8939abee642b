/*
 * Covers the settings layer: command line parsing, the data path, number parsing, time ids and the
 * lists of constants. The CommandLine tests replace the process-wide arguments, and their fixture
 * empties them afterwards. The remaining tests call plain functions and need no setup. Much of the
 * value is in the edge cases, where a failed lookup must also leave a known result behind.
 */
#include <gtest/gtest.h>

#include "core/settings/ApplicationSettings.h"
#include "core/settings/Const.h"
#include "core/settings/LocaleConst.h"
#include "core/settings/PackageConst.h"
#include "core/util/NumberParsing.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"

using namespace Quillmoor;
using namespace Quillmoor::Settings;

namespace {

struct CommandLine : ::testing::Test {
    // The arguments belong to the process, so without this they would leak into the tests that run
    // next.
    void TearDown() override { loom::Application::SetCommandLineArgs(std::vector<std::string>{}); }
};

TEST_F(CommandLine, FlagsAndValues) {
    // A device of its own, so an earlier test in this process has not made
    // the decision already.
    loom::EngineOptions options;
    options.separateDevice = true;
    loom::Engine device(std::move(options));
    loom::Application::SetCommandLineArgs(std::vector<std::string>{
        "-session", "room-1", "-x", "a", "-x", "7", "-PlayerLimit", "four", "-dedicatedServer"});
    // ApplicationSettings decides once, at its first use in the process.
    EXPECT_TRUE(ApplicationSettings::IsDedicatedServer());
    loom::Application::SetCommandLineArgs(std::vector<std::string>{});
    // The flag is no longer among the arguments, so the answer must come from the earlier
    // decision.
    EXPECT_TRUE(ApplicationSettings::IsDedicatedServer());

    loom::Application::SetCommandLineArgs(std::vector<std::string>{"-session", "room-1", "-x", "a", "-x", "7",
                                                                   "-PlayerLimit", "four", "-dataPath"});
    EXPECT_TRUE(ApplicationUtility::HasCommandLineArgument("-dataPath"));
    // Argument names are compared with their case.
    EXPECT_FALSE(ApplicationUtility::HasCommandLineArgument("-datapath"));

    // Starts with a leftover value so that the failing lookup below can show that it clears the
    // output.
    std::string text = "stale";
    EXPECT_TRUE(ApplicationUtility::GetCommandLineArgument("-session", text));
    EXPECT_EQ(text, "room-1");
    EXPECT_TRUE(ApplicationUtility::GetCommandLineArgument("-x", text));
    // -x is given twice, and the text form takes the first value.
    EXPECT_EQ(text, "a");
    // The last argument has no value: ignored.
    EXPECT_FALSE(ApplicationUtility::GetCommandLineArgument("-dataPath", text));
    EXPECT_EQ(text, "");
    // A -dataPath without a value counts as not given, so a default path is used.
    EXPECT_NE(ApplicationUtility::DataPath(), "");

    int32_t number = -5;
    EXPECT_TRUE(ApplicationUtility::GetCommandLineArgument("-x", number));
    // The number form passes over the first -x, whose value is not a number, and finds 7 behind
    // the second.
    EXPECT_EQ(number, 7);
    EXPECT_FALSE(ApplicationUtility::GetCommandLineArgument("-PlayerLimit", number));
    // A value that does not parse gives false and sets the output to 0, so the caller's earlier
    // number does not survive.
    EXPECT_EQ(number, 0);
    EXPECT_FALSE(ApplicationUtility::GetCommandLineArgument("-missing", number));
}

TEST_F(CommandLine, DataPathFromTheCommandLine) {
    loom::Application::SetCommandLineArgs(std::vector<std::string>{"-dataPath", "/srv/quillmoor"});
    EXPECT_EQ(ApplicationUtility::DataPath(), "/srv/quillmoor");
    EXPECT_EQ(ApplicationUtility::GetFilePath("SK.key"), "/srv/quillmoor/SK.key");
    loom::Application::SetCommandLineArgs(std::vector<std::string>{});
    // Without the argument the path is worked out again and not remembered: it is the parent of
    // the application's data folder.
    EXPECT_EQ(ApplicationUtility::DataPath(), loom::Application::dataPath() + "/..");
}

// Blanks around the number and a trailing carriage return are accepted, hex and fractions are not.
// 2147483647 is the largest int32, and one more must fail instead of wrapping round.
TEST(NumberParsing, Int32AndSingle) {
    struct IntCase {
        const char* text;
        bool ok;
        int32_t value;
    };
    for (const IntCase& c : {IntCase{"7", true, 7},
                             {" -12 ", true, -12},
                             {"+3", true, 3},
                             {"7\r", true, 7},
                             {"2147483647", true, 2147483647},
                             {"2147483648", false, 0},
                             {"1.5", false, 0},
                             {"", false, 0},
                             {"++1", false, 0},
                             {"0x10", false, 0},
                             {"four", false, 0}}) {
        int32_t v = 0;
        EXPECT_EQ(TryParseInt32(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    struct FloatCase {
        const char* text;
        bool ok;
        float value;
    };
    // A number too large for a float, such as 1e40, parses to infinity, whereas the word inf is
    // refused. The comma in 1,5 is not taken as a decimal point.
    for (const FloatCase& c : {FloatCase{"1.5", true, 1.5f},
                               {"-0.25", true, -0.25f},
                               {"1e3", true, 1000.0f},
                               {".5", true, 0.5f},
                               {"1e40", true, INFINITY},
                               {"abc", false, 0},
                               {"1,5", false, 0},
                               {"inf", false, 0},
                               {"0x1p3", false, 0}}) {
        float v = 0;
        EXPECT_EQ(TryParseSingle(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(ApplicationUtility, TimeIdSplitsTheDay) {
    // 46800 + 3540 + 59 = 50399 seconds since midnight.
    const int32_t at135959 = 13 * 3600 + 59 * 60 + 59;
    EXPECT_EQ(ApplicationUtility::GetTimeID(at135959, 0, 0, 0), at135959);
    EXPECT_EQ(ApplicationUtility::GetTimeID(at135959, 1, 0, 0), 13);
    // The day is cut into slots of the given length: 50399 / 1800 is 27.99, so 30-minute slots
    // give 27, counted from 0.
    EXPECT_EQ(ApplicationUtility::GetTimeID(at135959, 0, 30, 0), 27);
    // This form reads the current time, so the test can check no more than the range of a day in
    // seconds.
    int32_t now = ApplicationUtility::GetTimeID(0, 0, 0);
    EXPECT_GE(now, 0);
    EXPECT_LT(now, 86400);
}

TEST(Constants, KeyGroupsAndPackageLists) {
    EXPECT_EQ(Const::PlayerPrefsKey::MissionPlayCountPlayerPrefs("2-1"), "Mission_Play_Count_2-1");
    EXPECT_EQ(LocaleConst::Description(LocaleConst::Attribute::HP), "HP_Description");
    EXPECT_EQ(Const::ProductID::SableGammaShopItem8Extra50,
              "com.brannock.quillmoor.iap.sable.gamma.item8.extra50");
    EXPECT_EQ(Const::MessageSystem::CommonParameters::MissonCompleted, "MissionCompleted");
    EXPECT_EQ(Const::GetRegions().size(), 8u);
    // Region names are read by position, so inserting or reordering a region changes what an index
    // means.
    EXPECT_EQ(Const::GetRegionNames()[6], "USA (EAST)");

    EXPECT_TRUE(PackageConst::IsLocalPackage("Init"));
    // Package names are matched with their case.
    EXPECT_FALSE(PackageConst::IsLocalPackage("init"));
    EXPECT_TRUE(PackageConst::IsCommonPackage("UseItemPopup"));
    EXPECT_TRUE(PackageConst::IsSubPackage("Shop"));
    EXPECT_FALSE(PackageConst::IsSubPackage("Common"));
}

}  // namespace
