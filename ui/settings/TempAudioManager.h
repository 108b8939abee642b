#pragma once
// Music and sound effects through the engine's own audio sources, beside the
// audio middleware, with a mixer whose three exposed volumes follow the
// stored preferences, mirrored into the interface's sound volume. One
// instance lives for the whole run.
//
// The preferences hold the settings screens' 0-100 slider levels; the mixer
// takes decibels, so every level is converted on its way in (0 is the
// mixer's silence), and the interface volume is the master level times the
// effects level, each as a fraction of 100.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"

namespace Quillmoor {

enum class OutPutGroup : int32_t { Master = 0, BGM = 1, SFX = 2 };

class TempAudioManager : public loom::Component {
public:
    LOOM_COMPONENT(TempAudioManager)

    static TempAudioManager* Instance() { return _instance; }

    // Scene set-up.
    loom::audio::AudioSource* BGMSource = nullptr;
    loom::audio::AudioSource* SFXSource = nullptr;
    loom::audio::AudioSource* SFXLoopSource = nullptr;
    std::shared_ptr<loom::audio::AudioMixer> audioMixer;
    std::vector<const loom::audio::AudioClip*> BGMClips;
    std::vector<const loom::audio::AudioClip*> SFXClips;

    // The mixer's parameter and the preference of a group; empty for a value
    // outside the three groups.
    static std::string_view ParameterName(OutPutGroup group);
    // A mixer with the three groups' parameters exposed.
    static std::shared_ptr<loom::audio::AudioMixer> MakeMixer();

    void SetUpAudioMixer();
    void PlayBGM(std::string_view name);
    void PlayerSfxOneShot(int32_t id, float volume);
    void PlaySfxLoop(int32_t id, float volume);
    void StopSfxLoop();
    // `value` is a 0-100 level: stored as it is, set on the mixer in decibels.
    void SetVolume(OutPutGroup group, float value);
    // The group's mixer parameter in decibels; 0 for other groups.
    float GetVolume(OutPutGroup group) const;

protected:
    void Awake() override;
    void Start() override { SetUpAudioMixer(); }
    void OnDestroy() override;

private:
    const loom::audio::AudioClip* SfxClip(int32_t id) const;
    static inline loom::DeviceSlot<TempAudioManager> _instance;
};

}  // namespace Quillmoor
