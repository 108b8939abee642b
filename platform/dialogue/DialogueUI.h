#pragma once
// What the dialogue manager shows and what the game implements to show it:
// the conversation interface (one per view: the player's panel, the
// mission-control box, a recording fake in tests) and the bark interface.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"

namespace loom::dialogue {

struct CharacterInfo {
    std::string name;         // actor name in the database
    std::string displayName;  // in the current language
    Handle<GameObject> object;
    bool isPlayer = false;
};

// One line: who says it to whom, and its text in the current language.
struct Subtitle {
    CharacterInfo speakerInfo;
    CharacterInfo listenerInfo;
    std::string formattedText;
    std::string conversationTitle;
    int entryId = 0;
};

// One choice. `conversationId` and `entryId` say which offer it answers; the
// manager only accepts a response of the offer it is waiting for.
struct Response {
    std::string formattedText;
    bool enabled = true;
    uint64_t conversationId = 0;
    int entryId = 0;
};

class IDialogueUI {
public:
    virtual ~IDialogueUI() = default;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void ShowSubtitle(const Subtitle& subtitle) = 0;
    virtual void HideSubtitle(const Subtitle& subtitle) = 0;
    // `timeout` in seconds; 0 waits for a choice however long it takes.
    virtual void ShowResponses(const Subtitle& subtitle, const std::vector<Response>& responses,
                               float timeout) = 0;
    virtual void HideResponses() = 0;
    virtual void ShowQTEIndicator(int /*index*/) {}
    virtual void HideQTEIndicator(int /*index*/) {}
    virtual void ShowAlert(const std::string& message, float duration) = 0;
    virtual void HideAlert() = 0;

    // Raised by the UI with itself as sender when the player picks a response.
    // Handlers may be added and removed while it is being raised.
    Signal<IDialogueUI*, const Response&> selectedResponse;
};

class IBarkUI {
public:
    virtual ~IBarkUI() = default;
    virtual void Bark(const Subtitle& subtitle) = 0;
    virtual bool isPlaying() const = 0;
    virtual void Hide() = 0;
};

}  // namespace loom::dialogue
