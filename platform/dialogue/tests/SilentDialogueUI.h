#pragma once
// A dialogue UI that shows nothing, for tests that run conversations only for
// their scripts and messages.

#include <string>
#include <vector>

#include "platform/dialogue/DialogueUI.h"

namespace loom::dialogue::testing {

struct SilentDialogueUI final : IDialogueUI {
    void Open() override {}
    void Close() override {}
    void ShowSubtitle(const Subtitle&) override {}
    void HideSubtitle(const Subtitle&) override {}
    void ShowResponses(const Subtitle&, const std::vector<Response>&, float) override {}
    void HideResponses() override {}
    void ShowAlert(const std::string&, float) override {}
    void HideAlert() override {}
};

}  // namespace loom::dialogue::testing
