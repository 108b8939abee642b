// The window's sound output: what the game's sound events play, mixed at the
// settings' channel levels, music following its state, loops ending with
// their stop event or their emitter, and the table's errors.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/window/Sound.h"

namespace {

using namespace loom;
using window::SoundEvents;
using window::SoundOutput;

// Each test writes clips of constant level to a temporary folder, opens a sound output that has no
// device, and sends it events, states and levels through the static AudioEngine or straight to
// Handle. Nothing plays in real time: playback moves on when a test pulls frames from the mixer,
// so the loudest sample pulled tells which clips sound and at what level. At this rate 80 frames
// are 10 ms.
constexpr int kRate = 8000;

// A mono 16-bit clip of `seconds` at a constant level.
void WriteWav(const std::filesystem::path& path, float level, float seconds) {
    const uint32_t frames = static_cast<uint32_t>(seconds * kRate);
    std::ofstream out(path, std::ios::binary);
    // Writes the value's bytes as they lie in memory, which gives the little-endian fields WAV
    // needs on a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk, 8 for the
    // data header, then 2 bytes a frame. A 0.05 s clip has 400 frames, so 836.
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    // Format fields in their fixed order: chunk size, PCM, one channel, frame rate, bytes a
    // second, bytes a frame, bits a sample.
    u32(16), u16(1), u16(1), u32(kRate), u32(kRate * 2), u16(2), u16(16);
    out.write("data", 4);
    u32(frames * 2);
    const auto sample = static_cast<int16_t>(std::lround(level * 32767.0f));
    for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>(sample));
}

constexpr const char* kTable = R"({
  "effects": {"Play_Click": "click", "Play_Count_*": "tick", "Play_Count_Last": "click"},
  "loops": {"Play_Hum": "hum"},
  "music": {"stateGroup": "ChooseBGM",
            "states": {"Home": "home", "GameLoop_*": "fight"},
            "events": {"Play_MusicSwitch": "", "Play_BossTheme": "fight"}}
})";

// Gives every test its own folder, output and emitter, with the output installed as the
// engine-wide backend until TearDown takes it out.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-sound-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and the
        // pattern holds the real folder name only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        WriteWav(folder_ / "click.wav", 0.5f, 0.05f);
        WriteWav(folder_ / "tick.wav", 0.25f, 0.05f);
        WriteWav(folder_ / "hum.wav", 0.4f, 0.02f);
        WriteWav(folder_ / "home.wav", 0.3f, 1.0f);
        WriteWav(folder_ / "fight.wav", 0.6f, 1.0f);
        auto events = SoundEvents::Parse(kTable);
        ASSERT_TRUE(events);
        output_ = SoundOutput::WithoutDevice(*events, folder_.string(), kRate);
        audio::AudioEngine::SetBackend(output_);
        emitter_ = GameObject::Create("Emitter");
    }
    void TearDown() override {
        audio::AudioEngine::SetBackend(nullptr);
        std::filesystem::remove_all(folder_);
    }
    // The loudest sample of the next `frames` frames.
    float Peak(int frames = 80) {
        // Two samples a frame, for left and right. Mixing also moves playback on, so a call whose
        // result is dropped serves to skip time.
        std::vector<float> buffer(2 * static_cast<size_t>(frames));
        output_->mixer().Mix(buffer.data(), frames);
        float peak = 0.0f;
        for (float s : buffer) peak = std::max(peak, std::fabs(s));
        return peak;
    }

    // Declared first, so it is built before SetUp creates the emitter and destroyed after the
    // output.
    Engine engine;
    std::filesystem::path folder_;
    std::shared_ptr<SoundOutput> output_;
    GameObject* emitter_ = nullptr;
};

TEST_F(SoundTest, EventsPlayTheirClipsAtTheChannelLevels) {
    struct Case {
        const char* event;
        float master, effects;
        float peak;
    };
    // The exact name wins over a prefix; a prefix matches what starts with it.
    const Case cases[] = {{"Play_Click", 100, 100, 0.5f},      {"Play_Count_m00g003", 100, 100, 0.25f},
                          {"Play_Count_Last", 100, 100, 0.5f}, {"Play_Click", 50, 100, 0.25f},
                          {"Play_Click", 100, 50, 0.25f},      {"Play_Click", 0, 100, 0.0f},
                          {"Play_Nothing", 100, 100, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " at " + std::to_string(c.master) + "/" +
                     std::to_string(c.effects));
        // Levels stay set between rounds, so both are set each time. They are percentages that
        // multiply: 0.5 at master 50 and effects 100 gives 0.25.
        audio::AudioEngine::SetRTPCValue("MasterVolume", c.master);
        audio::AudioEngine::SetRTPCValue("SFXVolume", c.effects);
        audio::AudioEngine::PostEvent(c.event, emitter_);
        EXPECT_NEAR(Peak(), c.peak, 0.002f);
        Peak(1000);  // the clip plays out
        EXPECT_EQ(output_->mixer().voiceCount(), 0);
    }
    // Only the event missing from the table is listed; the click played at master 0 is not, though
    // it was just as inaudible.
    EXPECT_EQ(output_->silentEvents(), std::vector<std::string>{"Play_Nothing"});
}

TEST_F(SoundTest, LoopsPlayUntilTheirStopEventOrTheirEmitterIsGone) {
    GameObject* other = GameObject::Create("Other");
    audio::AudioEngine::PostEvent("Play_Hum", emitter_);
    audio::AudioEngine::PostEvent("Play_Hum", emitter_);  // already humming
    audio::AudioEngine::PostEvent("Play_Hum", other);
    // A loop is keyed by its event and emitter together, so three posts leave two loops.
    EXPECT_EQ(output_->mixer().loopKeys().size(), 2u);
    // The hum lasts 160 frames, so 2000 frames take it round more than twelve times.
    Peak(2000);  // far longer than the clip
    EXPECT_NEAR(Peak(), 0.8f, 0.002f) << "both loops go on";

    audio::AudioEngine::PostEvent("Stop_Hum", emitter_);
    EXPECT_NEAR(Peak(), 0.4f, 0.002f) << "the other emitter's loop goes on";
    Object::Destroy(other);
    // The frame lets the destruction go through before Sweep looks for loops whose emitter is
    // gone.
    engine.RunFrame();
    output_->Sweep();
    EXPECT_TRUE(output_->mixer().loopKeys().empty());
    EXPECT_EQ(Peak(), 0.0f);
}

TEST_F(SoundTest, MusicStartsWithItsEventAndFollowsTheState) {
    audio::AudioEngine::SetState("ChooseBGM", "Home");
    EXPECT_EQ(output_->mixer().music(), "") << "no music before its first event";
    audio::AudioEngine::PostEvent("Play_MusicSwitch", emitter_);
    EXPECT_EQ(output_->mixer().music(), "home");
    Peak(kRate);  // faded in
    // The clip is one second long and that much has just been mixed, so hearing it here also shows
    // that music repeats.
    EXPECT_NEAR(Peak(), 0.3f, 0.002f);

    audio::AudioEngine::SetState("ChooseBGM", "GameLoop_Garden");
    EXPECT_EQ(output_->mixer().music(), "fight");
    Peak(kRate);
    EXPECT_NEAR(Peak(), 0.6f, 0.002f) << "the old piece has faded out";
    // One voice left means the earlier piece was dropped from the mixer, not merely turned down.
    EXPECT_EQ(output_->mixer().voiceCount(), 1);

    audio::AudioEngine::SetRTPCValue("BGMVolume", 50);
    EXPECT_NEAR(Peak(), 0.3f, 0.002f);
    audio::AudioEngine::SetRTPCValue("SFXVolume", 0);
    EXPECT_NEAR(Peak(), 0.3f, 0.002f) << "the effects' channel leaves the music alone";
    audio::AudioEngine::SetState("ChooseBGM", "Unknown");
    EXPECT_EQ(output_->mixer().music(), "fight") << "a state without music changes nothing";
}

TEST_F(SoundTest, StoredLevelsAndMutesApplyWhenTheOutputOpens) {
    PlayerPrefs::SetFloat("SFXVolume", 40.0f);
    PlayerPrefs::SetInt("Mute_BGMVolume", 1);
    // A second output is needed because the fixture's was opened before these values were stored.
    // It is not the backend, so calls go to it through Handle.
    auto output = SoundOutput::WithoutDevice(*SoundEvents::Parse(kTable), folder_.string(), kRate);
    // Clearing the store before anything plays shows the levels were read on opening, and keeps
    // them from reaching other tests.
    PlayerPrefs::DeleteAll();
    auto peak = [&] {
        // A full second per call, so the 400-frame click is over before the music is checked for
        // exact silence.
        std::vector<float> buffer(2 * kRate);
        output->mixer().Mix(buffer.data(), kRate);
        float p = 0.0f;
        for (float s : buffer) p = std::max(p, std::fabs(s));
        return p;
    };
    audio::AudioCall call;
    call.kind = audio::AudioCall::Kind::Post;
    call.name = "Play_Click";
    output->Handle(call);
    EXPECT_NEAR(peak(), 0.2f, 0.002f) << "effects at the stored 40";
    call.kind = audio::AudioCall::Kind::State;
    call.name = "ChooseBGM";
    call.value = "Home";
    output->Handle(call);
    call.kind = audio::AudioCall::Kind::Post;
    call.name = "Play_MusicSwitch";
    output->Handle(call);
    // Muting silences the channel but does not stop the piece from being chosen.
    EXPECT_EQ(output->mixer().music(), "home");
    EXPECT_EQ(peak(), 0.0f) << "the muted music channel is silent";
}

TEST(SoundEventsTest, MalformedTablesAreRefusedWithTheReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"[1, 2]", "not a JSON object"},
        {R"({"effects": {"Play_A": 3}})", "\"effects\""},
        {R"({"loops": "hum"})", "\"loops\""},
        {R"({"music": {"states": []}})", "\"states\""},
        {R"({"music": {"stateGroup": 1}})", "\"stateGroup\""},
    };
    for (const auto& [text, reason] : cases) {
        std::string error;
        EXPECT_FALSE(SoundEvents::Parse(text, &error)) << text;
        // Looks for a fragment only, so the wording may change as long as the message still names
        // the offending key.
        EXPECT_NE(error.find(reason), std::string::npos) << text << ": " << error;
    }
}

}  // namespace
