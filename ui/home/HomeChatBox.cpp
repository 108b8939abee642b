/*
 * Connects the chat box to the home space: a widget builds the box in the phone view's slot on
 * opening and drops it on release, and a static hook passes quick-match requests from the chat to
 * the open home screen.
 */
#include "ui/home/HomeChatBox.h"

#include <memory>
#include <string>

#include "core/services/Logger.h"
#include "platform/ui/UIComponent.h"
#include "ui/home/HomeSpaceScreen.h"
#include "ui/home/HomeSpaceWidgets.h"
#include "ui/social/ChatBox.h"

namespace Quillmoor {

namespace {

class ChatBoxWidget final : public IHomeSpaceWidget {
public:
    void Open(HomeSpaceViewLogic& screen, loom::ui::UIComponent* phoneView) override {
        // The screen released the last box's subscriptions before this opening.
        _box.reset();
        // Without a phone view the widget holds no box, which Release allows for.
        if (!phoneView) return;
        _box = UI_ChatBox::InitInSlot(dynamic_cast<loom::ui::UIComponent*>(phoneView->GetChild("ChatBox")),
                                      screen.hub());
    }
    void Release(HomeSpaceViewLogic&) override {
        if (_box) _box->Reset();
        _box.reset();
    }

private:
    std::shared_ptr<UI_ChatBox> _box;
};

}  // namespace

void InstallHomeChatBox() {
    HomeSpaceWidgets::Install(HomeSpaceWidgetSlot::ChatBox, std::make_shared<ChatBoxWidget>());
    UI_ChatBox::tryStartQuickMatch = std::function<void(const std::string&)>([](const std::string& room) {
        // Looked up on each call rather than captured, because the hook stays installed while home
        // screens come and go.
        if (HomeSpaceViewLogic* home = HomeSpaceViewLogic::Instance()) {
            home->TryStartQuickMatch_Mobile(room);
        } else {
            Logger::LogWarning("ChatBox: no home space open to join " + room);
        }
    });
}

}  // namespace Quillmoor
