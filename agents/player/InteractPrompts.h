#pragma once
// The world-space prompt above a usable thing (a button on phones, a
// banner elsewhere) with an optional hint that, once used, can stay hidden
// for good on this device; and the plainest interactable scene objects.

#include <functional>
#include <string>
#include <vector>

#include "agents/player/Interaction.h"
#include "platform/engine/Component.h"

namespace loom {
class GameObject;
}

namespace Quillmoor::Agents {

class InteractUI final : public loom::Component {
public:
    LOOM_COMPONENT(InteractUI)

    std::string _hintText;
    bool _showHintOnceOnly = false;
    std::string _playerPrefKey;
    loom::GameObject* _interactButton = nullptr;
    loom::GameObject* _interactBanner = nullptr;
    loom::GameObject* _hintBanner = nullptr;
    // The platform the prompt is for; the build's by default.
    bool isMobile;

    InteractUI();
    void ShowInteractableUI();
    void HideInteractableUI();
    void TryHideHintOnSuccessfulInteract();

    bool IsHintShowing() const;
    bool IsHintShownBefore() const;
    void SetHintAsShown();
    void ResetPlayerPref();
    std::string GetPlayerPrefHintKey() const;
    static const char* GetPlayerPrefHintKeySuffix() { return "-WasHintShownBefore-v1.0.0"; }
    // Decides the hint; runs at start.
    void TryShowHintUI();

protected:
    void Start() override;

private:
    static void SetShown(loom::GameObject* object, bool shown);
};

// A plain usable scene object: its prompt, and an event when used.
class InteractableObject : public loom::Component, public IInteractable {
public:
    LOOM_COMPONENT(InteractableObject)

    InteractUI* _pressToInteractUI = nullptr;
    std::function<void()> OnInteracted;

    loom::Transform* Local_GetTransform() override { return transform(); }
    bool Network_IsInteractable() override { return _isInteractable; }
    void Network_SetInteractable(bool value) { _isInteractable = value; }
    void Local_ShowInteractableUI(bool) override {
        if (_pressToInteractUI) _pressToInteractUI->ShowInteractableUI();
    }
    void Local_HideInteractableUI() override {
        if (_pressToInteractUI) _pressToInteractUI->HideInteractableUI();
    }
    void Local_OnInteract(loom::net::PlayerRef) override {}
    void Local_OnEnterInteractRange(loom::net::PlayerRef) override {}
    void Local_OnExitInteractRange(loom::net::PlayerRef) override {}
    void Server_OnEnterInteractRange(loom::net::PlayerRef) override {}
    void Server_OnExitInteractRange(loom::net::PlayerRef) override {}
    void Network_OnInteract(loom::net::NetworkRunner*, loom::net::PlayerRef) override {
        if (OnInteracted) OnInteracted();
    }

private:
    bool _isInteractable = true;
};

}  // namespace Quillmoor::Agents
