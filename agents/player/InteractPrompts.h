#pragma once
// The world-space prompt above a usable thing (a button on phones, a
// banner elsewhere) with an optional hint that, once used, can stay hidden
// for good on this device; and the plainest interactable scene objects.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "agents/player/Interaction.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Signal.h"

namespace loom {
class GameObject;
}
namespace loom::physics {
class Collider2D;
}
namespace Quillmoor {
class EventCommand;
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

// A hold button without hint or platform choice (the hold-to-revive
// button): the screen's pointer handling calls the press and release.
class SimpleInteractUI final : public loom::Component {
public:
    LOOM_COMPONENT(SimpleInteractUI)

    loom::GameObject* _interactButton = nullptr;
    std::function<void()> OnPressed;
    std::function<void()> OnReleased;

    void ShowInteractableUI();
    void HideInteractableUI();
    void SetInteractable(bool isInteractable) { _isInteractable = isInteractable; }
    bool IsInteractable() const { return _isInteractable; }
    void OnPointerDown() {
        if (OnPressed) OnPressed();
    }
    void OnPointerUp() {
        if (OnReleased) OnReleased();
    }

private:
    bool _isInteractable = true;
};

// A usable scene object that runs its event commands on this device, at
// most once a second, and refuses while quick matchmaking runs.
class InteractEventTrigger final : public loom::Component, public IInteractable {
public:
    LOOM_COMPONENT(InteractEventTrigger)

    InteractUI* _pressToInteractUI = nullptr;
    std::vector<std::shared_ptr<EventCommand>> _eventCommands;

    loom::Transform* Local_GetTransform() override { return transform(); }
    bool Network_IsInteractable() override { return !_isMatchmaking && _isInteractable; }
    void Network_SetInteractable(bool value) { _isInteractable = value; }
    void Local_ShowInteractableUI(bool) override {
        if (_pressToInteractUI) _pressToInteractUI->ShowInteractableUI();
    }
    void Local_HideInteractableUI() override {
        if (_pressToInteractUI) _pressToInteractUI->HideInteractableUI();
    }
    // A press while the last one's routine runs is ignored.
    void Local_OnInteract(loom::net::PlayerRef player) override;
    void Local_OnEnterInteractRange(loom::net::PlayerRef) override {}
    void Local_OnExitInteractRange(loom::net::PlayerRef) override {}
    void Server_OnEnterInteractRange(loom::net::PlayerRef) override {}
    void Server_OnExitInteractRange(loom::net::PlayerRef) override {}
    void Network_OnInteract(loom::net::NetworkRunner*, loom::net::PlayerRef) override {}

    bool IsMatchmaking() const { return _isMatchmaking; }
    bool IsRunning() const { return _running; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    loom::Routine Interacting();

    bool _isMatchmaking = false;
    bool _isInteractable = true;
    bool _running = false;
    bool _subscribed = false;
    loom::SignalConnection _matchmakingConnection = 0;
};

// The shipped prompt ("InteractUI": a world-space canvas with the phone's
// button, the desktop banner and the hint banner) and a test station that
// carries it with a once-only hint. `RegisterAgentTemplates` registers both.
inline constexpr std::string_view InteractUITemplate = "InteractUI";
inline constexpr std::string_view TestStationTemplate = "TestStation";
inline constexpr std::string_view TestStationHintKey = "TestStation";
// Builds the prompt on `root`; no hint when `hintText` is empty.
InteractUI* BuildInteractUI(loom::GameObject& root, std::string hintText, bool showHintOnceOnly,
                            std::string playerPrefKey);
void RegisterInteractTemplates();

// Whether a collider belongs to a networked player (or one of the player's
// side, AI cats included).
namespace NetworkInteractUtilities {
// With `checkPlayerFeet` the collider must be tagged "PlayerFeet", else its
// parent "Player"; the parent must carry a networked object.
bool IsNetworkPlayer(loom::net::NetworkRunner* runner, loom::physics::Collider2D* collider,
                     bool checkPlayerFeet);
// With `checkPlayerFeet` the collider must be tagged "NPCFeet" or
// "PlayerFeet" and belong to a player-side cat; without, as above.
bool IsNetworkPlayerOrAICat(loom::net::NetworkRunner* runner, loom::physics::Collider2D* collider,
                            bool checkPlayerFeet);
}  // namespace NetworkInteractUtilities

}  // namespace Quillmoor::Agents
