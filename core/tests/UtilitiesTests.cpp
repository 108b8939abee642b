/*
 * Checks the small helpers for time, directions, isometric space, cursors, bit flags, routines,
 * lists, CSV and JSON. Pure functions are compared with values worked out by hand. Helpers that
 * live as components run inside an engine with a manual clock, where frames pass only when a test
 * asks for them. Many helpers answer bad input with a fallback and a log entry, so the tests read
 * the captured log as well as the result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/util/CSVReader.h"
#include "core/util/CommonUtilities.h"
#include "core/util/CoroutineHelper.h"
#include "core/util/DirectionHelper.h"
#include "core/util/IListExtensions.h"
#include "core/util/JsonUtilities.h"
#include "core/util/MouseCursor.h"
#include "core/util/NumberExtensions.h"
#include "core/util/TimeHelper.h"
#include "platform/engine/Cursor.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

using namespace Quillmoor;

namespace {

// The engine is declared before the log capture, so the capture begins once the engine is up and
// ends before it goes down. The routine test counts on that when it expects no records.
struct EngineTest : ::testing::Test {
    // The options own their clock through a unique pointer, so a lambda fills them in and hands
    // them over while the member is being built.
    EngineTest()
        : engine([] {
              loom::EngineOptions o;
              o.clock = std::make_unique<loom::ManualClock>();
              return o;
          }()) {}
    loom::Engine engine;
    loom::ScopedLogCapture capture;
};

TEST(TimeHelper, RemainingTimeAndItsText) {
    const int64_t now = 1'700'000'000'000;  // ms
    // The present is given in milliseconds, but the target may be in either unit: here it is in
    // seconds, further down in milliseconds. One day and five seconds leave Days 1 and Seconds 5.
    TimeResult dayAhead = TimeHelper::CalculateTimeDifference(now, now / 1000 + 86400 + 5);
    EXPECT_EQ(dayAhead.Days, 1);
    EXPECT_EQ(dayAhead.Hours, 0);
    EXPECT_EQ(dayAhead.Minutes, 0);
    EXPECT_EQ(dayAhead.Seconds, 5);
    // The text names only the largest unit that is not zero, so the five seconds do not appear.
    EXPECT_EQ(dayAhead.ToString(), "Expired in 1 days");

    // A target equal to the present already counts as expired.
    TimeResult atNow = TimeHelper::CalculateTimeDifference(now, now);
    EXPECT_TRUE(atNow.IsExpired);
    EXPECT_EQ(atNow.ToString(), "Expired!");
    // Below a full minute there is a text of its own; 61 seconds, further down, is the first step
    // to "1 minutes".
    EXPECT_EQ(TimeHelper::CalculateTimeDifference(now, now + 59'000).ToString(), "Expire in a minute");
    EXPECT_EQ(TimeHelper::CalculateTimeDifference(now, now + 3 * 3600'000 + 1).ToString(),
              "Expired in 3 hours");
    EXPECT_EQ(TimeHelper::CalculateTimeDifference(now, now + 61'000).ToString(), "Expired in 1 minutes");
    // All parts are zero, and the text says expired even though the flag is false.
    EXPECT_EQ((TimeResult{0, 0, 0, 0, false}).ToString(), "Expired!");

    EXPECT_EQ(TimeHelper::ModifiedFromSecondToMinutes(125), "02:05");
    // Minutes are not carried over into hours: 6000 / 60 = 100.
    EXPECT_EQ(TimeHelper::ModifiedFromSecondToMinutes(6000), "100:00");
    EXPECT_EQ(TimeHelper::FormatElapsedSecondsAndMilliseconds(12.5), "12:500");
    // Seconds are not carried over into minutes either, so 83.2 stays 83 seconds and 200
    // milliseconds. A negative time, below, is shown as zero.
    EXPECT_EQ(TimeHelper::FormatElapsedSecondsAndMilliseconds(83.2), "83:200");
    EXPECT_EQ(TimeHelper::FormatElapsedSecondsAndMilliseconds(-1.0), "00:000");
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds; the text gives minutes and seconds within
    // the hour and leaves the hour out.
    EXPECT_EQ(TimeHelper::GetTimePassedSinceTimeStamp(1000, 1000 + 3725), "02:05");

    const DateTime t = DateTime::FromUnixMilliseconds(now);
    EXPECT_EQ(TimeHelper::ConvertTimeZoneTimestamp("Etc/GMT", t), t);
    EXPECT_EQ(TimeHelper::ConvertTimeZoneTimestamp("Asia/Hong_Kong", now), t.AddHours(8));
    // The 999 milliseconds are cut off, not rounded up to the next second.
    EXPECT_EQ(TimeHelper::ConvertToTimestampSeconds(t.AddMilliseconds(999)), now / 1000);
    EXPECT_EQ(TimeHelper::ConvertToTimestampMiliseconds(t), now);
    // A local reading counts as if it were UTC.
    auto local = DateTime::FromParts(2024, 1, 2, 3, 4, 5, 0, loom::DateTimeKind::Local, 120);
    // Building a date from parts may give nothing, so this is checked before the value is read.
    // Its offset of 120 minutes must not change the timestamp below.
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(TimeHelper::ConvertToTimestampSeconds(*local),
              DateTime::FromParts(2024, 1, 2, 3, 4, 5, 0, loom::DateTimeKind::Utc)->ToUnixSeconds());
    // Seconds and milliseconds name the same instant.
    EXPECT_EQ(TimeHelper::UnixTimeStampToDateTime(1'700'000'000.0),
              TimeHelper::UnixTimeStampToDateTime(1'700'000'000'000.0));
}

// With four facings, 0 is up-left, 1 down-left, 2 down-right and 3 up-right.
TEST(DirectionHelper, FacingsAndSlices) {
    struct Case {
        loom::Vector2 dir;
        int32_t index;
    };
    // Straight directions lie between two facings and need a fixed choice: up and down go to the
    // right-hand facing, left and right to the lower one. A zero direction gives 3, the same as
    // up.
    for (const Case& c : {Case{{0, 1}, 3},
                          {{0, 0}, 3},
                          {{-1, 0}, 1},
                          {{0, -1}, 2},
                          {{1, 0}, 2},
                          {{1, 1}, 3},
                          {{-1, 1}, 0},
                          {{-1, -1}, 1},
                          {{1, -1}, 2}}) {
        EXPECT_EQ(DirectionHelper::DirectionToIndex(c.dir), c.index) << c.dir.x << "," << c.dir.y;
    }
    // Slices are counted counter-clockwise from up. With eight of them, up-right lies at 315
    // degrees, and 315 / 45 = 7.
    EXPECT_EQ(DirectionHelper::DirectionToIndex({1, 1}, 8, true), 7);
    EXPECT_EQ(DirectionHelper::DirectionToIndex({-0.2f, 1}, 2, false), 0);
    // This direction is about 11 degrees clockwise of up, so of two half turns it falls in the
    // right one, 1.
    EXPECT_EQ(DirectionHelper::DirectionToIndex({0.2f, 1}, 2, false), 1);
    // With the last argument true the slices are centred on up, so slice 0 reaches 90 degrees to
    // each side and takes in the same direction.
    EXPECT_EQ(DirectionHelper::DirectionToIndex({0.2f, 1}, 2, true), 0);
    // About 96 degrees from up, just past the 90 where the centred slice 0 ends.
    EXPECT_EQ(DirectionHelper::DirectionToIndex({-1, -0.1f}, 2, true), 1);
    // Only the signs count: both parts are negative, so the result is the down-left diagonal of
    // length one, however flat the input was.
    EXPECT_EQ(DirectionHelper::GetFixedDirection_Normalized({-3, -0.5f}),
              loom::Vector2(-0.70710677f, -0.70710677f));
    EXPECT_TRUE(DirectionHelper::IsFrontFacing(2));
    EXPECT_FALSE(DirectionHelper::IsFrontFacing(3));
    EXPECT_TRUE(DirectionHelper::IsLeftFacing(loom::Vector2(-1, 1)));

    loom::ScopedLogCapture capture;
    // 7 is none of the four facings, so the answer is the fallback and comes with an error in the
    // log.
    EXPECT_TRUE(DirectionHelper::IsLeftFacing(7));
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "Received index: 7. Returning True as fallback..."));
}

TEST(IsometricSpace, AnglesVelocitiesAndCircles) {
    // The first 45 degrees are stretched over 60, so 30 × 60 / 45 = 40.
    EXPECT_FLOAT_EQ(IsometricSpaceUtilities::ToIsometricSpace(30.0f), 40.0f);
    EXPECT_EQ(IsometricSpaceUtilities::ToIsometricSpace(45.0f), 45.0f);
    EXPECT_EQ(IsometricSpaceUtilities::ToIsometricSpace(135.0f), 135.0f);
    // Between 45 and 135 the 90 degrees are squeezed into the 60 from 60 to 120: 60 + (100 - 45) ×
    // 60 / 90 = 96.67.
    EXPECT_FLOAT_EQ(IsometricSpaceUtilities::ToIsometricSpace(100.0f), 96.666664f);
    EXPECT_EQ(IsometricSpaceUtilities::ToIsometricSpace(400.0f), 400.0f);

    // Straight right keeps its angle; x and z are scaled by the whole length.
    loom::Vector3 v = IsometricSpaceUtilities::ToIsometricSpace(loom::Vector3(2, 0, 3));
    EXPECT_NEAR(v.x, std::sqrt(13.0f), 1e-5f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);
    EXPECT_NEAR(v.z, std::sqrt(13.0f) * 3.0f, 1e-4f);
    // 30 degrees becomes 40, and the vertical half.
    loom::Vector3 d = IsometricSpaceUtilities::ToIsometricSpace(
        loom::Vector3(std::cos(30 * loom::Mathf::Deg2Rad), std::sin(30 * loom::Mathf::Deg2Rad), 0));
    EXPECT_NEAR(d.x, std::cos(40 * loom::Mathf::Deg2Rad), 1e-5f);
    EXPECT_NEAR(d.y, std::sin(40 * loom::Mathf::Deg2Rad) * 0.5f, 1e-5f);
    // A zero vector has no direction, and it must come back as zero.
    EXPECT_EQ(IsometricSpaceUtilities::ToIsometricSpace(loom::Vector3::zero()), loom::Vector3::zero());

    // A quarter turn at radius 2 points straight up, and the vertical axis is halved: 2 × 1 × 0.5
    // = 1. The centre's z of 5 passes through.
    loom::Vector3 p = IsometricCircularMotion::CalculateIsometricCirclePosition({0, 0, 5}, 2, 0.25f);
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
    EXPECT_EQ(p.z, 5.0f);
    loom::Vector3 clamped = IsometricCircularMotion::CalculateIsometricCirclePosition({0, 0, 0}, 2, 1.5f);
    // 1.5 is held at 1, a full turn, which ends at x 2. Wrapping round instead would mean half a
    // turn and x -2.
    EXPECT_NEAR(clamped.x, 2.0f, 1e-5f);
    EXPECT_NEAR(IsometricCircularMotion::CalculateIsometricCircleDirection(0.25f).y, 1.0f, 1e-5f);
}

TEST_F(EngineTest, ParametricComponentsPlaceTheirObject) {
    auto* object = loom::GameObject::Create("Orbit");
    // Odd starting values show what gets replaced: x and y are set from the circle around the
    // local origin, while z keeps its 4.
    object->transform()->SetLocalPosition({9, 9, 4});
    auto* motion = object->AddComponent<IsometricCircularMotion>();
    motion->_radius = 2;
    motion->SetParameter(0.5f);
    EXPECT_NEAR(object->transform()->localPosition().x, -2.0f, 1e-5f);
    EXPECT_NEAR(object->transform()->localPosition().y, 0.0f, 1e-5f);
    EXPECT_EQ(object->transform()->localPosition().z, 4.0f);

    auto* spin = object->AddComponent<YRotationHelper>();
    spin->_reverseDirection = true;
    spin->SetParameter(0.25f);
    // A quarter turn is 90 degrees. Reversed it is -90, which the transform reports as 270.
    EXPECT_NEAR(object->transform()->localEulerAngles().y, 270.0f, 1e-3f);
}

TEST_F(EngineTest, MouseCursorSwitchesBetweenItsTextures) {
    MouseCursor::ToHand();  // no cursor component yet: logged, nothing changes
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "MouseCursor.ToHand: instance is null!"));
    EXPECT_EQ(loom::Cursor::textureKey(), "");

    auto* cursor = loom::GameObject::Create("Cursor")->AddComponent<MouseCursor>();
    cursor->isCrosshair = true;
    cursor->crosshair = "UI/Crosshair";
    cursor->hand = "UI/Hand";
    // The cursor component applies its crosshair in the frame, so the fields have to be filled in
    // before it runs.
    engine.RunFrame();
    EXPECT_EQ(loom::Cursor::textureKey(), "UI/Crosshair");
    EXPECT_EQ(loom::Cursor::hotspot(), loom::Vector2(25, 25));
    EXPECT_EQ(loom::Cursor::mode(), loom::CursorMode::ForceSoftware);
    MouseCursor::ToHand();
    EXPECT_EQ(loom::Cursor::textureKey(), "UI/Hand");
    // The hand points with its corner, so the crosshair's hotspot of (25, 25) must not stay
    // behind.
    EXPECT_EQ(loom::Cursor::hotspot(), loom::Vector2(0, 0));
    MouseCursor::ToNormal();
    // Back to no texture and automatic mode, even though the crosshair is still set on the
    // component.
    EXPECT_EQ(loom::Cursor::textureKey(), "");
    EXPECT_EQ(loom::Cursor::mode(), loom::CursorMode::Auto);
}

TEST(NumberExtensions, BitsOfEightAndThirtyTwoBitFlags) {
    uint8_t flags = 0;
    // Setting a bit changes the variable and also returns the new value: bit 3 gives 8. The NoRef
    // form used below works on a copy.
    EXPECT_EQ(NumberExtensions::SetBit(flags, 3, true), 8);
    EXPECT_EQ(flags, 8);
    EXPECT_TRUE(NumberExtensions::IsBitSet(flags, 35));  // 35 is taken as 3
    // Shift counts wrap at 32, not at 8, so 9 stays 9. That bit lies above the byte, so clearing
    // it changes nothing and reading it gives false.
    EXPECT_EQ(NumberExtensions::SetBitNoRef(uint8_t{255}, 9, false), 255);
    EXPECT_FALSE(NumberExtensions::IsBitSet(uint8_t{255}, 9));
    int32_t wide = 0;
    NumberExtensions::SetBit(wide, 31, true);
    // Bit 31 is the sign bit, so setting it alone gives the smallest 32-bit value.
    EXPECT_EQ(wide, std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(NumberExtensions::IsBitSet(wide, -1));  // -1 is taken as 31
    EXPECT_EQ(NumberExtensions::SetBitNoRef(wide, 31, false), 0);
}

// Never ends by itself: it counts once per step and waits for the next frame, so only stopping it
// from outside freezes the number.
loom::Routine Count(int* n) {
    while (true) {
        ++*n;
        co_await loom::NextFrame();
    }
}

TEST_F(EngineTest, CoroutineHelperRunsRoutinesForOthers) {
    // The null counter is not reached, because without a helper the call throws before the routine
    // takes its first step.
    EXPECT_THROW(CoroutineHelper::HelpStartCoroutine(Count(nullptr)), std::logic_error);
    CoroutineHelper::HelpStopCoroutine(loom::RoutineHandle{});  // nothing, even without a helper
    EXPECT_TRUE(capture->Records().empty());
    // This handle does refer to a routine, so unlike the empty one above it needs the helper, and
    // the missing helper is logged.
    CoroutineHelper::HelpStopCoroutine(loom::RoutineHandle(std::make_shared<loom::RoutineControl>()));
    EXPECT_TRUE(
        capture->Contains(loom::LogLevel::Exception, "CoroutineHelper.HelpStopCoroutine: instance is null!"));

    loom::GameObject::Create("Helper")->AddComponent<CoroutineHelper>();
    int n = 0;
    loom::RoutineHandle h = CoroutineHelper::HelpStartCoroutine(Count(&n));
    engine.RunFrames(3);
    const int seen = n;
    // Compared with at least, not exactly, because starting may already take a step before the
    // first frame.
    EXPECT_GE(seen, 3);
    CoroutineHelper::HelpStopCoroutine(h);
    engine.RunFrames(2);
    // Two more frames must leave the count where it stood when the routine was stopped.
    EXPECT_EQ(n, seen);
}

TEST_F(EngineTest, CommonUtilitiesPathsAndChecks) {
    auto* root = loom::GameObject::Create("Root");
    auto* mid = loom::GameObject::Create("Mid", root);
    auto* leaf = loom::GameObject::Create("Leaf", mid);
    EXPECT_EQ(CommonUtilities::GetParentGameObjectNameRecursively(leaf), "Root.Mid.Leaf");
    EXPECT_EQ(CommonUtilities::GetParentGameObjectNameRecursively(root), "Root");

    // Of the seven calls here only the one whose condition holds stays silent, so six records are
    // expected, in call order.
    CommonUtilities::AssertIsTrue(nullptr, false, "x");
    CommonUtilities::AssertIsTrue(leaf, false);
    CommonUtilities::AssertIsTrue(leaf, true, "never");
    CommonUtilities::AssertIsFalse(mid, true);
    CommonUtilities::WarnIfTrue(root, true);
    CommonUtilities::Warn("Loader", "missing table");
    CommonUtilities::WarnIfNull(leaf, nullptr, "_renderer");
    auto records = capture->Records();
    ASSERT_EQ(records.size(), 6u);
    // Without an object there is no path in front of the message.
    EXPECT_EQ(records[0].message, "Assertion is False! x");
    // Without a text of its own the message still ends in the space that would come before it.
    EXPECT_EQ(records[1].message, "Root.Mid.Leaf: Assertion is False! ");
    EXPECT_EQ(records[1].context, "Leaf");
    EXPECT_EQ(records[2].message, "Root.Mid: Assertion is True!");
    EXPECT_EQ(records[3].message, "Root: The condition is true!");
    EXPECT_EQ(records[4].message, "Loader: missing table");
    EXPECT_EQ(records[5].message, "Root.Mid.Leaf: _renderer is null!");

    EXPECT_EQ(CommonUtilities::ClampString("abcde", 3), "abc");
    EXPECT_EQ(CommonUtilities::ClampString("abcde", 5), "abcde");
    EXPECT_EQ(CommonUtilities::ClampString("", 2), "");
    // Length is counted in UTF-16 units, not bytes: é takes two bytes here but one unit, so h and
    // é fill the limit of 2.
    EXPECT_EQ(CommonUtilities::ClampString("h\xC3\xA9llo", 2), "h\xC3\xA9");  // é is one unit
    // The emoji takes two units. A limit of 2 would cut it in half after the a, so it is dropped
    // whole; a limit of 3, below, has room for it. The b is a literal of its own because it would
    // otherwise be read as part of the hex escape.
    EXPECT_EQ(CommonUtilities::ClampString("a\xF0\x9F\x98\x80"
                                           "b",
                                           2),
              "a");  // never half a pair
    EXPECT_EQ(CommonUtilities::ClampString("a\xF0\x9F\x98\x80"
                                           "b",
                                           3),
              "a\xF0\x9F\x98\x80");
}

TEST(IListExtensions, ListHelpers) {
    using namespace IListExtensions;
    std::vector<int> list{1, 2, 3};
    // The last element moves into the gap, so {1, 2, 3} becomes {3, 2}: no shifting, but the order
    // is not kept.
    EXPECT_TRUE(RemoveBySwap(list, 1));
    EXPECT_EQ(list, (std::vector<int>{3, 2}));
    EXPECT_FALSE(RemoveBySwap(list, 9));
    EXPECT_TRUE(RemoveBySwapIf(list, [](const int& v) { return v == 2; }));
    EXPECT_EQ(list, std::vector<int>{3});

    std::vector<int> empty;
    // An empty or null list gives the default value, 0 for int, instead of failing.
    EXPECT_EQ(PopLast(&empty), 0);
    EXPECT_TRUE(empty.empty());
    // The cast gives the template its element type, which a bare null pointer could not.
    EXPECT_EQ(PopLast(static_cast<std::vector<int>*>(nullptr)), 0);
    EXPECT_EQ(SafeCount(static_cast<std::vector<int>*>(nullptr)), 0);
    EXPECT_EQ(LastOrDefault(&list), 3);

    std::vector<int> values{4, 5, 4};
    // 5 is present and not added again. The two 4s that were there from the start stay, as only
    // the new value is looked for.
    AddUnique(values, 5);
    AddUnique(values, 6);
    EXPECT_EQ(values, (std::vector<int>{4, 5, 4, 6}));
    EXPECT_EQ(IndexOf(values, 4), 0);
    EXPECT_EQ(IndexOf(values, 9), -1);
    // Only the first 4 is replaced; the one at index 2 stays.
    EXPECT_TRUE(Replace(values, 4, 7));
    EXPECT_EQ(values, (std::vector<int>{7, 5, 4, 6}));
    EXPECT_EQ(Find(values, [](int v) { return v < 5; }), 4);
    Swap(values, 0, 3);
    EXPECT_EQ(values.front(), 6);
    // Sets the elements to their default and keeps the length, unlike clear() on a vector.
    Clear(values);
    EXPECT_EQ(values, (std::vector<int>{0, 0, 0, 0}));
}

TEST(CSVReader, RowsColumnsAndValues) {
    using Services::CSVReader;
    // The first line only names the columns, so a text with nothing else has no rows.
    EXPECT_TRUE(CSVReader::Read("x,y,z").empty());

    // Four data lines give three rows, because a line whose first field is empty is skipped. The
    // comma inside quotation marks does not split its field.
    auto rows = CSVReader::Read("x,y,z\na,\"b,c\",7\n,skipped,1\n\"q\",2.5\nlast,\"say \"\"hi\"\"\",x\r");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::get<std::string>(rows[0].at("x")), "a");
    EXPECT_EQ(std::get<std::string>(rows[0].at("y")), "b,c");
    // Each value gets its type from its text: 7 becomes an integer, 2.5 a float, and the rest
    // stays a string. Asking for another type would throw.
    EXPECT_EQ(std::get<int32_t>(rows[0].at("z")), 7);
    // Fewer fields than columns: the rest is left out.
    EXPECT_EQ(rows[1].size(), 2u);
    EXPECT_EQ(std::get<std::string>(rows[1].at("x")), "q");
    EXPECT_EQ(std::get<float>(rows[1].at("y")), 2.5f);
    EXPECT_FALSE(rows[1].contains("z"));
    // The carriage return stays with the last field of its line.
    EXPECT_EQ(std::get<std::string>(rows[2].at("z")), "x\r");
    // Every leading and trailing quotation mark goes, doubled ones included.
    EXPECT_EQ(std::get<std::string>(rows[2].at("y")), "say \"\"hi");
}

TEST(JsonWrapper, RepairsEmbeddedObjectsAndReadsDocuments) {
    // An object wrapped in quotation marks is not valid JSON here, as its inner quotation marks
    // are not escaped. The repair takes away the outer pair.
    EXPECT_EQ(JsonWrapper::TryValidateJsonString(R"({"a":"{"b":1}"})"), R"({"a":{"b":1}})");
    // A single quotation mark has nothing to pair with and comes back as it was.
    EXPECT_EQ(JsonWrapper::TryValidateJsonString("\""), "\"");
    auto parsed = JsonWrapper::DeserializeObject<std::map<std::string, int>>(R"({"a":1,"b":2})");
    EXPECT_EQ(parsed.at("b"), 2);
    using Table = std::map<std::string, int>;
    // The alias is needed because the comma between the map's template arguments would split the
    // macro's arguments.
    EXPECT_THROW(JsonUtilities::Deserialize<Table>("{broken"), nlohmann::json::exception);
    // A missing file throws and does not read as empty text.
    EXPECT_THROW(JsonUtilities::ReadFileToString("/nonexistent/file.json"), std::runtime_error);
}

}  // namespace
