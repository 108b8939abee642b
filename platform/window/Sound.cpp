/*
 * Turns the audio layer's calls into sound. Handle looks an event up in the parsed table, Clip
 * loads and caches the WAV it names, and SoundMixer keeps one voice for each thing that plays.
 * SDL's audio thread pulls samples through MixAudio into Mix while Handle and Sweep change the
 * voices from the game's side. The mixer's lock guards the voices and levels between the two; the
 * output's own maps and flags have no lock, so they must be used from one thread. A loop lives
 * both as a voice in the mixer and as a key under its emitter in the output.
 */
#include "platform/window/Sound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"

namespace loom::window {
namespace {

constexpr int kRate = 44100;
constexpr float kFullLevel = 100.0f;
// At 44100 frames a second this is 8820 frames, so SetMusic moves a fade by 1/8820 per frame.
constexpr float kMusicFadeSeconds = 0.2f;
// More voices than this drop the oldest effect: a burst of shots stays a
// burst, not a roar.
constexpr size_t kMaxVoices = 24;

constexpr std::string_view kMaster = "MasterVolume";
constexpr std::string_view kMusic = "BGMVolume";
constexpr std::string_view kEffects = "SFXVolume";

// Clip joins the name to the sound folder, so a name that is empty or holds a slash, a backslash
// or two dots in a row is refused: "shot_1" passes, "ui/shot" does not.
bool SafeClipName(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// Maps the stored scale onto the mixer's 0 to 1 and cuts off what lies outside: 50 gives 0.5, 130
// gives 1 and -5 gives 0.
float Level(float stored) {
    return std::clamp(stored, 0.0f, kFullLevel) / kFullLevel;
}

float StoredLevel(std::string_view channel) {
    if (PlayerPrefs::GetInt("Mute_" + std::string(channel), 0) == 1) return 0.0f;
    return PlayerPrefs::GetFloat(channel, kFullLevel);
}

// SDL counts bytes and Mix counts frames of two floats: 8192 bytes are 1024 frames.
void MixAudio(void* user, Uint8* stream, int bytes) {
    static_cast<SoundMixer*>(user)->Mix(reinterpret_cast<float*>(stream),
                                        bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace

std::optional<SoundEvents> SoundEvents::Parse(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<SoundEvents> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // With exceptions off, text that does not parse gives a discarded value, which is no object
    // either, so the next check covers both cases.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) return fail("not a JSON object");
    SoundEvents out;
    // A missing table is fine and stays empty, but a single value that is not a string rejects the
    // whole document.
    auto table = [&](const nlohmann::json& j, const char* name, Table& into) -> bool {
        if (!j.contains(name)) return true;
        if (!j[name].is_object()) return false;
        for (const auto& [key, value] : j[name].items()) {
            if (!value.is_string()) return false;
            into[key] = value.get<std::string>();
        }
        return true;
    };
    if (!table(doc, "effects", out.effects_)) return fail("\"effects\" is not a table of clip names");
    if (!table(doc, "loops", out.loops_)) return fail("\"loops\" is not a table of clip names");
    if (doc.contains("music")) {
        const auto& music = doc["music"];
        if (!music.is_object()) return fail("\"music\" is not an object");
        if (!table(music, "states", out.musicStates_))
            return fail("\"music\".\"states\" is not a table of clip names");
        if (!table(music, "events", out.musicEvents_))
            return fail("\"music\".\"events\" is not a table of clip names");
        if (music.contains("stateGroup")) {
            if (!music["stateGroup"].is_string()) return fail("\"music\".\"stateGroup\" is not a name");
            out.musicStateGroup_ = music["stateGroup"].get<std::string>();
        }
    }
    return out;
}

// An exact key beats a pattern. Of the patterns "Play_*" and "Play_Gun*", both matching
// "Play_Gun_Fire", the second wins with 8 characters against 5. The result points into the table
// and lives only as long as its entry there.
const std::string* SoundEvents::Find(const Table& table, std::string_view name) {
    if (auto it = table.find(name); it != table.end()) return &it->second;
    // The longest prefix key that matches wins.
    const std::string* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [key, clip] : table) {
        if (key.empty() || key.back() != '*') continue;
        std::string_view prefix(key.data(), key.size() - 1);
        if (name.starts_with(prefix) && (!best || prefix.size() > bestLength)) {
            best = &clip;
            bestLength = prefix.size();
        }
    }
    return best;
}

void SoundMixer::PlayEffect(std::shared_ptr<const SoundClip> clip) {
    if (!clip || clip->samples.empty()) return;
    std::lock_guard guard(lock_);
    if (voices_.size() >= kMaxVoices) {
        // Voices are appended and erasing keeps their order, so the first one that does not loop
        // is the oldest effect. Loops and music are never dropped for an effect; if they fill the
        // list, the new effect is not played.
        auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.loop; });
        if (oldest == voices_.end()) return;
        voices_.erase(oldest);
    }
    Voice v;
    v.clip = std::move(clip);
    voices_.push_back(std::move(v));
}

void SoundMixer::StartLoop(const std::string& key, std::shared_ptr<const SoundClip> clip) {
    // An empty clip must not get in: Mix would set its position back to 0 and then read a sample
    // that is not there.
    if (!clip || clip->samples.empty()) return;
    std::lock_guard guard(lock_);
    for (const Voice& v : voices_)
        if (v.loop && v.channel == Channel::Effects && v.key == key) return;
    Voice v;
    v.clip = std::move(clip);
    v.loop = true;
    v.key = key;
    voices_.push_back(std::move(v));
}

void SoundMixer::StopLoop(const std::string& key) {
    std::lock_guard guard(lock_);
    std::erase_if(voices_,
                  [&](const Voice& v) { return v.loop && v.channel == Channel::Effects && v.key == key; });
}

// Pieces are compared by pointer, which works because Clip hands out the same cached object for a
// name. A piece already fading out is not picked up again; asking for it starts a new voice from
// its beginning.
void SoundMixer::SetMusic(std::shared_ptr<const SoundClip> clip) {
    std::lock_guard guard(lock_);
    const float step = 1.0f / (kMusicFadeSeconds * static_cast<float>(rate_));
    bool same = false;
    for (Voice& v : voices_) {
        if (v.channel != Channel::Music) continue;
        if (clip && v.clip == clip && v.fadeStep >= 0.0f) {
            same = true;
        } else {
            v.fadeStep = -step;
        }
    }
    if (same || !clip || clip->samples.empty()) return;
    Voice v;
    v.clip = std::move(clip);
    v.loop = true;
    v.channel = Channel::Music;
    v.fade = 0.0f;
    v.fadeStep = step;
    voices_.push_back(std::move(v));
}

void SoundMixer::SetVolumes(float master, float music, float effects) {
    std::lock_guard guard(lock_);
    master_ = std::clamp(master, 0.0f, 1.0f);
    music_ = std::clamp(music, 0.0f, 1.0f);
    effects_ = std::clamp(effects, 0.0f, 1.0f);
}

// Adds each voice's mono samples to both sides. The lock is held for the whole buffer, so a change
// from the game takes effect between two calls, not within one.
void SoundMixer::Mix(float* stereo, int frames) {
    std::fill(stereo, stereo + 2 * static_cast<size_t>(frames), 0.0f);
    std::lock_guard guard(lock_);
    for (Voice& v : voices_) {
        const std::vector<float>& s = v.clip->samples;
        const float gain = master_ * (v.channel == Channel::Music ? music_ : effects_);
        for (int f = 0; f < frames; ++f) {
            if (v.position >= s.size()) {
                if (!v.loop) break;
                v.position = 0;
            }
            if (v.fadeStep != 0.0f) {
                v.fade = std::clamp(v.fade + v.fadeStep, 0.0f, 1.0f);
                // Reaching full level clears the step and the voice is steady. A voice fading out
                // keeps its negative step, which the erase below and music() look for.
                if (v.fade >= 1.0f && v.fadeStep > 0.0f) v.fadeStep = 0.0f;
            }
            const float sample = s[v.position++] * gain * v.fade;
            stereo[2 * f] += sample;
            stereo[2 * f + 1] += sample;
        }
    }
    std::erase_if(voices_, [](const Voice& v) {
        return (!v.loop && v.position >= v.clip->samples.size()) || (v.fadeStep < 0.0f && v.fade <= 0.0f);
    });
    for (int i = 0; i < 2 * frames; ++i) stereo[i] = std::clamp(stereo[i], -1.0f, 1.0f);
}

int SoundMixer::voiceCount() const {
    std::lock_guard guard(lock_);
    return static_cast<int>(voices_.size());
}

std::vector<std::string> SoundMixer::loopKeys() const {
    std::lock_guard guard(lock_);
    std::vector<std::string> out;
    for (const Voice& v : voices_)
        if (v.loop && v.channel == Channel::Effects) out.push_back(v.key);
    return out;
}

std::string SoundMixer::music() const {
    std::lock_guard guard(lock_);
    // SetMusic leaves at most one music voice whose step is not negative, so the first one found
    // is the current piece.
    for (const Voice& v : voices_)
        if (v.channel == Channel::Music && v.fadeStep >= 0.0f) return v.clip->name;
    return {};
}

SoundOutput::SoundOutput(SoundEvents events, std::string folder, int rate)
    : events_(std::move(events)), folder_(std::move(folder)), mixer_(std::make_unique<SoundMixer>(rate)) {
    master_ = StoredLevel(kMaster);
    music_ = StoredLevel(kMusic);
    effects_ = StoredLevel(kEffects);
    ApplyVolumes();
}

std::unique_ptr<SoundOutput> SoundOutput::WithoutDevice(SoundEvents events, std::string folder, int rate) {
    // The constructor is private, so make_unique cannot reach it. With device_ at 0 and ownsAudio_
    // false, the destructor leaves SDL alone.
    return std::unique_ptr<SoundOutput>(new SoundOutput(std::move(events), std::move(folder), rate));
}

std::unique_ptr<SoundOutput> SoundOutput::Open(const std::string& folder, const std::string& driver,
                                               std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<SoundOutput> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    const std::filesystem::path table = std::filesystem::path(folder) / "events.json";
    size_t size = 0;
    void* bytes = SDL_LoadFile(table.string().c_str(), &size);
    if (!bytes) return fail("no sound table " + table.string());
    std::string why;
    auto events = SoundEvents::Parse(std::string_view(static_cast<const char*>(bytes), size), &why);
    SDL_free(bytes);
    if (!events) return fail("the sound table " + table.string() + " cannot be read: " + why);

    // SDL reads this hint when the audio subsystem starts, so it has to be set first.
    if (!driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return fail(std::string("no audio output: ") + SDL_GetError());
    std::unique_ptr<SoundOutput> out(new SoundOutput(std::move(*events), folder, kRate));
    // Set as soon as the subsystem is up, so that if the device does not open, destroying out
    // gives the subsystem back.
    out->ownsAudio_ = true;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = MixAudio;
    // The callback keeps this raw pointer. The mixer has its own heap allocation, so its address
    // holds for as long as out lives.
    want.userdata = out->mixer_.get();
    SDL_AudioSpec have{};
    // SDL converts to what the device takes; the mixer always makes this.
    out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (out->device_ == 0) return fail(std::string("no audio device: ") + SDL_GetError());
    SDL_PauseAudioDevice(out->device_, 0);
    return out;
}

SoundOutput::~SoundOutput() {
    // Closing the device ends the callbacks, which must happen before mixer_ is destroyed with the
    // other members.
    if (device_) SDL_CloseAudioDevice(device_);
    if (ownsAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<const SoundClip> SoundOutput::Clip(const std::string& name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    // The entry starts as null before anything can fail, so a clip that cannot be loaded is logged
    // once and found as null afterwards. The reference stays valid because a std::map does not
    // move its entries.
    auto& slot = clips_[name];
    if (!SafeClipName(name)) {
        Log::Error("Sound: '" + name + "' is no clip name of the sound set");
        return nullptr;
    }
    const std::string path = (std::filesystem::path(folder_) / (name + ".wav")).string();
    SDL_AudioSpec wav{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &wav, &data, &length)) {
        Log::Error("Sound: cannot read the clip " + path + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_AudioCVT convert;
    if (SDL_BuildAudioCVT(&convert, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, 1, mixer_->rate()) <
        0) {
        Log::Error("Sound: cannot convert the clip " + path + ": " + SDL_GetError());
        SDL_FreeWAV(data);
        return nullptr;
    }
    // SDL converts in place, so the buffer needs room for the largest size on the way, the source
    // length times len_mult.
    std::vector<Uint8> buffer(static_cast<size_t>(length) *
                              static_cast<size_t>(std::max(convert.len_mult, 1)));
    std::copy(data, data + length, buffer.begin());
    SDL_FreeWAV(data);
    convert.buf = buffer.data();
    convert.len = static_cast<int>(length);
    if (convert.needed && SDL_ConvertAudio(&convert) != 0) {
        Log::Error("Sound: cannot convert the clip " + path + ": " + SDL_GetError());
        return nullptr;
    }
    const int converted = convert.needed ? convert.len_cvt : static_cast<int>(length);
    auto clip = std::make_shared<SoundClip>();
    clip->name = name;
    clip->samples.resize(static_cast<size_t>(converted) / sizeof(float));
    std::memcpy(clip->samples.data(), buffer.data(), clip->samples.size() * sizeof(float));
    slot = clip;
    return clip;
}

void SoundOutput::ApplyVolumes() {
    mixer_->SetVolumes(Level(master_), Level(music_), Level(effects_));
}

// Null means the table has no entry, and what plays goes on. An empty name fades the music out,
// and so does a clip that fails to load, since SetMusic gets null in both cases.
void SoundOutput::PlayMusic(const std::string* clip) {
    if (!clip) return;
    musicOn_ = true;
    const std::string before = mixer_->music();
    mixer_->SetMusic(clip->empty() ? nullptr : Clip(*clip));
    if (const std::string now = mixer_->music(); now != before)
        Log::Info(now.empty() ? "Sound: the music stops" : "Sound: playing the music " + now);
}

void SoundOutput::Handle(const audio::AudioCall& call) {
    using Kind = audio::AudioCall::Kind;
    switch (call.kind) {
        case Kind::Post: {
            const std::string& name = call.name;
            if (const std::string* effect = events_.Effect(name)) {
                mixer_->PlayEffect(Clip(*effect));
            } else if (const std::string* loop = events_.Loop(name)) {
                // "Play_Engine" on emitter 7 gives "7:Engine", the same key that "Stop_Engine"
                // builds below. A name without an underscore is used whole, because npos + 1 is 0.
                const std::string key = std::to_string(call.emitter) + ":" + name.substr(name.find('_') + 1);
                mixer_->StartLoop(key, Clip(*loop));
                loopsByEmitter_[call.emitter].insert(key);
            } else if (name.starts_with("Stop_")) {
                mixer_->StopLoop(std::to_string(call.emitter) + ":" + name.substr(5));
            } else if (const std::string* music = events_.MusicEvent(name)) {
                if (music->empty()) {
                    // Set here as well, since PlayMusic returns early when the state has no clip;
                    // the next state that has one then starts the music.
                    musicOn_ = true;
                    PlayMusic(events_.MusicOfState(musicState_));
                } else {
                    PlayMusic(music);
                }
            } else if (std::find(silent_.begin(), silent_.end(), name) == silent_.end()) {
                silent_.push_back(name);
                Log::Info("Sound: the event '" + name + "' plays nothing in the sound set");
            }
            return;
        }
        case Kind::State:
            if (call.name != events_.musicStateGroup()) return;
            // Kept even while the music is off, so a later event that asks for the state's music
            // finds the current one.
            musicState_ = call.value;
            if (musicOn_) PlayMusic(events_.MusicOfState(musicState_));
            return;
        case Kind::Parameter:
            if (call.emitter != 0) return;
            if (call.name == kMaster)
                master_ = call.number;
            else if (call.name == kMusic)
                music_ = call.number;
            else if (call.name == kEffects)
                effects_ = call.number;
            else
                return;
            ApplyVolumes();
            return;
        case Kind::Unregister: {
            auto it = loopsByEmitter_.find(call.emitter);
            if (it == loopsByEmitter_.end()) return;
            // StopLoop does nothing for a key that no longer plays, so keys left in the set after
            // a "Stop_" event do not matter.
            for (const std::string& key : it->second) mixer_->StopLoop(key);
            loopsByEmitter_.erase(it);
            return;
        }
        default:
            return;
    }
}

void SoundOutput::Sweep() {
    for (auto it = loopsByEmitter_.begin(); it != loopsByEmitter_.end();) {
        // Loops on emitter 0 are not swept; they go on until a call stops them.
        if (it->first == 0 || audio::AudioEngine::IsRegisteredId(it->first)) {
            ++it;
            continue;
        }
        for (const std::string& key : it->second) mixer_->StopLoop(key);
        it = loopsByEmitter_.erase(it);
    }
}

}  // namespace loom::window
