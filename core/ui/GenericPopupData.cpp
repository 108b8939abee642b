/*
 * Fills in popup descriptions and gives the enum values their names. Both setup methods return the
 * same object so that calls can be chained, and they set only what their own style uses, leaving
 * the other fields as they were.
 */
#include "core/ui/GenericPopupData.h"

namespace Quillmoor {

const char* ToString(ResponseStyle style) {
    return style == ResponseStyle::yesno ? "yesno" : "ok";
}
// The argument is ignored, as there is just one position; GenericToastViewLogic compares the
// result with "Top".
const char* ToString(ToastPosition) {
    return "Top";
}

GenericPopupData& GenericPopupData::SetupPopup(std::string title, std::string content,
                                               std::function<void()> onConfirmPressed,
                                               std::string okButtonText) {
    responseStyle_ = ResponseStyle::ok;
    Title = std::move(title);
    Content = std::move(content);
    OnConfirmPressed = std::move(onConfirmPressed);
    OkButtonText = std::move(okButtonText);
    return *this;
}

GenericPopupData& GenericPopupData::SetupPopupWithYesNo(std::string title, std::string content,
                                                        std::function<void()> onYesPressed,
                                                        std::function<void()> onNoPressed) {
    responseStyle_ = ResponseStyle::yesno;
    Title = std::move(title);
    Content = std::move(content);
    OnYesPressed = std::move(onYesPressed);
    OnNoPressed = std::move(onNoPressed);
    return *this;
}

// Takes effect only in the ok style and while Closable is true.
GenericPopupData& GenericPopupData::WithCloseButton() {
    ShowCloseButton = true;
    return *this;
}

}  // namespace Quillmoor
