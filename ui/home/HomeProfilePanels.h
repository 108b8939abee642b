#pragma once
// The home-space screen's profile panels: the player's own profile card, the
// edit-profile panel with an icon per owned cat, and the onboarding step in
// which the player picks a display name. The name panel proposes a random
// name, keeps the name within the locale's length (10 UTF-16 units in
// Chinese, Japanese and Korean, else 20), sends it to the backend once at a
// time, then saves the next onboarding state and lets the screen's start
// queue go on. Names are plain text: control characters never reach the
// backend and the panels never read markup in them.
//
// Main thread only.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/localization/CustomLocale.h"
#include "platform/engine/Task.h"

namespace loom {
class GameObject;
}
namespace loom::ui {
class UIComponent;
class UIObject;
}  // namespace loom::ui

namespace Quillmoor {

namespace APIs {
class APIException;
}
class HomeSpaceViewLogic;
namespace Home {
class IsoCatDisplay;
}
namespace HomeSpace {
class UI_ProfilePanel;
class UI_EditProfilePanel;
class UI_FirstTimeSetPlayerNamePanel;
}  // namespace HomeSpace

class UI_EditProfilePanel;

class UI_ProfilePanel {
public:
    explicit UI_ProfilePanel(HomeSpace::UI_ProfilePanel* view) : _view(view) {}
    // At each opening of the screen, once both panels are linked.
    void Init();
    UI_EditProfilePanel* m_EditProfilePanel = nullptr;
    HomeSpace::UI_ProfilePanel* view() const { return _view; }

private:
    HomeSpace::UI_ProfilePanel* _view;
};

class UI_EditProfilePanel {
public:
    explicit UI_EditProfilePanel(HomeSpace::UI_EditProfilePanel* view) : _view(view) {}
    void Init();
    UI_ProfilePanel* m_ProfilePanel = nullptr;
    HomeSpace::UI_EditProfilePanel* view() const { return _view; }

private:
    HomeSpace::UI_EditProfilePanel* _view;
};

class UI_FirstTimeSetPlayerNamePanel {
public:
    static constexpr int MAX_CHAR = 20;
    static constexpr int MAX_CHAR_ZHJPKR = 10;

    explicit UI_FirstTimeSetPlayerNamePanel(std::shared_ptr<HomeSpace::UI_FirstTimeSetPlayerNamePanel> view);
    ~UI_FirstTimeSetPlayerNamePanel();
    UI_FirstTimeSetPlayerNamePanel(const UI_FirstTimeSetPlayerNamePanel&) = delete;
    UI_FirstTimeSetPlayerNamePanel& operator=(const UI_FirstTimeSetPlayerNamePanel&) = delete;

    void Init(std::function<void()> onConfirmNameSuccess, HomeSpaceViewLogic* homeSpaceViewLogic,
              loom::ui::UIObject* loading);
    static bool IsChineseJapaneseKorean();
    static int MaxChars() { return IsChineseJapaneseKorean() ? MAX_CHAR_ZHJPKR : MAX_CHAR; }

    void RandomNameButtonOnClick();
    void DisplayNameInputBoxOnChanged();
    void ConfirmNameButtonOnClick();
    void EnableConfirmNameButton(bool isEnabled);
    void OnConfirmNameFail(const APIs::APIException* apiException, const std::exception* exception);

    // The name as it may be shown and sent: without control characters and
    // cut to `limit` UTF-16 units before a character that would not fit.
    static std::string PlainName(std::string_view text, int limit);
    static int Utf16Length(std::string_view text);

    HomeSpace::UI_FirstTimeSetPlayerNamePanel* view() const { return _view.get(); }

private:
    loom::Task<void> OnConfirmNameSuccess();
    void SetupDisplayMirel();
    void OnCatDisplaySet(loom::GameObject* cat, Home::IsoCatDisplay* display);

    std::shared_ptr<HomeSpace::UI_FirstTimeSetPlayerNamePanel> _view;
    std::optional<Localization::Models::RandomPlayerName> _randomPlayerName;
    std::function<void()> _onConfirmNameSuccess;
    bool _isConfirmNameButtonCooldown = false;
    loom::ui::UIObject* _loading = nullptr;
    HomeSpaceViewLogic* _homeSpaceViewLogic = nullptr;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Puts the profile panels under their home-space widget slot; at boot.
void InstallHomeProfilePanels();

}  // namespace Quillmoor
