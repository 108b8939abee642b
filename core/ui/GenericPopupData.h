/*
 * Carries a popup's texts, callbacks and options from the caller to GenericPopUpViewLogic, which
 * reads them while it builds the popup and when a button is pressed. The response style is private
 * and changes only through the two setup methods, which keeps it in step with the callbacks they
 * set.
 */
#pragma once
// The description of one generic popup, set up with the fluent methods.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/hub/EventType.h"

namespace Quillmoor {

enum class ResponseStyle : int32_t { ok = 0, yesno = 1 };
const char* ToString(ResponseStyle style);

enum class ToastPosition : int32_t { Top = 0 };
const char* ToString(ToastPosition position);

class GenericPopupData {
public:
    std::string Title;
    std::string Content;
    std::string OkButtonText;  // empty keeps the component's label
    // Runs in the ok style only. All three callbacks may be empty, as the popup tests each before
    // calling it.
    std::function<void()> OnConfirmPressed;
    std::function<void()> OnYesPressed;
    std::function<void()> OnNoPressed;
    bool ShowCloseButton = false;
    // Read in the ok style only: false keeps the popup open after the enter button.
    bool Closable = true;
    ResponseStyle responseStyle() const { return responseStyle_; }

    GenericPopupData& SetupPopup(std::string title, std::string content,
                                 std::function<void()> onConfirmPressed = {}, std::string okButtonText = {});
    GenericPopupData& SetupPopupWithYesNo(std::string title, std::string content,
                                          std::function<void()> onYesPressed,
                                          std::function<void()> onNoPressed);
    GenericPopupData& WithCloseButton();

private:
    ResponseStyle responseStyle_ = ResponseStyle::ok;
};

// Published each time a generic popup is shown.
struct GenericPopupStartLogEvent {
    QM_EVENT(GenericPopupStartLogEvent);
    std::string Title;
    std::string Content;
};

}  // namespace Quillmoor
