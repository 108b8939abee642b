/*
 * Exercises the audio manager against a separate engine device, from stored preferences to mixer
 * levels, interface volume and playing sources. Make() builds a manager, gives it a mixer and
 * three sources and runs one frame, so its start has happened before a test uses it. The tests
 * then call the manager and read the results back from the mixer, the preferences, the sources and
 * the log. The fixture turns off log output to stderr for its lifetime, because that switch is
 * global and some calls provoke error reports on purpose.
 */
#include <gtest/gtest.h>

#include "core/services/Logger.h"
#include "platform/audio/AudioEngine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/ui/UIRoot.h"
#include "ui/settings/TempAudioManager.h"

namespace Quillmoor {
namespace {

// Each test is a device of its own, so its preferences start empty.
struct AudioManagerFixture : ::testing::Test {
    // As a member, the engine is constructed before the fixture's constructor body, which already
    // creates objects in it.
    loom::Engine engine{[] {
        auto options = loom::ManualClockOptions();
        options.separateDevice = true;
        return options;
    }()};
    AudioManagerFixture() {
        loom::Log::SetStderrEnabled(false);
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        // Called for its effect: the interface root exists before a manager sets the interface
        // sound volume on it.
        loom::ui::UIRoot::inst();
    }
    ~AudioManagerFixture() override { loom::Log::SetStderrEnabled(true); }

    // A manager as the scene sets it up: the mixer and sources are given
    // after creation, and its start reads the preferences again.
    TempAudioManager* Make() {
        auto* object = loom::GameObject::Create("Audio");
        auto* manager = object->AddComponent<TempAudioManager>();
        // AddComponent may hand back null, so callers assert on the result before using it.
        if (!manager) return nullptr;
        manager->audioMixer = TempAudioManager::MakeMixer();
        manager->BGMSource = object->AddComponent<loom::audio::AudioSource>();
        manager->SFXSource = object->AddComponent<loom::audio::AudioSource>();
        manager->SFXLoopSource = object->AddComponent<loom::audio::AudioSource>();
        engine.RunFrames(1);
        return manager;
    }
};

TEST_F(AudioManagerFixture, StoredLevelsBecomeDecibelsAndTheInterfaceVolumeIsMasterTimesEffects) {
    // A level L becomes 20 × log10(L / 100) decibels: 50 gives -6.0206 and 25 gives -12.0412. The
    // interface volume stays linear, 0.5 × 0.25 = 0.125, and ignores the music level, as the third
    // row shows.
    struct Case {
        float master, music, effects;  // stored 0-100 levels; < 0: not stored
        float masterDb, musicDb, effectsDb, interfaceVolume;
    } cases[] = {
        {-1, -1, -1, 0.0f, 0.0f, 0.0f, 1.0f},  // nothing stored: full volume
        {50, 100, 25, -6.0206f, 0.0f, -12.0412f, 0.125f},
        {100, 0, 100, 0.0f, -80.0f, 0.0f, 1.0f},  // 0 is the mixer's silence
        {0, 100, 100, -80.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Clears what the previous case stored; otherwise a negative entry would leave an old
        // level in place instead of none.
        loom::PlayerPrefs::DeleteAll();
        if (c.master >= 0) loom::PlayerPrefs::SetFloat("MasterVolume", c.master);
        if (c.music >= 0) loom::PlayerPrefs::SetFloat("BGMVolume", c.music);
        if (c.effects >= 0) loom::PlayerPrefs::SetFloat("SFXVolume", c.effects);
        // The first case creates the manager and later ones reuse it, since a second copy would
        // destroy itself.
        TempAudioManager* manager = TempAudioManager::Instance() ? TempAudioManager::Instance() : Make();
        ASSERT_NE(manager, nullptr);
        // A reused manager has already started, so the new preferences reach the mixer through
        // this explicit call.
        manager->SetUpAudioMixer();
        EXPECT_NEAR(manager->GetVolume(OutPutGroup::Master), c.masterDb, 1e-3f) << c.master;
        EXPECT_NEAR(manager->GetVolume(OutPutGroup::BGM), c.musicDb, 1e-3f) << c.music;
        EXPECT_NEAR(manager->GetVolume(OutPutGroup::SFX), c.effectsDb, 1e-3f) << c.effects;
        EXPECT_NEAR(loom::ui::UIRoot::inst()->soundVolume(), c.interfaceVolume, 1e-6f)
            << c.master << " " << c.effects;
    }
}

TEST_F(AudioManagerFixture, SetVolumeStoresTheLevelAndOnlyOneInstanceLives) {
    TempAudioManager* manager = Make();
    ASSERT_NE(manager, nullptr);
    // The preference keeps the plain level 10, while the mixer receives 20 × log10(0.1) = -20 dB.
    manager->SetVolume(OutPutGroup::BGM, 10.0f);
    EXPECT_FLOAT_EQ(loom::PlayerPrefs::GetFloat("BGMVolume"), 10.0f);
    EXPECT_NEAR(manager->GetVolume(OutPutGroup::BGM), -20.0f, 1e-4f);
    manager->SetVolume(static_cast<OutPutGroup>(7), 50.0f);  // not a group: ignored
    EXPECT_EQ(manager->GetVolume(static_cast<OutPutGroup>(7)), 0.0f);

    // A handle rather than a raw pointer, because the object is expected to be gone after the next
    // frame and the handle can still be tested then.
    const loom::Handle<TempAudioManager> second(
        loom::GameObject::Create("Audio2")->AddComponent<TempAudioManager>());
    engine.RunFrames(1);
    EXPECT_EQ(TempAudioManager::Instance(), manager);
    EXPECT_FALSE(second) << "a later copy destroys itself";
}

TEST_F(AudioManagerFixture, MusicAndEffectsPlayTheirClipsAndMissingOnesAreReported) {
    TempAudioManager* manager = Make();
    ASSERT_NE(manager, nullptr);
    loom::audio::AudioClips::Register("Audio/Bgm/Theme");
    loom::audio::AudioClips::Register("Sfx/Click");
    loom::audio::AudioClips::Register("Sfx/Hum");
    // List order is the index used by both effect calls below: 0 is the click, 1 is the hum.
    manager->SFXClips = {loom::audio::AudioClips::Load("Sfx/Click"),
                         loom::audio::AudioClips::Load("Sfx/Hum")};

    manager->PlayBGM("Theme");
    EXPECT_TRUE(manager->BGMSource->isPlaying());
    EXPECT_EQ(manager->BGMSource->clip->name, "Audio/Bgm/Theme");
    // Capture starts after the successful play, so it holds just the reports from the calls that
    // follow.
    loom::ScopedLogCapture log;
    // The manager puts "Audio/Bgm/" before the name, as the reported path shows.
    manager->PlayBGM("Nowhere");
    EXPECT_FALSE(manager->BGMSource->isPlaying()) << "the old music stops";
    EXPECT_TRUE(log->Contains("no music clip \"Audio/Bgm/Nowhere\""));

    manager->PlayerSfxOneShot(0, 0.5f);
    // Index 2 equals the list size, the first invalid value; it is reported and adds no second
    // one-shot.
    manager->PlayerSfxOneShot(2, 1.0f);
    ASSERT_EQ(manager->SFXSource->oneShots().size(), 1u);
    EXPECT_FLOAT_EQ(manager->SFXSource->oneShots()[0].volume, 0.5f);
    EXPECT_TRUE(log->Contains("no sound effect 2 (there are 2)"));

    // The loop has a source of its own, so stopping it does not involve the one-shots.
    manager->PlaySfxLoop(1, 0.3f);
    EXPECT_TRUE(manager->SFXLoopSource->isPlaying());
    EXPECT_EQ(manager->SFXLoopSource->clip->name, "Sfx/Hum");
    manager->StopSfxLoop();
    EXPECT_FALSE(manager->SFXLoopSource->isPlaying());
}

}  // namespace
}  // namespace Quillmoor
