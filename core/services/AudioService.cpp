#include "core/services/AudioService.h"

#include <map>

#include "platform/audio/AudioEngine.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor {
namespace {

AudioService::Preferences MemoryPreferences() {
    auto ints = std::make_shared<std::map<std::string, int>>();
    auto floats = std::make_shared<std::map<std::string, float>>();
    AudioService::Preferences p;
    p.SetInt = [ints](const std::string& k, int v) { (*ints)[k] = v; };
    p.GetInt = [ints](const std::string& k, int d) {
        auto it = ints->find(k);
        return it == ints->end() ? d : it->second;
    };
    p.GetFloat = [floats](const std::string& k, float d) {
        auto it = floats->find(k);
        return it == floats->end() ? d : it->second;
    };
    return p;
}

}  // namespace

AudioService::Preferences& AudioService::preferences() {
    static Preferences p = MemoryPreferences();
    return p;
}

void AudioService::SetPreferences(Preferences p) { preferences() = std::move(p); }

void AudioService::RegisterGameObj(loom::GameObject* o) { loom::audio::AudioEngine::RegisterGameObj(o); }

void AudioService::UnregisterGameObj(loom::GameObject* o) { loom::audio::AudioEngine::UnregisterGameObj(o); }

void AudioService::PostEvent(std::string_view eventName) {
    PostEvent(eventName, loom::ui::UIRoot::inst()->stageObject());
}

void AudioService::PostEvent(std::string_view eventName, loom::GameObject* gameObject) {
    if (eventName.empty()) return;
    loom::audio::AudioEngine::PostEvent(eventName, gameObject);
}

void AudioService::SetState(std::string_view stateName, std::string_view state) {
    loom::audio::AudioEngine::SetState(stateName, state);
}

void AudioService::SetRTPCValue(std::string_view channel, float value) {
    loom::audio::AudioEngine::SetRTPCValue(channel, value);
}

void AudioService::MuteAudio(std::string_view channel) {
    preferences().SetInt("Mute_" + std::string(channel), 1);
    SetRTPCValue(channel, 0.0f);
}

void AudioService::UnmuteAudio(std::string_view channel) {
    preferences().SetInt("Mute_" + std::string(channel), 0);
    SetRTPCValue(channel, preferences().GetFloat(std::string(channel), 100.0f));
}

}  // namespace Quillmoor
