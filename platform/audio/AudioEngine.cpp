#include "platform/audio/AudioEngine.h"

#include <algorithm>
#include <map>

#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Mathf.h"

namespace loom::audio {
namespace {

struct Emitter {
    Handle<GameObject> object;
    std::map<std::string, std::string, std::less<>> switches;
    std::map<std::string, float, std::less<>> parameters;
};

struct AudioState {
    explicit AudioState(Engine& e) : engine_(e) {}
    Engine& engine() const { return engine_; }

    Engine& engine_;
    std::map<int64_t, Emitter> emitters;
    Handle<GameObject> defaultEmitter;
    std::map<std::string, std::string, std::less<>> states;
    std::map<std::string, float, std::less<>> parameters;
    float volume = 1.0f;
    PlayingId nextId = 0;
    std::vector<AudioCall> calls;
    std::shared_ptr<AudioBackend> backend;

    void Record(AudioCall call) {
        if (backend) backend->Handle(call);
        calls.push_back(std::move(call));
    }
    // Drops emitters whose object is gone.
    void Sweep() {
        std::erase_if(emitters, [](const auto& e) { return !e.second.object; });
    }
    Emitter* Find(const GameObject* o) {
        if (!o) return nullptr;
        auto it = emitters.find(o->GetInstanceID());
        if (it == emitters.end() || !it->second.object) return nullptr;
        return &it->second;
    }
};

EngineLocal<AudioState> g_state;

AudioState& State() {
    return g_state.Get();
}

AudioCall Call(AudioCall::Kind kind, std::string_view name, const GameObject* emitter) {
    AudioCall c;
    c.kind = kind;
    c.name = std::string(name);
    if (emitter) {
        c.emitter = emitter->GetInstanceID();
        c.emitterName = emitter->name();
    }
    return c;
}

}  // namespace

bool AudioEngine::RegisterGameObj(GameObject* emitter) {
    if (!emitter || emitter->IsDestroying()) return false;
    auto& s = State();
    s.Sweep();
    if (s.Find(emitter)) return true;
    s.emitters[emitter->GetInstanceID()].object = emitter;
    s.Record(Call(AudioCall::Kind::Register, emitter->name(), emitter));
    return true;
}

bool AudioEngine::UnregisterGameObj(GameObject* emitter) {
    if (!emitter) return false;
    auto& s = State();
    auto it = s.emitters.find(emitter->GetInstanceID());
    if (it == s.emitters.end()) return false;
    s.emitters.erase(it);
    s.Record(Call(AudioCall::Kind::Unregister, emitter->name(), emitter));
    return true;
}

bool AudioEngine::IsRegistered(const GameObject* emitter) {
    return State().Find(emitter) != nullptr;
}

bool AudioEngine::IsRegisteredId(int64_t instanceId) {
    auto& emitters = State().emitters;
    auto it = emitters.find(instanceId);
    return it != emitters.end() && it->second.object;
}

int AudioEngine::EmitterCount() {
    auto& s = State();
    s.Sweep();
    return static_cast<int>(s.emitters.size());
}

void AudioEngine::SetDefaultEmitter(GameObject* emitter) {
    State().defaultEmitter = emitter;
}

GameObject* AudioEngine::defaultEmitter() {
    return State().defaultEmitter.Get();
}

PlayingId AudioEngine::PostEvent(std::string_view eventName, GameObject* emitter) {
    if (eventName.empty() || !emitter || emitter->IsDestroying()) return 0;
    auto& s = State();
    if (!s.Find(emitter)) RegisterGameObj(emitter);
    auto c = Call(AudioCall::Kind::Post, eventName, emitter);
    c.playingId = ++s.nextId;
    c.number = s.volume;
    s.Record(c);
    return c.playingId;
}

void AudioEngine::SetState(std::string_view group, std::string_view state) {
    auto& s = State();
    s.states[std::string(group)] = std::string(state);
    auto c = Call(AudioCall::Kind::State, group, nullptr);
    c.value = std::string(state);
    s.Record(std::move(c));
}

std::optional<std::string> AudioEngine::GetState(std::string_view group) {
    auto& s = State();
    auto it = s.states.find(group);
    if (it == s.states.end()) return std::nullopt;
    return it->second;
}

void AudioEngine::SetSwitch(std::string_view group, std::string_view value, GameObject* emitter) {
    if (!emitter) return;
    auto& s = State();
    if (!s.Find(emitter)) RegisterGameObj(emitter);
    auto* e = s.Find(emitter);
    if (!e) return;
    e->switches[std::string(group)] = std::string(value);
    auto c = Call(AudioCall::Kind::Switch, group, emitter);
    c.value = std::string(value);
    s.Record(std::move(c));
}

std::optional<std::string> AudioEngine::GetSwitch(std::string_view group, const GameObject* emitter) {
    auto* e = State().Find(emitter);
    if (!e) return std::nullopt;
    auto it = e->switches.find(group);
    if (it == e->switches.end()) return std::nullopt;
    return it->second;
}

void AudioEngine::SetRTPCValue(std::string_view parameter, float value, GameObject* emitter) {
    auto& s = State();
    if (emitter) {
        if (!s.Find(emitter)) RegisterGameObj(emitter);
        auto* e = s.Find(emitter);
        if (!e) return;
        e->parameters[std::string(parameter)] = value;
    } else {
        s.parameters[std::string(parameter)] = value;
    }
    auto c = Call(AudioCall::Kind::Parameter, parameter, emitter);
    c.number = value;
    s.Record(std::move(c));
}

std::optional<float> AudioEngine::GetRTPCValue(std::string_view parameter, const GameObject* emitter) {
    auto& s = State();
    if (emitter) {
        auto* e = s.Find(emitter);
        if (e) {
            auto it = e->parameters.find(parameter);
            if (it != e->parameters.end()) return it->second;
        }
    }
    auto it = s.parameters.find(parameter);
    if (it == s.parameters.end()) return std::nullopt;
    return it->second;
}

void AudioEngine::SetGlobalVolume(float volume) {
    auto& s = State();
    s.volume = Mathf::Clamp01(volume);
    auto c = Call(AudioCall::Kind::Volume, "GlobalVolume", nullptr);
    c.number = s.volume;
    s.Record(std::move(c));
}

float AudioEngine::globalVolume() {
    return State().volume;
}

const std::vector<AudioCall>& AudioEngine::Calls() {
    return State().calls;
}

std::vector<std::string> AudioEngine::PostedEvents() {
    std::vector<std::string> out;
    for (auto& c : State().calls) {
        if (c.kind == AudioCall::Kind::Post) out.push_back(c.name);
    }
    return out;
}

int AudioEngine::PostCount(std::string_view eventName) {
    auto& calls = State().calls;
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const AudioCall& c) {
        return c.kind == AudioCall::Kind::Post && c.name == eventName;
    }));
}

void AudioEngine::ClearCalls() {
    State().calls.clear();
}

void AudioEngine::SetBackend(std::shared_ptr<AudioBackend> backend) {
    State().backend = std::move(backend);
}

}  // namespace loom::audio
