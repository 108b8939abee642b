#pragma once
// A mixer with named, exposed parameters in decibels (the volumes of its
// groups), and the clips that audio sources play. Headless, a mixer only
// keeps its values and a clip is a named reference; a sound backend reads
// both.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace loom::audio {

class AudioMixer {
public:
    // The parameters this mixer exposes, each starting at 0 dB.
    explicit AudioMixer(std::vector<std::string> exposedParameters);

    // False (nothing changes) for a parameter the mixer does not expose.
    bool SetFloat(std::string_view name, float value);
    bool GetFloat(std::string_view name, float& value) const;

    // Decibels of a linear level in [0, 1]; silence is the mixer's floor.
    static constexpr float kSilenceDecibels = -80.0f;
    static float LinearToDecibels(float linear);
    static float DecibelsToLinear(float decibels);

private:
    std::map<std::string, float, std::less<>> _parameters;
};

struct AudioClip {
    std::string name;
};

// The clips a run ships, found by their path ("Audio/Bgm/Theme"); content
// registers them.
class AudioClips {
public:
    static void Register(std::string path);
    // Null for a path that names no clip.
    static const AudioClip* Load(std::string_view path);
    static void Clear();
};

}  // namespace loom::audio
