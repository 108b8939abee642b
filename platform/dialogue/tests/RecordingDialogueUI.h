/*
 * Each override appends one string to calls in the order the calls arrive, so a test can compare a
 * conversation's course as plain text. ShowResponses also keeps its choices, and Choose raises
 * selectedResponse with one of them to send control back as a click would.
 */
#pragma once
// A dialogue UI that writes down every call, for tests.

#include <string>
#include <vector>

#include "platform/dialogue/DialogueUI.h"

namespace loom::dialogue::testing {

class RecordingDialogueUI : public IDialogueUI {
public:
    void Open() override { calls.push_back("Open"); }
    void Close() override { calls.push_back("Close"); }
    void ShowSubtitle(const Subtitle& s) override {
        calls.push_back("Subtitle " + s.speakerInfo.displayName + " to " + s.listenerInfo.displayName + ": " +
                        s.formattedText);
    }
    void HideSubtitle(const Subtitle&) override { calls.push_back("HideSubtitle"); }
    void ShowResponses(const Subtitle&, const std::vector<Response>& r, float timeout) override {
        responses = r;
        std::string line = "Responses";
        for (const auto& x : r)
            line += std::string(" [") + x.formattedText + (x.enabled ? "" : " (disabled)") + "]";
        // The cast drops the fraction. Choices Yes and a disabled No with a timeout of 5.9 give
        // "Responses [Yes] [No (disabled)] timeout 5".
        if (timeout > 0) line += " timeout " + std::to_string(static_cast<int>(timeout));
        calls.push_back(line);
    }
    void HideResponses() override { calls.push_back("HideResponses"); }
    void ShowAlert(const std::string& message, float) override { calls.push_back("Alert " + message); }
    void HideAlert() override { calls.push_back("HideAlert"); }

    // What the player's click on choice `index` does.
    void Choose(size_t index) { selectedResponse.Raise(this, responses.at(index)); }

    std::vector<std::string> calls;
    // HideResponses does not clear this list, and Choose throws std::out_of_range for an index
    // past its end.
    std::vector<Response> responses;
};

}  // namespace loom::dialogue::testing
