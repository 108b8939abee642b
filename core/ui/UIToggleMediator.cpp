/*
 * Keeps the state of registered switches in a map and the order of activation in a separate list,
 * and updates both in ToggleOn and ToggleOff. AutoToggle and the bulk calls end in those two,
 * which ask IsAllowedToToggle, change the state and then publish. Register must come first, since
 * an unregistered switch is refused with a logged error. Without a hub the state still changes,
 * but no event goes out.
 */
#include "core/ui/UIToggleMediator.h"

#include <algorithm>

#include "core/hub/MessageHubSingleton.h"
#include "platform/engine/Log.h"

namespace Quillmoor {
namespace {
// Membership decides the announced view type: Shop gives Fullscreen, while Backpack, not listed,
// gives Windowed.
constexpr EUIToggle kFullscreenUIToggles[] = {
    EUIToggle::GameSettings, EUIToggle::Inventory,    EUIToggle::MiniMap,     EUIToggle::SableBean,
    EUIToggle::GachaStation, EUIToggle::MapSelection, EUIToggle::Shop,        EUIToggle::Achievement,
    EUIToggle::MailBox,      EUIToggle::Leaderboard,  EUIToggle::EnquiryForm, EUIToggle::RedeemCode};
}  // namespace

// Names are picked by enum value, so their order must follow EUIToggle: 13 gives "Shop". A value
// outside 0 to 19 comes back as digits, 20 as "20".
std::string ToString(EUIToggle t) {
    static constexpr const char* kNames[] = {
        "GameSettings", "Backpack",     "Inventory",    "MiniMap",     "BuildMode",
        "Station",      "Arsenal",      "SableBean",    "FriendList",  "SearchFriendPanel",
        "News",         "GachaStation", "MapSelection", "Shop",        "Tutorial",
        "Achievement",  "MailBox",      "Leaderboard",  "EnquiryForm", "RedeemCode"};
    auto i = static_cast<int32_t>(t);
    if (i < 0 || i >= static_cast<int32_t>(std::size(kNames))) return std::to_string(i);
    return kNames[i];
}

void UIToggleMediator::Initialize() {
    auto* singleton = MessageHubSingleton::Instance();
    _messageHub = singleton ? &singleton->GetMessageHub() : nullptr;
}

EUIViewType UIToggleMediator::ViewTypeOf(EUIToggle t) {
    return std::find(std::begin(kFullscreenUIToggles), std::end(kFullscreenUIToggles), t) !=
                   std::end(kFullscreenUIToggles)
               ? EUIViewType::Fullscreen
               : EUIViewType::Windowed;
}

void UIToggleMediator::Register(EUIToggle t) {
    if (_registeredUIToggles.count(t)) {
        loom::Log::Error("Key " + ToString(t) + " is already registered!");
        return;
    }
    _registeredUIToggles[t] = UIToggleData{};
}

// Drops the registrations too and publishes nothing, so switches must be registered again before
// use. The hub is kept.
void UIToggleMediator::ResetAll() {
    _registeredUIToggles.clear();
    _activeToggles.clear();
}

bool UIToggleMediator::IsActive(EUIToggle t, const std::string& id) {
    auto it = _registeredUIToggles.find(t);
    if (it == _registeredUIToggles.end()) {
        loom::Log::Error("UIToggleMediator.IsActive: " + ToString(t) +
                         " is not registered! Returning false as fallback...");
        return false;
    }
    // An empty id matches whatever id the switch was turned on with.
    if (id.empty()) return it->second.IsActive;
    return it->second.IsActive && it->second.Id == id;
}

bool UIToggleMediator::IsAnyUIToggleActive(const std::vector<EUIToggle>& toggles) {
    for (auto t : toggles) {
        auto it = _registeredUIToggles.find(t);
        if (it != _registeredUIToggles.end() && it->second.IsActive) return true;
    }
    return false;
}

bool UIToggleMediator::IsAllowedToToggle(EUIToggle t) {
    auto it = _registeredUIToggles.find(t);
    if (it == _registeredUIToggles.end()) {
        loom::Log::Error("UIToggleMediator.IsAllowedToToggle: " + ToString(t) +
                         " is not registered! Returning false as fallback...");
        return false;
    }
    return it->second.IsAllowedToToggle;
}

// A lock works both ways: while allowed is false, ToggleOff is refused as well as ToggleOn. An
// unregistered switch is ignored without a log.
void UIToggleMediator::SetIsAllowedToToggle(EUIToggle t, bool allowed) {
    auto it = _registeredUIToggles.find(t);
    if (it != _registeredUIToggles.end()) it->second.IsAllowedToToggle = allowed;
}

// Reaches only the switches registered so far; one registered later starts out allowed.
void UIToggleMediator::SetIsAllowedToToggleForAllToggles(bool allowed) {
    for (auto& [t, data] : _registeredUIToggles) data.IsAllowedToToggle = allowed;
}

void UIToggleMediator::AutoToggle(EUIToggle t, const std::string& id) {
    if (IsActive(t, id))
        ToggleOff(t, id);
    else
        ToggleOn(t, id, std::nullopt);
}

void UIToggleMediator::ToggleOn(EUIToggle t, const std::string& id, std::optional<ViewInfo> viewInfo) {
    // Passing this check also proves the switch is registered, so operator[] below finds its entry
    // and inserts none.
    if (!IsAllowedToToggle(t)) return;
    _activeToggles.push_back(t);
    auto& data = _registeredUIToggles[t];
    data.IsActive = true;
    data.Id = id;
    // Published after the state is stored, so a listener that queries the mediator sees the new
    // state.
    if (_messageHub)
        _messageHub->Publish(ResponseUIToggleEvent{t, true, id, ViewTypeOf(t), std::move(viewInfo)});
}

void UIToggleMediator::ToggleOn(EUIToggle t) {
    ToggleOn(t, std::string(), std::nullopt);
}

void UIToggleMediator::ToggleOn(EUIToggle t, ViewInfo viewInfo) {
    ToggleOn(t, std::string(), std::optional<ViewInfo>(std::move(viewInfo)));
}

void UIToggleMediator::ToggleOff(EUIToggle t, const std::string& id) {
    if (!IsAllowedToToggle(t)) return;
    auto& data = _registeredUIToggles[t];
    // With the switch on as "a", an id of "b" changes nothing, while an empty id turns it off.
    if (!id.empty() && data.Id != id) return;
    auto it = std::find(_activeToggles.begin(), _activeToggles.end(), t);
    if (it != _activeToggles.end()) _activeToggles.erase(it);
    data.IsActive = false;
    data.Id.clear();
    if (_messageHub) _messageHub->Publish(ResponseUIToggleEvent{t, false, id, ViewTypeOf(t), std::nullopt});
}

void UIToggleMediator::ToggleOff(const std::vector<EUIToggle>& toggles) {
    for (auto t : toggles) ToggleOff(t);
}

void UIToggleMediator::ToggleOffAllActiveToggles() {
    // ToggleOff erases from the live list, so the loop needs a copy. Locked switches stay on.
    auto copy = _activeToggles.Get();
    for (auto t : copy) ToggleOff(t);
}

void UIToggleMediator::ToggleOffMostRecentToggle() {
    // When the latest switch is locked, nothing is turned off; the one before it is not tried.
    if (!_activeToggles.empty()) ToggleOff(_activeToggles.back());
}

}  // namespace Quillmoor
