/*
 * Shows interaction prompts and once-only hints, runs the commands of an interaction trigger, and
 * tells which colliders belong to players. At Start the UI decides on the hint from its text and
 * stored preference; a successful interaction then hides a once-only hint and records it, so later
 * starts leave it hidden. The trigger begins a coroutine that dismisses the hint, executes its
 * commands and blocks further presses until a wait is over. The builders at the end assemble the
 * prompt objects in code and register them as templates.
 */
#include "agents/player/InteractPrompts.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/hub/EventCommand.h"
#include "net/SessionMatchmakingService.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/widgets/Canvas.h"
#include "platform/render/widgets/Image.h"
#include "platform/render/widgets/Text.h"

#include "core/services/Logger.h"
#include "core/settings/Const.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"

namespace Quillmoor::Agents {

InteractUI::InteractUI() : isMobile(Settings::Const::IsMobile) {}

// A missing object is allowed, so a prompt may lack any of its parts. SetActive is called only
// when the state really changes.
void InteractUI::SetShown(loom::GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}

void InteractUI::Start() {
    TryShowHintUI();
    HideInteractableUI();
}

void InteractUI::ShowInteractableUI() {
    SetShown(isMobile ? _interactButton : _interactBanner, true);
}

void InteractUI::HideInteractableUI() {
    SetShown(_interactButton, false);
    SetShown(_interactBanner, false);
}

bool InteractUI::IsHintShowing() const {
    return _hintBanner && _hintBanner->activeSelf();
}

bool InteractUI::IsHintShownBefore() const {
    // The empty key is tested first, because GetPlayerPrefHintKey would log an error for it. Only
    // a stored 1 counts as shown; a missing preference reads as 0.
    return !_playerPrefKey.empty() && loom::PlayerPrefs::GetInt(GetPlayerPrefHintKey(), 0) == 1;
}

std::string InteractUI::GetPlayerPrefHintKey() const {
    if (!_showHintOnceOnly || _playerPrefKey.empty())
        Logger::LogError("InteractUI: a once-only hint needs its preference key");
    return _playerPrefKey + GetPlayerPrefHintKeySuffix();
}

void InteractUI::TryShowHintUI() {
    // A hint that may repeat never consults the preference. For a once-only hint, a stored 1 gives
    // false here and the banner is hidden.
    const bool show = !_hintText.empty() && (!_showHintOnceOnly || !IsHintShownBefore());
    SetShown(_hintBanner, show);
}

void InteractUI::TryHideHintOnSuccessfulInteract() {
    // Nothing is recorded unless the banner is visible, so an interaction made without the hint on
    // screen does not use it up.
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
    // Stores 0 instead of removing the key; IsHintShownBefore looks for 1, so the next
    // TryShowHintUI can show the hint again.
    loom::PlayerPrefs::SetInt(key, 0);
    loom::PlayerPrefs::Save();
    Logger::Log("InteractUI: hint reset, key " + key + ", value " +
                std::to_string(loom::PlayerPrefs::GetInt(key)));
}

// Hold button.

void SimpleInteractUI::ShowInteractableUI() {
    if (_interactButton && !_interactButton->activeSelf()) _interactButton->SetActive(true);
}
void SimpleInteractUI::HideInteractableUI() {
    if (_interactButton && _interactButton->activeSelf()) _interactButton->SetActive(false);
}

// Event trigger.

void InteractEventTrigger::Start() {
    _isMatchmaking = false;
    // A repeated Start must not connect twice, since OnDestroy disconnects only the one stored
    // connection.
    if (_subscribed) return;
    _matchmakingConnection = Networking::SessionMatchmakingService::Local_OnStateChangedEvent().Connect(
        [this](Networking::EMatchmakingState state) {
            _isMatchmaking = state != Networking::EMatchmakingState::Idle;
        });
    _subscribed = true;
}

// The handler captures this, so it has to be disconnected before the object goes away.
void InteractEventTrigger::OnDestroy() {
    if (!_subscribed) return;
    Networking::SessionMatchmakingService::Local_OnStateChangedEvent().Disconnect(_matchmakingConnection);
    _subscribed = false;
}

void InteractEventTrigger::Local_OnInteract(loom::net::PlayerRef) {
    if (_running) return;
    // Set before the coroutine starts and cleared at its end, so a press in between is dropped
    // rather than queued.
    _running = true;
    StartCoroutine(Interacting(), "Interacting");
}

loom::Routine InteractEventTrigger::Interacting() {
    if (_pressToInteractUI) _pressToInteractUI->TryHideHintOnSuccessfulInteract();
    for (const std::shared_ptr<EventCommand>& command : _eventCommands)
        if (command) command->Execute(nullptr);
    // Keeps the trigger busy for one more second after the commands were executed, which spaces
    // out repeated interactions.
    co_await loom::WaitForSecondsRealtime(1.0f);
    _running = false;
}

// Player colliders.

namespace NetworkInteractUtilities {
namespace {
loom::GameObject* ParentOf(loom::physics::Collider2D* collider) {
    loom::Transform* parent = collider->transform()->parent();
    return parent ? parent->gameObject() : nullptr;
}
}  // namespace

bool IsNetworkPlayer(loom::net::NetworkRunner* runner, loom::physics::Collider2D* collider,
                     bool checkPlayerFeet) {
    if (!collider) {
        Logger::LogError("NetworkInteractUtilities.IsNetworkPlayer: the collider is missing!");
        return false;
    }
    loom::GameObject* parent = ParentOf(collider);
    if (!parent || !runner) return false;
    // With checkPlayerFeet the tag is looked for on the collider's own object, without it on the
    // parent. The NetworkObject must be on the parent in both cases.
    if (checkPlayerFeet ? !collider->gameObject()->CompareTag("PlayerFeet") : !parent->CompareTag("Player"))
        return false;
    return parent->GetComponent<loom::net::NetworkObject>() != nullptr;
}

bool IsNetworkPlayerOrAICat(loom::net::NetworkRunner* runner, loom::physics::Collider2D* collider,
                            bool checkPlayerFeet) {
    if (!collider) {
        Logger::LogError("NetworkInteractUtilities.IsNetworkPlayerOrAICat: the collider is missing!");
        return false;
    }
    loom::GameObject* parent = ParentOf(collider);
    if (!parent || !runner) return false;
    if (!checkPlayerFeet)
        return parent->CompareTag("Player") && parent->GetComponent<loom::net::NetworkObject>() != nullptr;
    // A matching tag is not enough here: the Agent found from the feet must also be in
    // PlayerSideCats, so the feet of other agents give false. Unlike the path above, this one asks
    // for no NetworkObject.
    loom::GameObject* feet = collider->gameObject();
    if (!feet->CompareTag("NPCFeet") && !feet->CompareTag("PlayerFeet")) return false;
    Agent* agent = feet->GetComponentInParent<Agent>();
    if (!agent) return false;
    for (const loom::Handle<Agent>& cat : AgentManager::PlayerSideCats())
        if (cat.Get() == agent) return true;
    return false;
}
}  // namespace NetworkInteractUtilities

// Shipped prompts.

namespace {
loom::GameObject* Labelled(loom::GameObject& parent, const char* name, std::string text, loom::Vector3 at) {
    loom::GameObject* child = loom::GameObject::Create(name, &parent);
    child->transform()->SetLocalPosition(at);
    child->AddComponent<loom::render::Image>();
    child->AddComponent<loom::render::Text>()->text = std::move(text);
    return child;
}
}  // namespace

InteractUI* BuildInteractUI(loom::GameObject& root, std::string hintText, bool showHintOnceOnly,
                            std::string playerPrefKey) {
    root.AddComponent<loom::render::Canvas>();
    // Start reads the hint fields, so they have to be filled before it runs.
    auto* ui = root.AddComponent<InteractUI>();
    ui->_interactButton = Labelled(root, "InteractButton", "Use", {0.0f, 0.9f, 0.0f});
    ui->_interactBanner = Labelled(root, "InteractBanner", "Press E to use", {0.0f, 0.9f, 0.0f});
    // The text is copied here and moved on the next line; the reverse order could leave the banner
    // without it.
    ui->_hintBanner = Labelled(root, "HintBanner", hintText, {0.0f, 1.4f, 0.0f});
    ui->_hintText = std::move(hintText);
    ui->_showHintOnceOnly = showHintOnceOnly;
    ui->_playerPrefKey = std::move(playerPrefKey);
    return ui;
}

void RegisterInteractTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    // Has guards each name, so a second call keeps the first registrations.
    if (!registry.Has(InteractUITemplate))
        registry.Register(std::string(InteractUITemplate),
                          [](loom::GameObject& root) { BuildInteractUI(root, {}, false, {}); });
    if (!registry.Has(TestStationTemplate))
        registry.Register(std::string(TestStationTemplate), [](loom::GameObject& root) {
            root.AddComponent<loom::physics::CircleCollider2D>()->SetRadius(0.5f);
            auto* station = root.AddComponent<InteractableObject>();
            loom::GameObject* prompt = loom::GameObject::Create(std::string(InteractUITemplate), &root);
            station->_pressToInteractUI = BuildInteractUI(
                *prompt, "Stand here and press E to use the station", true, std::string(TestStationHintKey));
        });
}

}  // namespace Quillmoor::Agents
