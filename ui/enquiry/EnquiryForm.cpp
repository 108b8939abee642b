/*
 * Runs the support form from input to the backend's reply. The view logic gathers the type as the
 * drop-down changes and the two texts on submit, checks that all three are filled, and hands them
 * to EnquiryFormLogic, which builds the request and sends it in a coroutine. The reply may come
 * after the form has closed, so the callback checks a shared flag before it touches the view.
 */
#include "ui/enquiry/EnquiryForm.h"

#include <exception>
#include <utility>

#include "backend/player/UserRuntimeData.h"
#include "core/services/Logger.h"
#include "core/settings/Const.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/GenericPopupData.h"
#include "core/ui/UIToggleMediator.h"
#include "core/util/TimeHelper.h"
#include "generated/ui/EnquiryForm.h"
#include "platform/engine/Application.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Task.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"

namespace Quillmoor {

namespace Const = Settings::Const;

namespace {

void ShowPopup(std::string title, std::string content) {
    auto popup = std::make_shared<GenericPopupData>();
    popup->SetupPopup(std::move(title), std::move(content));
    GenericPopUpHelper::ShowPopup(popup);
}

// Both parameters are taken by value because the coroutine can outlive its caller.
loom::Task<void> Send(APIs::APICustomerService::APIEnquiryForm request,
                      std::function<void(bool)> onCompleted) {
    bool result = false;
    try {
        result = co_await APIs::APICustomerService::SendCSReport(std::move(request));
    } catch (const std::exception& e) {
        // A refused or lost request is a failed send for the player too.
        Logger::LogError(std::string("EnquiryFormLogic: the enquiry was not sent: ") + e.what());
        result = false;
    }
    // Called outside the try block, so an exception thrown by the callback is not mistaken for a
    // failed send.
    if (onCompleted) onCompleted(result);
}

}  // namespace

// Checks in a fixed order and reports one field at a time: with an empty title and no content it
// returns "Title". The name goes straight into the popup shown to the player.
std::string EnquiryFormData::MissingField() const {
    if (!EnquiryType || EnquiryType->empty()) return "EnquiryType";
    if (!Title || Title->empty()) return "Title";
    if (!Content || Content->empty()) return "Content";
    return {};
}

// On a device at UTC+8, local midnight is 28,800 s before UTC midnight, so adding 28,800 gives a
// whole multiple of 86,400. On a UTC device the result is 28,800 past such a multiple.
int64_t EnquiryFormLogic::EnquiryDaySeconds() {
    const loom::DateTime now = loom::DateTime::Now();
    const auto midnight = loom::DateTime::FromParts(now.year(), now.month(), now.day(), 0, 0, 0, 0,
                                                    now.kind(), now.offsetMinutes());
    // If no midnight can be built from the parts, the current instant is used instead, so the
    // result then changes within the day.
    const int64_t instant = midnight ? midnight->ToUnixSeconds() : now.ToUnixSeconds();
    constexpr int64_t kUtcPlus8 = 8 * 3600;
    return instant + kUtcPlus8;
}

APIs::APICustomerService::APIEnquiryForm EnquiryFormLogic::BuildRequest(const EnquiryFormData& data) {
    APIs::APICustomerService::APIEnquiryForm r;
    r.title = data.Title.value_or(std::string());
    r.content = data.Content.value_or(std::string());
    r.transaction_id = std::string();
    r.platform = std::string(Const::IsAndroid ? "Android" : Const::IsIOS ? "iOS" : "Unknown");
    // Stays empty when there is no user, profile or username; the form is still sent.
    std::string player;
    if (auto* user = UserRuntimeData::Instance.get();
        user && user->playerProfile.Profile() && user->playerProfile.Profile()->username)
        player = *user->playerProfile.Profile()->username;
    r.player_id = player;
    r.time = EnquiryDaySeconds();
    r.version = loom::Application::version();
    return r;
}

void EnquiryFormLogic::SubmitEnquiryForm(const EnquiryFormData& data, std::function<void(bool)> onCompleted) {
    Send(BuildRequest(data), std::move(onCompleted));
}

EnquiryFormViewLogic::EnquiryFormViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
      _logic(LogicAs<EnquiryFormLogic>(in.logic)) {}

EnquiryFormViewLogic::~EnquiryFormViewLogic() {
    *_alive = false;
}

// The index is the drop-down's position, so the cases must keep the order of its items. Any other
// index gives an empty type, which MissingField treats as not filled in.
std::string EnquiryFormViewLogic::GetZHTWProblemTypeTranslation(int index) {
    switch (index) {
        case 0:
            return "帳號與登入問題";
        case 1:
            return "遊戲問題與錯誤";
        case 2:
            return "付款與儲值問題";
        case 3:
            return "遊戲建議與回饋";
        case 4:
            return "其他問題";
        default:
            return {};
    }
}

void EnquiryFormViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    ViewLogic::CreatePopup(viewInfo);
    _enquiryFormData = {};
    _enquiryFormView = RootAs<EnquiryForm::UI_EnquiryFormView>();
    if (!_enquiryFormView) {
        Logger::LogError("EnquiryFormViewLogic: the layout has no form view");
        // Leaves before any handler is set. The methods below use the view without a null check,
        // so they must not be called after this return.
        return;
    }
    tokenList.push_back(messageHub->Subscribe<ResponseUIToggleEvent>([this](ResponseUIToggleEvent& e) {
        if (e.UIToggle == EUIToggle::EnquiryForm && !e.CanToggleOn) CallRemoveSelf();
    }));
    auto& v = *_enquiryFormView;
    // The button only asks the registry to switch the form off; the subscription above removes the
    // view when the response arrives.
    v.m_BackButton->onClick.Set([] { UIToggleMediator::ToggleOff(EUIToggle::EnquiryForm); });
    auto* problem = v.m_ProblemDropDownMenu;
    problem->onChanged.Set([this, problem] {
        _enquiryFormData.EnquiryType = GetZHTWProblemTypeTranslation(problem->selectedIndex());
    });
    v.m_SubmitButton->onClick.Set([this] { OnSubmitButtonClickedEvent(); });
    ResetEnquiryForm();
}

void EnquiryFormViewLogic::AssignInputFields() {
    _enquiryFormData.Title = _enquiryFormView->m_Title->text();
    _enquiryFormData.Content = _enquiryFormView->m_Content->text();
}

void EnquiryFormViewLogic::SetSubmitActive(bool active) {
    _enquiryFormView->m_SubmitButton->SetGrayed(!active);
    _enquiryFormView->m_SubmitButton->SetTouchable(active);
}

// Needs the view found by CreatePopup. It also turns the submit button back on, which the submit
// path relies on once a reply is in.
void EnquiryFormViewLogic::ResetEnquiryForm() {
    auto& v = *_enquiryFormView;
    v.m_Title->SetText("");
    v.m_Content->SetText("");
    v.m_ProblemDropDownMenu->SetSelectedIndex(0);
    if (!v.m_ProblemDropDownMenu->items.empty())
        v.m_ProblemDropDownMenu->SetText(v.m_ProblemDropDownMenu->items[0]);
    // The shown choice is the chosen one: the first type without a change.
    _enquiryFormData.EnquiryType = GetZHTWProblemTypeTranslation(0);
    SetSubmitActive(true);
}

void EnquiryFormViewLogic::OnSubmitButtonClickedEvent() {
    AssignInputFields();
    // Disabled until the reply resets the form, so a second tap cannot send the same enquiry
    // twice.
    SetSubmitActive(false);
    if (!_enquiryFormData.IsAllRequiredFieldFilled()) {
        SetSubmitActive(true);
        ShowPopup("Failed", "Please fill in the " + _enquiryFormData.MissingField() + ".");
        return;
    }
    if (!_logic) return;
    // The popups use no member, so the player learns the result even if the form has closed. The
    // copied flag keeps the reset from running on a destroyed view.
    _logic->SubmitEnquiryForm(_enquiryFormData, [this, alive = _alive](bool result) {
        if (result)
            ShowPopup("Success", "Sent!");
        else
            ShowPopup("Failed", "Unable to Send!");
        if (*alive) ResetEnquiryForm();
    });
}

void RegisterEnquiryScreen() {
    UIService::SetLogicFactory("EnquiryFormLogic",
                               [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
                                   return std::make_shared<EnquiryFormLogic>(data, hub);
                               });
    UIService::SetViewLogicFactory(EViewLogicID::EnquiryForm, [](const ScreenInputs& in) {
        return std::make_shared<EnquiryFormViewLogic>(in);
    });
}

}  // namespace Quillmoor
