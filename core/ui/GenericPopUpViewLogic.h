#pragma once
// The one generic popup of the game: a title, a text and one or two buttons
// wired by the popup data's response style.

#include <memory>

#include "core/ui/ViewLogic.h"

namespace Quillmoor {
namespace GenericPopUp {
class UI_GenericPopUpView;
}

class GenericPopUpViewLogic : public ViewLogic {
public:
    using ViewLogic::ViewLogic;
    void CreatePopup(const ViewInfo* viewInfo) override;

private:
    std::shared_ptr<GenericPopUp::UI_GenericPopUpView> _view;
};

}  // namespace Quillmoor
