#pragma once
// The support form of the home menu: a problem type, a title and a text, sent
// to the backend's customer-service endpoint. The stored problem type is the
// backend's own label of that type, whatever the display language.
//
// Main thread only. Closes through the toggle registry's `EnquiryForm`.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backend/facade/APICustomerService.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewLogic.h"

namespace Quillmoor {

namespace EnquiryForm {
class UI_EnquiryFormView;
}

struct EnquiryFormData {
    std::optional<std::string> EnquiryType;
    std::optional<std::string> Title;
    std::optional<std::string> Content;

    bool IsAllRequiredFieldFilled() const { return MissingField().empty(); }
    // The first required field that is missing or empty; empty when none.
    std::string MissingField() const;
};

class EnquiryFormLogic : public SystemLogic {
public:
    using SystemLogic::SystemLogic;
    // The request of a filled form: platform, player, version and the day.
    static APIs::APICustomerService::APIEnquiryForm BuildRequest(const EnquiryFormData& data);
    // Today's local midnight read as a wall clock in UTC+8, in seconds from
    // 1970 with no further zone change: the backend groups enquiries by it.
    static int64_t EnquiryDaySeconds();
    // `onCompleted(false)` also when the request throws.
    void SubmitEnquiryForm(const EnquiryFormData& data, std::function<void(bool)> onCompleted);
};

class EnquiryFormViewLogic : public ViewLogic {
public:
    explicit EnquiryFormViewLogic(const ScreenInputs& in);
    ~EnquiryFormViewLogic() override;

    static std::string GetZHTWProblemTypeTranslation(int index);

    void CreatePopup(const ViewInfo* viewInfo) override;
    void AssignInputFields();
    void ResetEnquiryForm();
    const EnquiryFormData& data() const { return _enquiryFormData; }

private:
    void OnSubmitButtonClickedEvent();
    void SetSubmitActive(bool active);

    std::shared_ptr<EnquiryForm::UI_EnquiryFormView> _enquiryFormView;
    std::shared_ptr<EnquiryFormLogic> _logic;
    EnquiryFormData _enquiryFormData;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

void RegisterEnquiryScreen();

}  // namespace Quillmoor
