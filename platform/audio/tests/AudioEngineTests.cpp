/*
 * Exercises the static AudioEngine calls against a live Engine: posted events and their emitters,
 * stored states, switches and parameters, and the reset between engines. AudioEngine is reached
 * without an instance, so each test builds its own Engine first and starts from empty records. The
 * manual clock lets a test advance frames itself with RunFrames.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/AudioEngine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ManualClockOptions.h"

using namespace loom;
using namespace loom::audio;

TEST(AudioEngine, PostsOnEmittersAndIgnoresEmptyNames) {
    Engine engine(loom::ManualClockOptions());
    auto* stage = GameObject::Create("Stage");
    auto* cat = GameObject::Create("Cat");
    EXPECT_EQ(AudioEngine::PostEvent("Play_MusicSwitch"), 0u) << "no default emitter yet";
    AudioEngine::SetDefaultEmitter(stage);
    EXPECT_NE(AudioEngine::PostEvent("Play_MusicSwitch"), 0u);
    EXPECT_EQ(AudioEngine::PostEvent("", cat), 0u);
    EXPECT_NE(AudioEngine::PostEvent("Play_Dash", cat), 0u);
    EXPECT_TRUE(AudioEngine::IsRegistered(cat)) << "posting registers the emitter";
    // The two posts that returned 0 are absent: one had no emitter, the other no name.
    EXPECT_EQ(AudioEngine::PostedEvents(), (std::vector<std::string>{"Play_MusicSwitch", "Play_Dash"}));
    EXPECT_EQ(AudioEngine::Calls().back().emitterName, "Cat");

    EXPECT_EQ(AudioEngine::EmitterCount(), 2);
    Object::Destroy(cat);
    // Destroy takes effect at the end of a frame, so one must run before the count drops from 2 to
    // 1.
    engine.RunFrames(1);
    EXPECT_EQ(AudioEngine::EmitterCount(), 1) << "a destroyed emitter is forgotten";
    EXPECT_TRUE(AudioEngine::UnregisterGameObj(stage));
    EXPECT_FALSE(AudioEngine::UnregisterGameObj(stage));
}

TEST(AudioEngine, KeepsStatesSwitchesParametersAndVolume) {
    Engine engine(loom::ManualClockOptions());
    auto* cat = GameObject::Create("Cat");
    AudioEngine::SetState("ChooseBGM", "SpaceStation");
    AudioEngine::SetSwitch("Surface", "Grass", cat);
    AudioEngine::SetRTPCValue("BGMVolume", 40.0f);
    AudioEngine::SetRTPCValue("Pitch", 2.0f, cat);
    AudioEngine::SetGlobalVolume(3.0f);
    EXPECT_EQ(AudioEngine::GetState("ChooseBGM"), "SpaceStation");
    EXPECT_EQ(AudioEngine::GetSwitch("Surface", cat), "Grass");
    EXPECT_EQ(AudioEngine::GetRTPCValue("BGMVolume"), 40.0f);
    EXPECT_EQ(AudioEngine::GetRTPCValue("Pitch", cat), 2.0f);
    // Pitch was set on cat alone, so the lookup without an emitter finds no value.
    EXPECT_FALSE(AudioEngine::GetRTPCValue("Pitch").has_value());
    // 3.0 was requested; the volume is capped at 1.0.
    EXPECT_FLOAT_EQ(AudioEngine::globalVolume(), 1.0f);
}

TEST(AudioEngine, EachEngineStartsClean) {
    {
        Engine engine(loom::ManualClockOptions());
        AudioEngine::SetState("ChooseBGM", "MainLoop");
    }
    Engine engine(loom::ManualClockOptions());
    EXPECT_FALSE(AudioEngine::GetState("ChooseBGM").has_value());
    EXPECT_TRUE(AudioEngine::Calls().empty());
}
