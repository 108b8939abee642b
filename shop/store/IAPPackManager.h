#pragma once
// Time-limited store packs: the home space's top bar offers each pack of the
// data manager's pack list from the first time it is offered until its end,
// one newly offered pack per set-up (popped up that time only), and never
// again once bought. Offers, ends and purchase counts persist per account in
// "IAPPackSave.txt". Inert until the player's onboarding has completed.
//
// The home space owns one manager per run of its screen, hands it the top
// bar's pack-button list and its start action queue, and calls `Reset` when
// the screen goes. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/records/Json.h"
#include "core/hub/EventType.h"
#include "platform/engine/Routine.h"

namespace Quillmoor {

class ActionQueue;
class IAPPackSO;

struct IAPPackSaveDetail {
    std::string PackID;
    int64_t PackEndTimestamp = -1;  // Unix seconds of the device's UTC clock; -1: no end
    int32_t PurchaseCount = 0;

    template <class V>
    void Visit(V& v) {
        v("PackID", PackID);
        v("PackEndTimestamp", PackEndTimestamp);
        v("PurchaseCount", PurchaseCount);
    }
};

struct IAPPackSave {
    std::string Username;
    std::map<std::string, IAPPackSaveDetail> PackSaveDetails;

    template <class V>
    void Visit(V& v) {
        v("Username", Username);
        v("PackSaveDetails", PackSaveDetails);
    }
};

// Opens the pack popup. OnExit, when set, lets the start action queue go on.
struct ShowIAPPackEvent {
    QM_EVENT(ShowIAPPackEvent);
    const IAPPackSO* PackSO = nullptr;
    IAPPackSaveDetail* PackSaveDetail = nullptr;
    std::function<void(IAPPackSaveDetail&)> OnPackPurchased;
    std::function<void()> OnExit;
};

// A pack button of the home space's top bar.
class IAPPackButton {
public:
    virtual ~IAPPackButton() = default;
    virtual void Init(const IAPPackSO& pack, IAPPackSaveDetail& entry,
                      std::function<void(IAPPackSaveDetail&)> onPackPurchased) = 0;
    // Sets the timer text; true when the pack has expired.
    virtual bool UpdateRemainingTime() = 0;
    // Queues the pack's popup on the start action queue.
    virtual void AutoPopup(ActionQueue& queue) = 0;
    virtual const IAPPackSaveDetail* Entry() const = 0;
};

// The top bar's list of pack buttons with its pool.
class IAPPackButtonList {
public:
    virtual ~IAPPackButtonList() = default;
    virtual IAPPackButton* AddItemFromPool() = 0;
    virtual int numChildren() const = 0;
    virtual IAPPackButton* GetChildAt(int index) = 0;
    virtual void RemoveChildToPool(IAPPackButton* button) = 0;
};

class IAPPackManager {
public:
    static constexpr const char* SaveFileName = "IAPPackSave.txt";

    IAPPackManager(IAPPackButtonList* packList, ActionQueue* startActionQueue);
    ~IAPPackManager();
    IAPPackManager(const IAPPackManager&) = delete;
    IAPPackManager& operator=(const IAPPackManager&) = delete;

    void Reset();
    void OnPackPurchased(IAPPackSaveDetail& entry);

    bool IsAvailable(const IAPPackSO& pack) const;
    static bool IsPackExpired(const IAPPackSaveDetail& entry);
    static bool IsPackPurchased(const IAPPackSaveDetail& entry) { return entry.PurchaseCount > 0; }
    void RefreshPackUI();
    bool IsInitialized() const { return _initialized; }
    const IAPPackSave& PackSave() const { return _packSave; }

    // The timer text of a pack ending at `end`: "-" without end, else total
    // hours and minutes left ("{0}h {1}m"), none left once it has passed.
    static std::optional<std::string> RemainingTimeText(int64_t end, int64_t now);
    // The device's UTC clock in Unix seconds (tests set their own).
    static inline std::function<int64_t()> nowSeconds;
    static int64_t Now();
    // The data manager's pack list, in its order (tests set their own).
    static inline std::function<std::vector<IAPPackSO*>()> packSource;
    static std::vector<IAPPackSO*> Packs();

private:
    void LoadIAPPackSave();
    void SaveIAPPackSave(const IAPPackSave& save);
    int64_t EndOf(const IAPPackSO& pack) const;
    loom::Routine UpdatePackRemainingTime();

    IAPPackSave _packSave;
    IAPPackButtonList* _packList = nullptr;
    loom::RoutineHandle _refreshLoop;
    std::string _username;
    std::string _missionId;
    bool _initialized = false;
};

}  // namespace Quillmoor
