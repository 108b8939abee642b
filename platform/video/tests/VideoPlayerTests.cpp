/*
 * Steps a VideoPlayer through frames of a manually clocked engine and checks its prepared state,
 * time and end signals after fixed numbers of 0.1 s frames.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Time.h"
#include "platform/video/VideoPlayer.h"

using namespace loom;
using namespace loom::video;

TEST(VideoPlayer, PreparesPlaysAndReachesTheEndAfterTheClipLength) {
    Engine engine(loom::ManualClockOptions());
    auto* player = GameObject::Create("Stage")->AddComponent<VideoPlayer>();
    int ends = 0;
    player->loopPointReached.Connect([&](VideoPlayer*) { ++ends; });
    player->SetClip(std::make_shared<VideoClip>(VideoClip{"intro", 1.0f}));
    EXPECT_EQ(player->texture(), nullptr);
    player->Prepare();
    EXPECT_FALSE(player->isPrepared());
    engine.RunFrames(1, 0.1);
    EXPECT_TRUE(player->isPrepared());
    ASSERT_NE(player->texture(), nullptr);

    // Five frames bring the time to 0.5 and the ten paused ones add nothing. Six more pass the 1.0
    // s end; with only five, the rounding of summed 0.1 steps could decide whether the end is
    // reached.
    player->Play();
    Time::SetTimeScale(0.0f);  // videos run on real time
    engine.RunFrames(5, 0.1);
    player->Pause();
    engine.RunFrames(10, 0.1);
    EXPECT_NEAR(player->time(), 0.5, 1e-6);
    player->Play();
    engine.RunFrames(6, 0.1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player->isPlaying());
    Time::SetTimeScale(1.0f);
}

TEST(VideoPlayer, LoopingRaisesTheLoopPointEveryPassAndStopForgetsThePreparation) {
    Engine engine(loom::ManualClockOptions());
    auto* player = GameObject::Create("Stage")->AddComponent<VideoPlayer>();
    int ends = 0;
    player->loopPointReached.Connect([&](VideoPlayer*) { ++ends; });
    player->SetClip(std::make_shared<VideoClip>(VideoClip{"loop", 0.5f}));
    player->SetLooping(true);
    // Play comes without Prepare here, so the first frame is left for the preparation. The next 16
    // frames cover 1.6 s, in which a 0.5 s clip ends at about 0.5, 1.0 and 1.5: three signals.
    player->Play();
    engine.RunFrames(1, 0.1);
    engine.RunFrames(16, 0.1);
    EXPECT_EQ(ends, 3);
    EXPECT_TRUE(player->isPlaying());
    player->Stop();
    EXPECT_FALSE(player->isPrepared());
    EXPECT_EQ(player->time(), 0.0);
}
