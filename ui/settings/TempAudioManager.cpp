/*
 * Plays background music, single effects and one looping effect through separate sources, and sets
 * channel volumes on a mixer. Awake keeps one instance alive across scenes and loads the stored
 * levels into the mixer. Levels are stored from 0 to 100 and converted to decibels on the way to
 * the mixer. Missing sources, clips or mixer make the calls do nothing or log an error.
 */
#include "ui/settings/TempAudioManager.h"

#include <algorithm>

#include "core/services/Logger.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor {

namespace {
constexpr float kFullLevel = 100.0f;

// The level is clamped and scaled to 0..1 before conversion: 40 becomes 0.4, and 250 becomes 1.
float LevelToDecibels(float level) {
    return loom::audio::AudioMixer::LinearToDecibels(std::clamp(level, 0.0f, kFullLevel) / kFullLevel);
}
}  // namespace

std::string_view TempAudioManager::ParameterName(OutPutGroup group) {
    switch (group) {
        case OutPutGroup::Master:
            return "MasterVolume";
        case OutPutGroup::BGM:
            return "BGMVolume";
        case OutPutGroup::SFX:
            return "SFXVolume";
    }
    // Reached by a value outside the enum; SetVolume and GetVolume treat the empty name as "no
    // such channel".
    return {};
}

std::shared_ptr<loom::audio::AudioMixer> TempAudioManager::MakeMixer() {
    return std::make_shared<loom::audio::AudioMixer>(
        std::vector<std::string>{"MasterVolume", "BGMVolume", "SFXVolume"});
}

// A second instance destroys its own object and returns before it touches the mixer, so the first
// one stays in charge.
void TempAudioManager::Awake() {
    if (_instance && _instance.get() != this) {
        loom::Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    loom::GameObject::DontDestroyOnLoad(gameObject());
    SetUpAudioMixer();
}

void TempAudioManager::OnDestroy() {
    // A duplicate's destruction comes through here too and must not clear the pointer to the
    // surviving instance.
    if (_instance.get() == this) _instance = nullptr;
}

void TempAudioManager::SetUpAudioMixer() {
    // The settings screens' default level is full volume.
    const float master = loom::PlayerPrefs::GetFloat("MasterVolume", kFullLevel);
    const float music = loom::PlayerPrefs::GetFloat("BGMVolume", kFullLevel);
    const float effects = loom::PlayerPrefs::GetFloat("SFXVolume", kFullLevel);
    if (audioMixer) {
        audioMixer->SetFloat("MasterVolume", LevelToDecibels(master));
        audioMixer->SetFloat("BGMVolume", LevelToDecibels(music));
        audioMixer->SetFloat("SFXVolume", LevelToDecibels(effects));
    }
    // Interface sounds take the product of both levels: master 50 and effects 40 give 0.5 * 0.4 =
    // 0.2.
    if (loom::ui::UIRoot* root = loom::ui::UIRoot::instOrNull())
        root->SetSoundVolume(std::clamp(master, 0.0f, kFullLevel) / kFullLevel *
                             (std::clamp(effects, 0.0f, kFullLevel) / kFullLevel));
}

void TempAudioManager::PlayBGM(std::string_view name) {
    if (!BGMSource) return;
    // The old music stops before the new clip is looked up, so an unknown name leaves silence.
    if (BGMSource->isPlaying()) BGMSource->Stop();
    const std::string path = "Audio/Bgm/" + std::string(name);
    const loom::audio::AudioClip* clip = loom::audio::AudioClips::Load(path);
    if (!clip) {
        Logger::LogError(loom::Format("TempAudioManager: no music clip \"{0}\"", path));
        return;
    }
    BGMSource->clip = clip;
    BGMSource->Play();
}

const loom::audio::AudioClip* TempAudioManager::SfxClip(int32_t id) const {
    if (id < 0 || id >= static_cast<int32_t>(SFXClips.size())) {
        Logger::LogError(
            loom::Format("TempAudioManager: no sound effect {0} (there are {1})", id, SFXClips.size()));
        return nullptr;
    }
    return SFXClips[static_cast<size_t>(id)];
}

void TempAudioManager::PlayerSfxOneShot(int32_t id, float volume) {
    const loom::audio::AudioClip* clip = SfxClip(id);
    if (clip && SFXSource) SFXSource->PlayOneShot(clip, volume);
}

void TempAudioManager::PlaySfxLoop(int32_t id, float volume) {
    // The running loop ends even when the new id turns out to be invalid.
    StopSfxLoop();
    const loom::audio::AudioClip* clip = SfxClip(id);
    if (!clip || !SFXLoopSource) return;
    SFXLoopSource->clip = clip;
    SFXLoopSource->volume = volume;
    SFXLoopSource->Play();
}

void TempAudioManager::StopSfxLoop() {
    if (SFXLoopSource && SFXLoopSource->isPlaying()) SFXLoopSource->Stop();
}

// The level is stored as given; LevelToDecibels clamps it here and again when SetUpAudioMixer
// loads it.
void TempAudioManager::SetVolume(OutPutGroup group, float value) {
    const std::string_view name = ParameterName(group);
    if (name.empty()) return;
    if (audioMixer) audioMixer->SetFloat(name, LevelToDecibels(value));
    loom::PlayerPrefs::SetFloat(name, value);
}

// Returns the mixer's decibel figure, not the 0 to 100 level SetVolume takes. 0 also stands for an
// unknown channel or a missing mixer.
float TempAudioManager::GetVolume(OutPutGroup group) const {
    const std::string_view name = ParameterName(group);
    float value = 0.0f;
    if (name.empty() || !audioMixer || !audioMixer->GetFloat(name, value)) return 0.0f;
    return value;
}

}  // namespace Quillmoor
