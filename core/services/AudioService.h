#pragma once
// The game's front to the audio middleware: a default emitter (the UI stage),
// the per-channel mute preference and the standard UI sounds.

#include <string>
#include <string_view>

#include "platform/engine/GameObject.h"

namespace Quillmoor {

class AudioService {
public:
    static void RegisterGameObj(loom::GameObject* gameObject);
    static void UnregisterGameObj(loom::GameObject* gameObject);
    // On the default emitter, the UI stage's scene object.
    static void PostEvent(std::string_view eventName);
    // A null or empty name does nothing.
    static void PostEvent(std::string_view eventName, loom::GameObject* gameObject);
    static void SetState(std::string_view stateName, std::string_view state);
    static void SetRTPCValue(std::string_view channel, float value);
    // Stores 1 in "Mute_" + channel and sets the channel to 0.
    static void MuteAudio(std::string_view channel);
    // Stores 0 in "Mute_" + channel and restores the channel's stored volume
    // (the float preference named like the channel, 100 when none).
    static void UnmuteAudio(std::string_view channel);

    static void PostButtonClickEvent() { PostEvent("Play_03000_UI_Click01"); }
    static void PostButtonCloseEvent() { PostEvent("Play_03001_UI_Close01"); }
    static void PostButtonConfirmEvent() { PostEvent("Play_03002_UI_Confirm01"); }
    static void PostButtonErrorEvent() { PostEvent("Play_03003_UI_Error01"); }
    static void PostNotificationEvent() { PostEvent("Play_03004_UI_Notification01"); }
};

}  // namespace Quillmoor
