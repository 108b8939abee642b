#include "agents/player/InteractPrompts.h"

#include "core/services/Logger.h"
#include "core/settings/Const.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"

namespace Quillmoor::Agents {

InteractUI::InteractUI() : isMobile(Settings::Const::IsMobile) {}

void InteractUI::SetShown(loom::GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}

void InteractUI::Start() {
    TryShowHintUI();
    HideInteractableUI();
}

void InteractUI::ShowInteractableUI() { SetShown(isMobile ? _interactButton : _interactBanner, true); }

void InteractUI::HideInteractableUI() {
    SetShown(_interactButton, false);
    SetShown(_interactBanner, false);
}

bool InteractUI::IsHintShowing() const { return _hintBanner && _hintBanner->activeSelf(); }

bool InteractUI::IsHintShownBefore() const {
    return !_playerPrefKey.empty() && loom::PlayerPrefs::GetInt(GetPlayerPrefHintKey(), 0) == 1;
}

std::string InteractUI::GetPlayerPrefHintKey() const {
    if (!_showHintOnceOnly || _playerPrefKey.empty())
        Logger::LogError("InteractUI: a once-only hint needs its preference key");
    return _playerPrefKey + GetPlayerPrefHintKeySuffix();
}

void InteractUI::TryShowHintUI() {
    const bool show = !_hintText.empty() && (!_showHintOnceOnly || !IsHintShownBefore());
    SetShown(_hintBanner, show);
}

void InteractUI::TryHideHintOnSuccessfulInteract() {
    if (!IsHintShowing() || !_showHintOnceOnly) return;
    SetShown(_hintBanner, false);
    SetHintAsShown();
}

void InteractUI::SetHintAsShown() {
    const std::string key = GetPlayerPrefHintKey();
    loom::PlayerPrefs::SetInt(key, 1);
    loom::PlayerPrefs::Save();
    Logger::Log("InteractUI: hint recorded as shown, key " + key + ", exists " +
                (loom::PlayerPrefs::HasKey(key) ? "true" : "false") + ", value " +
                std::to_string(loom::PlayerPrefs::GetInt(key)));
}

void InteractUI::ResetPlayerPref() {
    const std::string key = GetPlayerPrefHintKey();
    loom::PlayerPrefs::SetInt(key, 0);
    loom::PlayerPrefs::Save();
    Logger::Log("InteractUI: hint reset, key " + key + ", value " + std::to_string(loom::PlayerPrefs::GetInt(key)));
}

}  // namespace Quillmoor::Agents
