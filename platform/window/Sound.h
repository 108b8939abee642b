#pragma once
// The window's sound: the audio layer's events played through SDL's audio
// output. Only a window plays sound; a headless run or a dedicated server
// keeps the recording backend alone, unchanged.
//
// What an event plays comes from the sound set's table (sound/events.json in
// the streaming assets, built with the clips from content/sound/):
//
//   "effects"  event -> clip, played once over whatever plays
//   "loops"    "Play_<x>" -> clip, looped until "Stop_<x>" on the same
//              emitter (or until the emitter is gone)
//   "music"    "stateGroup": the state group that picks the music;
//              "states": state -> clip; "events": event -> clip ("" plays
//              the current state's music). Music starts with the first of
//              its events and then follows the state; a new piece fades in
//              over the old one.
//
// A key ending in '*' matches every name that starts with what comes before
// it. Effects and loops play on the "SFXVolume" channel, music on
// "BGMVolume", both under "MasterVolume": the settings screen's channels, 0 to
// 100, read from the stored preferences when the output opens (a "Mute_"
// channel is silent) and followed through the parameters the game sets.
// Clips are mono WAV files (sound/<clip>.wav), read on first use.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio/AudioEngine.h"

namespace loom::window {

// One decoded clip: mono samples in [-1, 1] at the mixer's rate.
struct SoundClip {
    std::string name;
    std::vector<float> samples;
};

// The table of sound/events.json.
class SoundEvents {
public:
    // None, with `error`, for a text that is not such a table.
    static std::optional<SoundEvents> Parse(std::string_view json, std::string* error = nullptr);

    // The clip an event or state names, or null.
    const std::string* Effect(std::string_view event) const { return Find(effects_, event); }
    const std::string* Loop(std::string_view event) const { return Find(loops_, event); }
    const std::string* MusicOfState(std::string_view state) const { return Find(musicStates_, state); }
    // "" for an event that plays the current state's music.
    const std::string* MusicEvent(std::string_view event) const { return Find(musicEvents_, event); }
    const std::string& musicStateGroup() const { return musicStateGroup_; }

private:
    using Table = std::map<std::string, std::string, std::less<>>;
    static const std::string* Find(const Table& table, std::string_view name);
    Table effects_, loops_, musicStates_, musicEvents_;
    std::string musicStateGroup_;
};

// Mixes what plays into interleaved stereo floats. Thread-safe: the game
// changes what plays on the main thread while the audio thread mixes.
class SoundMixer {
public:
    enum class Channel { Effects, Music };
    explicit SoundMixer(int rate) : rate_(rate) {}
    int rate() const { return rate_; }

    void PlayEffect(std::shared_ptr<const SoundClip> clip);
    // A loop under `key`; a key already playing keeps playing.
    void StartLoop(const std::string& key, std::shared_ptr<const SoundClip> clip);
    void StopLoop(const std::string& key);
    // The music piece: the same piece goes on; another fades in over a fifth
    // of a second while the old one fades out. Null fades the music out.
    void SetMusic(std::shared_ptr<const SoundClip> clip);
    // Linear levels, 0 to 1.
    void SetVolumes(float master, float music, float effects);

    void Mix(float* stereo, int frames);

    // What plays: effects, loops and music pieces (a fading one too).
    int voiceCount() const;
    std::vector<std::string> loopKeys() const;
    // The piece playing (not one fading out), empty for none.
    std::string music() const;

private:
    struct Voice {
        std::shared_ptr<const SoundClip> clip;
        size_t position = 0;
        bool loop = false;
        Channel channel = Channel::Effects;
        std::string key;  // loops
        float fade = 1.0f;
        float fadeStep = 0.0f;  // per frame: up while fading in, down while leaving
    };
    mutable std::mutex lock_;
    int rate_;
    std::vector<Voice> voices_;
    float master_ = 1.0f, music_ = 1.0f, effects_ = 1.0f;
};

// The audio backend of a window.
class SoundOutput final : public audio::AudioBackend {
public:
    // Opens SDL's audio output with the sound set in `folder` (the streaming
    // assets' sound/). Null, with `error`, when the table cannot be read or
    // there is no audio output; the game then runs silent. `driver` picks
    // SDL's audio driver ("dummy" plays to nowhere, for display-less runs).
    static std::unique_ptr<SoundOutput> Open(const std::string& folder, const std::string& driver = {},
                                             std::string* error = nullptr);
    // The same without a device: nothing pulls the mixer but a caller.
    static std::unique_ptr<SoundOutput> WithoutDevice(SoundEvents events, std::string folder, int rate);
    ~SoundOutput() override;
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    void Handle(const audio::AudioCall& call) override;
    // Stops the loops of emitters that are gone; the client calls it every frame.
    void Sweep();

    SoundMixer& mixer() { return *mixer_; }
    // Events that play nothing, each logged once.
    const std::vector<std::string>& silentEvents() const { return silent_; }

private:
    SoundOutput(SoundEvents events, std::string folder, int rate);
    std::shared_ptr<const SoundClip> Clip(const std::string& name);
    void PlayMusic(const std::string* clip);
    void ApplyVolumes();

    SoundEvents events_;
    std::string folder_;
    std::unique_ptr<SoundMixer> mixer_;
    uint32_t device_ = 0;
    bool ownsAudio_ = false;
    std::map<std::string, std::shared_ptr<const SoundClip>, std::less<>> clips_;
    std::vector<std::string> silent_;
    std::map<int64_t, std::set<std::string>> loopsByEmitter_;
    bool musicOn_ = false;
    std::string musicState_;
    float master_ = 100.0f, music_ = 100.0f, effects_ = 100.0f;
};

}  // namespace loom::window
