// The boss cutscene popup with a video and with an animation, the controls
// help popup, the movement stick and the campaign HUD's time texts.

#include <gtest/gtest.h>

#include "core/hub/events/BossEvents.h"
#include "core/hub/events/CampaignHudEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Templates.h"
#include "platform/input/InputSystem.h"
#include "platform/input/OnScreenStick.h"
#include "ui/hud/Joystick.h"
#include "ui/tests/HudTestSupport.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using namespace Quillmoor::MessageHubEvents;

namespace {

// Minutes are not folded into hours, so 6000 seconds read "100:00", and a negative time gives
// "00:00" instead of a minus sign. 75 splits into 1 minute and 15 seconds, "01:15".
TEST(CampaignHudText, MinutesAndSecondsHaveTwoDigitsEach) {
    const std::pair<int64_t, const char*> cases[] = {{75, "01:15"},   {5, "00:05"},     {0, "00:00"},
                                                     {3599, "59:59"}, {6000, "100:00"}, {-3, "00:00"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(MinutesSecondsText(seconds), text) << seconds;
    // The event is given the raw 75 seconds and carries them both as text and as a number, so the
    // two fields must agree.
    Camp004_MissionFinishedEvent finished(true, 75, {{"squiroll", 3}}, 40);
    EXPECT_EQ(finished.TimePassed, "01:15");
    EXPECT_EQ(finished.TimePassedInSecond, 75);
}

// Keeps the callbacks it is handed instead of calling them, so a test decides when the video
// becomes ready and when it ends. A callback that is still empty shows that the popup has not
// reached that step.
struct StandInVideo : IBossCutsceneVideo {
    std::function<void()> prepared, ended;
    void Prepare(std::function<void()> onPrepared) override { prepared = std::move(onPrepared); }
    void Play(std::function<void()> onEnded) override { ended = std::move(onEnded); }
    std::string TextureUrl() const override { return "ui://BossCutscene/VideoTexture"; }
};

// Logs cutscene and input events in one list in the order they are published, so a test can check
// how the two kinds interleave as well as that each one came.
class HudPopupTest : public HudTest {
protected:
    HudPopupTest() {
        tokens.push_back(hub->Subscribe<PlayBossCutsceneEvent>([this](PlayBossCutsceneEvent& e) {
            record.push_back(e.Visible ? "cutscene on" : "cutscene off");
        }));
        tokens.push_back(hub->Subscribe<AllowPlayerInputEvent>([this](AllowPlayerInputEvent& e) {
            // Input can be blocked for other reasons too, such as the chat box. Only the
            // cutscene's own blocks go into the record.
            if (e.Source == EBlockLocalInputSource::Cutscene)
                record.push_back(e.CanInput ? "input on" : "input off");
        }));
    }
    // The source must be set before the popup is added, because the popup decides what to play
    // while it opens. The lambda holds its own copy of the struct, but the video inside is a plain
    // pointer, so the caller's StandInVideo has to outlive the popup.
    void OpenCutscene(BossCutsceneViewLogic::Cutscene cutscene) {
        BossCutsceneViewLogic::currentCutscene = [cutscene] { return cutscene; };
        ViewHelper::AddPopup(EViewLogicID::BossCutscene);  // as the boss battle opens it: no view information
    }
    std::vector<std::string> record;
};

TEST_F(HudPopupTest, AVideoCutsceneStartsOnceThePictureIsPreparedAndEndsWithTheVideo) {
    StandInVideo video;
    OpenCutscene({&video, EBossCutsceneAnimation::None});
    ASSERT_TRUE(IsOpen(EViewLogicID::BossCutscene));
    // Input is blocked as soon as the popup opens, while "cutscene on" waits for the prepared
    // callback.
    EXPECT_EQ(record, (std::vector<std::string>{"input off"}))
        << "nothing plays before the video is prepared";
    EXPECT_EQ(driver.Page("BossCutsceneView", "CutScene"), "VideoClip");
    ASSERT_TRUE(video.prepared);
    video.prepared();
    EXPECT_EQ(record, (std::vector<std::string>{"input off", "cutscene on"}));
    ASSERT_TRUE(video.ended);
    // The end callback closes the popup within the call, with no frame in between. "cutscene off"
    // comes before "input on", so the player regains control only after the cutscene is reported
    // over.
    video.ended();
    EXPECT_FALSE(IsOpen(EViewLogicID::BossCutscene));
    EXPECT_EQ(record, (std::vector<std::string>{"input off", "cutscene on", "cutscene off", "input on"}));
}

TEST_F(HudPopupTest, AnAnimatedCutsceneStartsWithItsTransitionAndRemovalMidwayReleasesInput) {
    // Without a video there is nothing to prepare, so "cutscene on" follows "input off" during the
    // opening itself.
    OpenCutscene({nullptr, EBossCutsceneAnimation::UFORuins});
    EXPECT_EQ(record, (std::vector<std::string>{"input off", "cutscene on"}));
    EXPECT_EQ(driver.Page("BossCutsceneView", "CutScene"), "UFORuins");
    // Five steps of 0.1 reach 0.5 with the popup still open, and twenty more reach 2.5 with it
    // closed, so the transition has to end between those two times.
    Frames(5, 0.1);
    EXPECT_TRUE(IsOpen(EViewLogicID::BossCutscene));
    Frames(20, 0.1);
    EXPECT_FALSE(IsOpen(EViewLogicID::BossCutscene)) << "the transition ended";
    EXPECT_EQ(record.back(), "input on");

    // The second half compares the whole list, so the entries of the first cutscene must go.
    record.clear();
    StandInVideo video;
    OpenCutscene({&video, EBossCutsceneAnimation::None});
    hub->Publish(RemoveAllViewsEvent{});
    // The popup is removed before the video was prepared, so "cutscene off" arrives without a
    // "cutscene on" before it. Listeners have to accept that.
    EXPECT_EQ(record, (std::vector<std::string>{"input off", "cutscene off", "input on"}));
    video.prepared();  // late: the popup is gone
    EXPECT_EQ(record.back(), "input on");
}

// The popup is already gone when AddPopup returns. It still publishes "cutscene off" and "input
// on", so the input block taken at opening is released here too.
TEST_F(HudPopupTest, ACutsceneWithNothingToPlayRemovesItselfAtOnce) {
    OpenCutscene({nullptr, EBossCutsceneAnimation::None});
    EXPECT_FALSE(IsOpen(EViewLogicID::BossCutscene));
    EXPECT_EQ(record, (std::vector<std::string>{"input off", "cutscene off", "input on"}));
}

TEST_F(HudPopupTest, TheControlsPopupStoresWatchedOnlyFromItsCloseButton) {
    // The key has to be absent at the start, or the HasKey check below would say nothing about
    // this run.
    loom::PlayerPrefs::DeleteKey("WatchedControls");
    ViewHelper::AddPopup(EViewLogicID::Control);
    ASSERT_TRUE(IsOpen(EViewLogicID::Control));
    // Closing by event takes the popup away without marking the controls as watched. Only the
    // button click further down writes the value 1.
    hub->Publish<RemoveControlViewEvent>();
    EXPECT_FALSE(IsOpen(EViewLogicID::Control));
    EXPECT_FALSE(loom::PlayerPrefs::HasKey("WatchedControls"));
    hub->Publish<RemoveControlViewEvent>();  // its subscription ended with it

    ViewHelper::AddPopup(EViewLogicID::Control);
    ASSERT_TRUE(driver.Click("ControlView/CloseButton"));
    EXPECT_FALSE(IsOpen(EViewLogicID::Control));
    EXPECT_EQ(loom::PlayerPrefs::GetInt("WatchedControls", 0), 1);
}

TEST_F(HudPopupTest, TheMovementStickScalesItsRangeAndHidesWhileNoFingerIsOnIt) {
    loom::input::InputSystem system;
    system.AddDevice("Gamepad");
    // Both expected ranges equal 50 times width / 960: 1080 gives a factor of 1.125 and 56.25,
    // 1920 gives 2 and 100. The height stays the same in both cases.
    for (auto [width, range] : {std::pair{1080, 56.25f}, std::pair{1920, 100.0f}}) {
        loom::Screen::SetResolution(width, 1080, loom::FullScreenMode::MaximizedWindow);
        loom::input::OnScreenStick control(system, "<Gamepad>/leftStick", {0, 0}, 50.0f);
        auto* stick = loom::GameObject::Create("Stick")->AddComponent<MoveJoystick>();
        stick->onScreenStick = &control;
        Frames(1);
        EXPECT_FLOAT_EQ(control.dynamicOriginRange, range) << width;
        // The stick holds a plain pointer to `control`, which is local to this loop body, so the
        // stick is destroyed and a frame run before `control` goes out of scope.
        loom::Object::Destroy(stick->gameObject());
        Frames(1);
    }
    std::vector<std::string> touches;
    tokens.push_back(hub->Subscribe<MoveJoystickOnPointerDownEvent>([&] { touches.push_back("down"); }));
    tokens.push_back(hub->Subscribe<MoveJoystickOnPointerMoveEvent>([&] { touches.push_back("move"); }));
    tokens.push_back(hub->Subscribe<MoveJoystickOnPointerUpEvent>([&] { touches.push_back("up"); }));
    auto* stick = loom::GameObject::Create("Stick")->AddComponent<MoveJoystick>();
    // Set before the first frame, this is the resting position that the base returns to when the
    // finger lifts.
    stick->bgPosition = {10, 10};
    Frames(1);
    EXPECT_FALSE(stick->imagesShown());
    stick->knobPosition = {50, 60};
    stick->OnPointerDown({50, 60});
    EXPECT_TRUE(stick->imagesShown());
    stick->OnPointerUp();
    EXPECT_EQ(stick->bgPosition.x, 10);

    // While input is blocked a press moves the base but shows no images and publishes no "down".
    hub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::ChatBox, false});
    stick->OnPointerDown({50, 60});
    EXPECT_EQ(stick->bgPosition.x, 50) << "the base still follows the finger";
    EXPECT_FALSE(stick->imagesShown());
    stick->OnPointerMove({55, 60});
    stick->OnPointerUp();
    // The first touch gives "down" and "up". The blocked one adds only "move" and "up", so a
    // listener can receive those two without a "down" before them.
    EXPECT_EQ(touches, (std::vector<std::string>{"down", "up", "move", "up"}));
}

TEST_F(HudPopupTest, TheShippedSticksCarryTheirRangeAndThreshold) {
    loom::input::InputSystem system;
    system.AddDevice("Gamepad");
    RegisterHudTemplates(&system);
    // The range depends on the screen width, so the resolution is set before the sticks are
    // created. At 1920 the expected range is 100.
    loom::Screen::SetResolution(1920, 1080, loom::FullScreenMode::MaximizedWindow);
    auto* shoot = loom::Instantiate("shootButton");
    auto* move = loom::Instantiate("movementJoystick");
    ASSERT_TRUE(shoot && move);
    Frames(1);
    EXPECT_FLOAT_EQ(ShootButton::AutoAimThreshold(), 40.0f);
    auto* joystick = move->GetComponent<MoveJoystick>();
    ASSERT_NE(joystick->onScreenStick, nullptr);
    EXPECT_FLOAT_EQ(joystick->onScreenStick->dynamicOriginRange, 100.0f);
    loom::Object::Destroy(move);
    loom::Object::Destroy(shoot);
    Frames(1);
    // The templates were registered with the address of the local input system, so they leave the
    // shared registry before that system is destroyed, after the objects made from them.
    loom::TemplateRegistry::Instance().Remove("movementJoystick");
    loom::TemplateRegistry::Instance().Remove("shootButton");
}

}  // namespace
