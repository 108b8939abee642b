#pragma once
// The registry of window switches. A caller turns a switch on or off; the
// mediator records it, refuses locked switches, and announces every change
// with ResponseUIToggleEvent, which the windows answer. It opens no screen
// itself and enforces no exclusion: windows lock the switches that may not be
// used while they are shown.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/hub/EventType.h"
#include "core/hub/IMessageHub.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/EngineLocal.h"

namespace Quillmoor {

enum class EUIToggle : int32_t {
    GameSettings = 0,
    Backpack = 1,
    Inventory = 2,
    MiniMap = 3,
    BuildMode = 4,
    Station = 5,
    Arsenal = 6,
    SableBean = 7,
    FriendList = 8,
    SearchFriendPanel = 9,
    News = 10,
    GachaStation = 11,
    MapSelection = 12,
    Shop = 13,
    Tutorial = 14,
    Achievement = 15,
    MailBox = 16,
    Leaderboard = 17,
    EnquiryForm = 18,
    RedeemCode = 19,
};
std::string ToString(EUIToggle toggle);

enum class EUIViewType : int32_t { Fullscreen = 0, Windowed = 1 };

struct ResponseUIToggleEvent {
    QM_EVENT(ResponseUIToggleEvent);
    EUIToggle UIToggle{};
    bool CanToggleOn = false;
    std::string Id;  // empty: none
    EUIViewType UIViewType = EUIViewType::Windowed;
    std::optional<Quillmoor::ViewInfo> ViewInfo;
};

class UIToggleMediator {
public:
    struct UIToggleData {
        std::string Id;  // empty: none
        bool IsActive = false;
        bool IsAllowedToToggle = true;
    };

    static void Initialize();
    // For tests and headless tools that own their hub.
    static void Initialize(IMessageHub* hub) { _messageHub = hub; }
    static void Register(EUIToggle uiToggle);
    static void ResetAll();
    static bool IsRegistered(EUIToggle uiToggle) { return _registeredUIToggles.Get().count(uiToggle) != 0; }
    static bool IsActive(EUIToggle uiToggle) { return IsActive(uiToggle, {}); }
    static bool IsActive(EUIToggle uiToggle, const std::string& id);
    static bool IsAnyUIToggleActive(const std::vector<EUIToggle>& uiToggles);
    static bool IsAllowedToToggle(EUIToggle uiToggle);
    static bool HasActiveToggle() { return !_activeToggles.empty(); }
    static void SetIsAllowedToToggle(EUIToggle uiToggle, bool isAllowedToToggle);
    static void SetIsAllowedToToggleForAllToggles(bool isAllowedToToggle);
    static void AutoToggle(EUIToggle uiToggle) { AutoToggle(uiToggle, {}); }
    static void AutoToggle(EUIToggle uiToggle, const std::string& id);
    static void ToggleOn(EUIToggle uiToggle);
    static void ToggleOn(EUIToggle uiToggle, ViewInfo viewInfo);
    static void ToggleOn(EUIToggle uiToggle, const std::string& id, std::optional<ViewInfo> viewInfo);
    static void ToggleOff(EUIToggle uiToggle) { ToggleOff(uiToggle, std::string()); }
    static void ToggleOff(EUIToggle uiToggle, const std::string& id);
    static void ToggleOff(const std::vector<EUIToggle>& uiToggles);
    static void ToggleOffAllActiveToggles();
    static void ToggleOffMostRecentToggle();
    static EUIViewType ViewTypeOf(EUIToggle uiToggle);
    static const std::vector<EUIToggle>& activeToggles() { return _activeToggles; }

private:
    static inline loom::DeviceValue<std::map<EUIToggle, UIToggleData>> _registeredUIToggles;
    static inline loom::DeviceValue<std::vector<EUIToggle>> _activeToggles;
    static inline loom::DeviceSlot<IMessageHub> _messageHub;
};

}  // namespace Quillmoor
