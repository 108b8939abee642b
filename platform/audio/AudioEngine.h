#pragma once
// The audio middleware stand-in: events posted by name on emitter objects,
// state groups, switches, real-time parameters and a global volume. Sound
// itself is a backend's business; the one always present records every call,
// so tests and headless runs can read what the game asked to hear.
//
// Emitters are scene objects. Posting on an object that is not registered
// registers it first; a destroyed emitter is forgotten. Posting without an
// emitter uses the default emitter (the UI stage, once the UI layer runs).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"

namespace loom {
class Engine;
}

namespace loom::audio {

// Identifies one posted event; 0 means nothing was posted.
using PlayingId = uint32_t;

struct AudioCall {
    enum class Kind { Post, State, Switch, Parameter, Register, Unregister, Volume };
    Kind kind = Kind::Post;
    std::string name;   // event, state group, switch group or parameter
    std::string value;  // state or switch value
    float number = 0.0f;
    int64_t emitter = 0;  // instance id of the emitter object, 0 for global calls
    std::string emitterName;
    PlayingId playingId = 0;
};

// Receives every call that passed the checks; sound output would live here.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void Handle(const AudioCall& call) = 0;
};

class AudioEngine {
public:
    static bool RegisterGameObj(GameObject* emitter);
    static bool UnregisterGameObj(GameObject* emitter);
    static bool IsRegistered(const GameObject* emitter);
    // Whether the emitter of that instance id is registered and its object exists.
    static bool IsRegisteredId(int64_t instanceId);
    // Registered emitters whose objects still exist.
    static int EmitterCount();

    static void SetDefaultEmitter(GameObject* emitter);
    static GameObject* defaultEmitter();

    // An empty name, or no emitter and no default emitter, posts nothing.
    static PlayingId PostEvent(std::string_view eventName, GameObject* emitter);
    static PlayingId PostEvent(std::string_view eventName) { return PostEvent(eventName, defaultEmitter()); }

    static void SetState(std::string_view group, std::string_view state);
    static std::optional<std::string> GetState(std::string_view group);
    static void SetSwitch(std::string_view group, std::string_view value, GameObject* emitter);
    static std::optional<std::string> GetSwitch(std::string_view group, const GameObject* emitter);
    // Global when `emitter` is null.
    static void SetRTPCValue(std::string_view parameter, float value, GameObject* emitter = nullptr);
    static std::optional<float> GetRTPCValue(std::string_view parameter, const GameObject* emitter = nullptr);

    // 0 (silent) to 1.
    static void SetGlobalVolume(float volume);
    static float globalVolume();

    // Every accepted call of the current engine, in order.
    static const std::vector<AudioCall>& Calls();
    static std::vector<std::string> PostedEvents();
    static int PostCount(std::string_view eventName);
    static void ClearCalls();

    // An extra backend (a real sound output); the recorder stays.
    static void SetBackend(std::shared_ptr<AudioBackend> backend);
};

}  // namespace loom::audio
