/*
 * Connects the redeem-code widgets to the clipboard and to the redeem request. Three controllers
 * carry the state: `m_hasInputed` follows the text, `m_invalidCode` shows a refusal and
 * `m_isComplete` a success. Setting the text from code is paired with setting `m_hasInputed` by
 * hand, and the paste button relies on that to choose between clearing and pasting.
 */
#include "ui/shop/EnterRedeemCodeView.h"

#include <exception>

#include "core/ui/ViewHelper.h"
#include "generated/ui/HomeSpace.h"
#include "platform/engine/Clipboard.h"
#include "shop/rewards/RedeemCode.h"

namespace Quillmoor {

void UI_EnterRedeemCodeView::Init() {
    auto& v = *view_;
    v.m_CancelButton->onClick.Add([this] {
        ResetUI();
        Hide();
    });
    v.m_CloseButton->onClick.Add([this] {
        ResetUI();
        Hide();
    });
    v.m_GoToMailButton->onClick.Add([this] {
        ViewHelper::AddPopup(EViewLogicID::MailBox);
        Hide();
    });
    v.m_ConfirmButton->onClick.Add([this] { CheckRedeemCode(); });
    // Touching the input takes the invalid mark away, so the message doesn't stay beside a code
    // that is being corrected.
    v.m_InputCodeText->onClick.Add([this] { view_->m_invalidCode->SetSelectedIndex(0); });
    v.m_InputCodeText->onChanged.Add(
        [this] { view_->m_hasInputed->SetSelectedIndex(view_->m_InputCodeText->text().empty() ? 0 : 1); });
    v.m_InputTextButton->onClick.Add([this] { InputTextButtonOnClick(); });
}

void UI_EnterRedeemCodeView::Hide() {
    view_->SetVisible(false);
}

void UI_EnterRedeemCodeView::ResetUI() {
    view_->m_InputCodeText->SetText("");
    view_->m_hasInputed->SetSelectedIndex(0);
    view_->m_isComplete->SetSelectedIndex(0);
    view_->m_invalidCode->SetSelectedIndex(0);
}

void UI_EnterRedeemCodeView::InputTextButtonOnClick() {
    view_->m_invalidCode->SetSelectedIndex(0);
    if (view_->m_hasInputed->selectedIndex() == 1) {
        view_->m_InputCodeText->SetText("");
        view_->m_hasInputed->SetSelectedIndex(0);
        return;
    }
    const std::string text = RedeemCode::PastedText(loom::Clipboard::systemCopyBuffer());
    // When `PastedText` gives nothing usable, the input and its state stay as they were.
    if (text.empty()) return;
    view_->m_InputCodeText->SetText(text);
    view_->m_hasInputed->SetSelectedIndex(1);
}

loom::Task<void> UI_EnterRedeemCodeView::CheckRedeemCode() {
    // Closing the home space can destroy this view while the request runs, so the flag is tested
    // after the await and before `view_` is used.
    std::weak_ptr<bool> alive = alive_;
    Nullable<RedeemCodeData> answer;
    try {
        auto request = RedeemCode::Redeem(view_->m_InputCodeText->text());
        answer = co_await request;
    } catch (const std::exception&) {
        // Nobody signed in: refused before sending (logged); the view stays as it is.
        co_return;
    }
    if (alive.expired()) co_return;
    if (answer) {
        view_->m_isComplete->SetSelectedIndex(1);
    } else {
        view_->m_invalidCode->SetSelectedIndex(1);
    }
}

}  // namespace Quillmoor
