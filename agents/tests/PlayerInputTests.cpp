// The player's input record: its wire layout, the frame sampling folded into
// one record per poll, the tick's record and its edges, and input blocking.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "agents/player/InputData.h"
#include "agents/player/PlayerAgentInput.h"
#include "platform/net/NetworkInput.h"

namespace Quillmoor::Agents::testing {
namespace {

using B = EInputButton;
using Quillmoor::EBlockLocalInputSource;

// The cast comes before the shift, so the byte moved by 24 can't run into an int's sign bit. Bytes
// 1, 2, 0, 0 give 1 + 2 * 256 = 513. There is no range check: offset + 3 must lie inside the
// vector.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    // Little-endian on the wire, whatever the host.
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}
float FloatAt(const std::vector<uint8_t>& bytes, size_t offset) {
    const uint32_t w = WordAt(bytes, offset);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// Makes one poll into an empty container. EXPECT is used because gtest's fatal ASSERT macros need
// a function returning void; the test carries on with whatever out holds if no record was set.
InputData Polled(PlayerAgentInput& input) {
    loom::net::NetworkInput container;
    input.OnInput(container);
    InputData out;
    EXPECT_TRUE(container.TryGet(out));
    return out;
}

TEST(InputDataLayout, FieldsSitAtTheirWireOffsets) {
    InputData d;
    d.Set(B::Shoot, true);
    d.Set(B::Skill4, true);
    d.Move = {0.5f, -1.0f};
    d.AimDirection_Unnormalized = {30.0f, 40.0f};
    d.TelegraphPosition = {2.0f, 3.0f};
    d.AimWorldPosition = {7.0f, 8.0f, 9.0f};

    loom::net::NetworkInput container;
    container.Set(d);
    const auto& b = container.bytes();
    ASSERT_EQ(b.size(), 180u);
    // Shoot is bit 0 and Skill4 bit 9, so the word is 1 + 512 = 513. The nine floats that follow
    // fill bytes 4 to 39, with distinct values so that swapped fields would show.
    EXPECT_EQ(WordAt(b, 0), (1u << 0) | (1u << 9));
    const std::pair<size_t, float> floats[] = {{4, 0.5f},  {8, -1.0f}, {12, 30.0f}, {16, 40.0f}, {20, 2.0f},
                                               {24, 3.0f}, {28, 7.0f}, {32, 8.0f},  {36, 9.0f}};
    for (auto [offset, value] : floats) EXPECT_EQ(FloatAt(b, offset), value) << "offset " << offset;
    // The text, then the two words, are never written.
    for (size_t o = 40; o < 180; o += 4) EXPECT_EQ(WordAt(b, o), 0u) << "offset " << o;
}

TEST(InputDataLayout, EdgeTestsCompareTwoRecords) {
    InputData held, released;
    held.Set(B::Dash, true);
    EXPECT_TRUE(InputDataExtensions::IsActive(B::Dash, held));
    // The current record comes first and the previous one second; the same record on both sides
    // gives no edge.
    EXPECT_TRUE(InputDataExtensions::WasActivated(B::Dash, held, released));
    EXPECT_FALSE(InputDataExtensions::WasActivated(B::Dash, held, held));
    EXPECT_TRUE(InputDataExtensions::WasDeactivated(B::Dash, released, held));
    EXPECT_FALSE(InputDataExtensions::WasDeactivated(B::Dash, released, released));
    EXPECT_TRUE(held.Dash());
    EXPECT_FALSE(held.Shoot());
}

struct Sampling : ::testing::Test {
    void SetUp() override {
        // The predicate reads the array when it is asked, so a test can disable a behaviour after
        // this call. The enum value is the index, which must stay below 9.
        input.Spawned(true, false, [this](EHumanoidBehaviorType t) { return !disabled[int(t)]; });
    }
    PlayerAgentInput input;
    bool disabled[9] = {};
    PlayerInputState controls;
};

TEST_F(Sampling, APressWithinOneFrameIsSentHeldAndMoveIsTimeWeighted) {
    controls.MoveDirection = {1.0f, 0.0f};
    controls.IsShootPressed = true;
    // Move is weighted by frame time: (0.01 * 1, 0.03 * 1) / 0.04 = (0.25, 0.75). Shoot is down in
    // this first sample alone, and one sample is enough for the whole window. The same weighting
    // would make the aim's y 1.5, not the 2.0 expected below.
    input.SampleFrame(controls, {0.01f, {1.0f, 0.0f}, {}});
    controls.MoveDirection = {0.0f, 1.0f};
    controls.IsShootPressed = false;
    input.SampleFrame(controls, {0.03f, {0.0f, 2.0f}, {}});

    const InputData sent = Polled(input);
    EXPECT_TRUE(sent.Shoot());
    EXPECT_NEAR(sent.Move.x, 0.25f, 1e-6f);
    EXPECT_NEAR(sent.Move.y, 0.75f, 1e-6f);
    // The aim is the latest sample, not a mean.
    EXPECT_EQ(sent.AimDirection_Unnormalized.y, 2.0f);
    EXPECT_EQ(sent.Buttons & ~kInputButtonMask, 0u);

    // A second poll before the next frame sends the same record.
    const InputData again = Polled(input);
    EXPECT_EQ(std::memcmp(&sent, &again, sizeof(InputData)), 0);

    // The next frame starts a fresh window.
    input.SampleFrame(controls, {0.02f, {0.0f, 2.0f}, {}});
    // The window held one sample, so its mean is that sample; anything left of the earlier 0.04 s
    // would pull Move.y below 1.
    const InputData next = Polled(input);
    EXPECT_FALSE(next.Shoot());
    EXPECT_NEAR(next.Move.y, 1.0f, 1e-6f);
}

TEST_F(Sampling, NoElapsedTimeCarriesTheLatestSampleInsteadOfNaN) {
    controls.MoveDirection = {0.6f, -0.8f};
    controls.TelegraphPosition = {4.0f, 5.0f};
    // With no time in the window a weighted mean would be 0 / 0, which is NaN, so the values must
    // come from the sample itself.
    input.SampleFrame(controls, {0.0f, {1.0f, 1.0f}, loom::Vector3{2.0f, 3.0f, 0.0f}});
    const InputData sent = Polled(input);
    for (float f : {sent.Move.x, sent.Move.y, sent.TelegraphPosition.x, sent.AimWorldPosition.x})
        EXPECT_FALSE(std::isnan(f));
    EXPECT_EQ(sent.Move, (loom::Vector2{0.6f, -0.8f}));
    EXPECT_EQ(sent.TelegraphPosition, (loom::Vector2{4.0f, 5.0f}));
    EXPECT_FLOAT_EQ(sent.AimWorldPosition.y, 3.0f);
}

TEST_F(Sampling, LocallyDisabledBehavioursGateTheirButtonsAndMove) {
    disabled[int(EHumanoidBehaviorType::Move)] = true;
    disabled[int(EHumanoidBehaviorType::Shoot)] = true;
    controls.MoveDirection = {1.0f, 0.0f};
    controls.IsShootPressed = controls.IsSkill2Pressed = controls.IsDashPressed = true;
    input.SampleFrame(controls, {0.016f, {}, {}});
    const InputData sent = Polled(input);
    EXPECT_EQ(sent.Buttons, 1u << int(B::Dash));  // skills are gated by Shoot too
    EXPECT_EQ(sent.Move, loom::Vector2{});
}

TEST_F(Sampling, BlockedInputSendsNoButtonsButKeepsTheLastAim) {
    controls.TelegraphPosition = {3.0f, 3.0f};
    // This sample and its poll give the record an aim to fall back on. Once the chat box blocks
    // input, the (9, 9) of the next sample is dropped and (5, 0) is sent again, while the buttons
    // and Move go to zero.
    input.SampleFrame(controls, {0.016f, {5.0f, 0.0f}, {}});
    (void)Polled(input);

    input.OnAllowPlayerInputEvent(EBlockLocalInputSource::ChatBox, false);
    EXPECT_FALSE(input.Local_CanInput());
    controls.IsShootPressed = true;
    controls.MoveDirection = {1.0f, 0.0f};
    input.SampleFrame(controls, {0.016f, {9.0f, 9.0f}, {}});
    const InputData sent = Polled(input);
    EXPECT_EQ(sent.Buttons, 0u);
    EXPECT_EQ(sent.Move, loom::Vector2{});
    EXPECT_EQ(sent.AimDirection_Unnormalized, (loom::Vector2{5.0f, 0.0f}));
    EXPECT_EQ(sent.TelegraphPosition, (loom::Vector2{3.0f, 3.0f}));
}

TEST(PlayerInputBlocking, TheMainGameStartsBlockedAndOneReleaseSuffices) {
    PlayerAgentInput input;
    // The second argument makes the input start with Default blocking. Sources behave as a set:
    // blocking Default again adds nothing, so one release clears it, and Pause still blocks until
    // it is released as well. A plain counter would have 3 blocks against 2 releases and stay
    // blocked.
    input.Spawned(true, true);
    EXPECT_FALSE(input.Local_CanInput());
    input.OnAllowPlayerInputEvent(EBlockLocalInputSource::Default, false);  // not stacked
    input.OnAllowPlayerInputEvent(EBlockLocalInputSource::Pause, false);
    input.OnAllowPlayerInputEvent(EBlockLocalInputSource::Default, true);
    EXPECT_FALSE(input.Local_CanInput());
    input.OnAllowPlayerInputEvent(EBlockLocalInputSource::Pause, true);
    EXPECT_TRUE(input.Local_CanInput());

    // Peers other than the input authority never block and never sample.
    PlayerAgentInput remote;
    remote.Spawned(false, true);
    EXPECT_TRUE(remote.Local_CanInput());
    PlayerInputState controls;
    controls.IsShootPressed = true;
    remote.SampleFrame(controls, {0.016f, {}, {}});
    EXPECT_EQ(remote.RenderInput().Buttons, 0u);
}

// The tick's record against the previous tick's, fresh or repeated.
TEST(PlayerInputTicks, RecordChangeCases) {
    auto rec = [](bool shoot, float mx) {
        InputData d;
        d.Set(B::Shoot, shoot);
        d.Move = {mx, 0.0f};
        return d;
    };
    struct Case {
        const char* name;
        bool previousShoot;
        bool fresh;  // a record arrived for this tick
        bool freshShoot;
        bool active, activated, deactivated;
        float move;
    };
    const Case cases[] = {
        {"press arrives", false, true, true, true, true, false, 0.5f},
        {"held repeats", true, true, true, true, false, false, 0.5f},
        {"release arrives", true, true, false, false, false, true, 0.5f},
        {"missing record keeps the hold, no edge", true, false, false, true, false, false, 0.25f},
        {"missing record keeps the release, no edge", false, false, true, false, false, false, 0.25f},
    };
    for (const Case& c : cases) {
        PlayerAgentInput input;
        input.Spawned(false, false);
        // The previous record has Move.x 0.25 and the fresh one 0.5, so the move column tells
        // which record the tick used.
        input.SetLastKnownInput(rec(c.previousShoot, 0.25f), true);
        const InputData fresh = rec(c.freshShoot, 0.5f);
        // Null says that no record came. The last known one then serves again, so nothing differs
        // from the previous tick and no edge appears. In the last row the unused fresh record has
        // Shoot down, which would show as active if it leaked in.
        input.BeforeTick(c.fresh ? &fresh : nullptr);
        input.SetInTick(true);
        EXPECT_EQ(input.IsActive(B::Shoot), c.active) << c.name;
        EXPECT_EQ(input.WasActivated(B::Shoot), c.activated) << c.name;
        EXPECT_EQ(input.WasDeactivated(B::Shoot), c.deactivated) << c.name;
        EXPECT_FLOAT_EQ(input.FixedInput().Move.x, c.move) << c.name;
        // Once the tick has begun, the last known record is already this tick's.
        EXPECT_EQ(input.LastKnownInput().Shoot(), c.active) << c.name;
    }
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
