/*
 * Forwards sound calls to the audio engine and keeps each channel's mute flag in the player
 * preferences, apart from its volume.
 */
#include "core/services/AudioService.h"

#include "platform/audio/AudioEngine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor {
void AudioService::RegisterGameObj(loom::GameObject* o) {
    loom::audio::AudioEngine::RegisterGameObj(o);
}

void AudioService::UnregisterGameObj(loom::GameObject* o) {
    loom::audio::AudioEngine::UnregisterGameObj(o);
}

void AudioService::PostEvent(std::string_view eventName) {
    PostEvent(eventName, loom::ui::UIRoot::inst()->stageObject());
}

void AudioService::PostEvent(std::string_view eventName, loom::GameObject* gameObject) {
    // Both overloads end here, so this one check covers the default emitter too.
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
    // The stored volume is left alone so that unmuting can bring it back: with 60 stored, muting
    // sends 0 and UnmuteAudio later sends 60.
    loom::PlayerPrefs::SetInt("Mute_" + std::string(channel), 1);
    SetRTPCValue(channel, 0.0f);
}

void AudioService::UnmuteAudio(std::string_view channel) {
    loom::PlayerPrefs::SetInt("Mute_" + std::string(channel), 0);
    SetRTPCValue(channel, loom::PlayerPrefs::GetFloat(channel, 100.0f));
}

}  // namespace Quillmoor
