#include "platform/audio/AudioMixer.h"

#include <cmath>

#include "platform/engine/EngineLocal.h"

namespace loom::audio {

AudioMixer::AudioMixer(std::vector<std::string> exposedParameters) {
    for (std::string& name : exposedParameters) _parameters.emplace(std::move(name), 0.0f);
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
    auto it = _parameters.find(name);
    if (it == _parameters.end()) return false;
    it->second = value;
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    auto it = _parameters.find(name);
    if (it == _parameters.end()) return false;
    value = it->second;
    return true;
}

float AudioMixer::LinearToDecibels(float linear) {
    if (!(linear > 0.0f)) return kSilenceDecibels;
    const float db = 20.0f * std::log10(linear);
    return db < kSilenceDecibels ? kSilenceDecibels : db;
}

float AudioMixer::DecibelsToLinear(float decibels) {
    if (decibels <= kSilenceDecibels) return 0.0f;
    return std::pow(10.0f, decibels / 20.0f);
}

namespace {
// Clips belong to the engine of the device that registered them.
struct ClipTable {
    explicit ClipTable(Engine&) {}
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;
};
EngineLocal<ClipTable> g_clips;
ClipTable& Table() {
    return g_clips.Get();
}
}  // namespace

void AudioClips::Register(std::string path) {
    auto& clips = Table().clips;
    if (clips.count(path)) return;
    auto clip = std::make_unique<AudioClip>();
    clip->name = path;
    clips.emplace(std::move(path), std::move(clip));
}

const AudioClip* AudioClips::Load(std::string_view path) {
    auto& clips = Table().clips;
    auto it = clips.find(path);
    return it == clips.end() ? nullptr : it->second.get();
}

void AudioClips::Clear() {
    Table().clips.clear();
}

}  // namespace loom::audio
