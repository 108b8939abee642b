#pragma once
// The mailbox screen: the mail list, one mail with its text and rewards, the
// claims of one mail or of all, deletion of one mail or of every claimed one,
// and the premium-currency balance. A popup tied to the `MailBox` toggle: the
// home space's mail button (and the redeem-code view) open it with
// `OpenMailBoxScreen`. Closing it publishes `CheckMailUnreadEvent`.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/data/DataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewLogic.h"
#include "core/wiring/RequiredLink.h"
#include "platform/engine/Task.h"
#include "social/mail/MailBoxLogic.h"

namespace loom::ui {
class UIList;
class UITextField;
}  // namespace loom::ui

namespace Quillmoor {

struct ResponseUIToggleEvent;

namespace MailBox {
class UI_MailView;
}

class MailBoxViewLogic : public ViewLogic {
public:
    // The item tooltip a reward shows while it is touched.
    class ItemTooltip {
    public:
        virtual ~ItemTooltip() = default;
        virtual void Show(const ItemDataSO& item) = 0;
        virtual void Hide() = 0;
    };

    explicit MailBoxViewLogic(const ScreenInputs& in);

    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

    void Init();
    loom::Task<void> SetupMailBox();
    void AddMailToSideMenu(const std::shared_ptr<MailBoxData>& mail);
    void OnMailButtonClicked(const std::shared_ptr<MailBoxData>& mail);
    void SetupMailRewards(loom::ui::UIList* itemList, loom::ui::UIComponent* tooltipParent,
                          const MailBoxData& mail);
    void AddItem(loom::ui::UIList* addToList, loom::ui::UIComponent* tooltipParent, const std::string& itemID,
                 int32_t quantity);
    loom::Task<void> OnClaimSingleMailRewardClicked(std::string mailID);
    loom::Task<void> OnDeleteSingleMessageClicked(std::string mailID);
    loom::Task<void> OnClaimAllClicked();
    loom::Task<void> OnDeleteClaimedClicked();
    void SetupClaimRewardUI(const MailBoxData& rewards);
    void AddRewardsToInventory(const MailBoxData& mailBoxData);

    // ---- what this screen asks of others; tests and the executable replace them
    static inline std::function<const ItemDataSO*(const std::string&, ItemReferenceType)> findItem;
    // The loadout screens' item tooltip, made under a parent for this screen.
    static inline Wiring::RequiredLink<std::shared_ptr<ItemTooltip>(EViewLogicID,
                                                                    loom::ui::UIComponent* parent)>
        makeItemTooltip{"MailBoxViewLogic::makeItemTooltip", Wiring::Road::Device};
    static inline std::function<int64_t()> nowMilliseconds;

private:
    bool Alive(uint64_t opening) const { return mailView && opening == _opening; }
    void OnResponseUIToggleEvent(const ResponseUIToggleEvent& e);
    void ShowBalance();
    void SetLoading(bool visible);
    // A failed request of a button: the standard popup, the screen usable again.
    void OnRequestFailed(std::exception_ptr failure);

    std::shared_ptr<MailBox::UI_MailView> mailView;
    std::shared_ptr<MailBoxLogic> _logic;
    loom::ui::UITextField* m_GammaAmount = nullptr;
    InventoryManager* _inventoryManager = nullptr;
    uint64_t _opening = 0;
};

// Opens the mailbox as the home space's mail button does.
void OpenMailBoxScreen();
// Puts the mailbox screen and its logic in place of their placeholders; call
// before the screen framework initialises.
void RegisterMailBoxScreen();

}  // namespace Quillmoor
