#pragma once
// The loading screen, opened as a full view at every change of scene: it
// picks a loading-screen design by the view information's "LoadingScene",
// blocks the local player's input, shows rotating tutorial tips, and closes
// when the game reports that loading is complete. And the teleport
// transition, a popup that fades out before a teleport and in after it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/hub/events/EventFieldTypes.h"
#include "core/ui/ViewLogic.h"
#include "core/wiring/RequiredLink.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Routine.h"

namespace Quillmoor {

namespace MyAddressables {
class AddressablesManager;
}

struct ProgressBarValueUpdatedEvent {
    QM_EVENT(ProgressBarValueUpdatedEvent);
    int32_t Value = 0;
};
struct ProgressBarInfoTextUpdatedEvent {
    QM_EVENT(ProgressBarInfoTextUpdatedEvent);
    std::string InfoText;
};

class LoadingLogic : public SystemLogic {
public:
    LoadingLogic(UserRuntimeData* data, IMessageHub* hub) : SystemLogic(data, hub) {}
    // The player's current cat picture; the player data layer installs it.
    static inline Wiring::RequiredLink<std::string()> selectedNFTImage{"LoadingLogic::selectedNFTImage",
                                                                       Wiring::Road::Device};
    std::string SelectedNFTImage() const { return selectedNFTImage ? selectedNFTImage() : std::string(); }
};

class LoadingViewLogic;

// The four loading-screen designs: the component the loader shows, set up
// by the screen and reset when it closes.
enum class LoadingDesign { Game, HomeSpace, Default, SableBean };

class ILoadingScreenDesign {
public:
    virtual ~ILoadingScreenDesign() = default;
    virtual void Reset() = 0;
};

class LoadingViewLogic : public ViewLogic {
public:
    LoadingViewLogic(std::shared_ptr<SystemLogic> systemLogic, IMessageHub* hub, std::string packageName,
                     std::string viewName, MyAddressables::AddressablesManager* addressablesManager,
                     EViewLogicID id);
    ~LoadingViewLogic() override;

    void CreateView(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

    // Passes a new tutorial tip to onSetMessage every 5.5 s of game time while
    // a loading screen is open; no tip repeats before all were shown.
    loom::Routine RandomMessage(std::function<void(const std::string&)> onSetMessage);

    static bool IsLoading() { return isLoading_; }
    MyAddressables::AddressablesManager* AddressablesManager() const { return _addressablesManager; }
    std::optional<LoadingDesign> designInUse() const { return design_; }
    IMessageHub* hub() const { return messageHub; }
    TokenList& tokens() { return tokenList; }

    // Builds a design's behaviour on the component the loader shows; the
    // in-game screens replace the default ones.
    using DesignFactory = std::function<std::unique_ptr<ILoadingScreenDesign>(
        LoadingDesign design, loom::ui::UIComponent* component, LoadingViewLogic& screen,
        const std::string& message)>;
    static inline DesignFactory designFactory;

    // Where the game's state and the map's music come from (the session layer).
    static inline Wiring::RequiredLink<bool()> isMainGame{"LoadingViewLogic::isMainGame",
                                                          Wiring::Road::Device};
    static inline Wiring::RequiredLink<std::string()> currentMapBgmName{
        "LoadingViewLogic::currentMapBgmName", Wiring::Road::Device | Wiring::Road::Mission};
    static inline Wiring::RequiredLink<bool()> tutorialRewardClaimAPICheckStart{
        "LoadingViewLogic::tutorialRewardClaimAPICheckStart", Wiring::Road::Device};

private:
    void OnLoadGameComplete();
    void SetUpDesign(const std::string& scene, const std::string& message);

    static inline loom::DeviceValue<bool> isLoading_;
    std::shared_ptr<LoadingLogic> _logic;
    MyAddressables::AddressablesManager* _addressablesManager;
    std::optional<LoadingDesign> design_;
    std::unique_ptr<ILoadingScreenDesign> designBehaviour_;
    float _messageDuration = 5.5f;
};

class TeleportTransitionViewLogic : public ViewLogic {
public:
    using ViewLogic::ViewLogic;
    void CreatePopup(const ViewInfo* viewInfo) override;
};

// Registers both screens with the screen registry (before UIService::Initialize).
void RegisterLoadingScreens();

}  // namespace Quillmoor
