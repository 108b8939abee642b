#pragma once
// The pack popup: one time-limited store pack with its rewards, prices and
// remaining time, bought through the store purchase flow. The home space
// creates it on `ShowIAPPackEvent`, places it over its view and calls `Show`.
// A purchase success (any, while it listens) counts the pack and closes it;
// a failed processing hides the loading overlay and stops it listening.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "core/hub/IMessageHub.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/store/Store.h"

namespace loom::ui {
class UIObject;
}

namespace Quillmoor {

class IAPPackSO;
struct IAPPackSaveDetail;
class MessageHubSingleton;
namespace ShopPack {
class UI_StarterPack;
}

class UI_StarterPack {
public:
    UI_StarterPack(std::shared_ptr<ShopPack::UI_StarterPack> view, IMessageHub* hub);
    ~UI_StarterPack();

    void Show(const IAPPackSO& pack, IAPPackSaveDetail& entry,
              std::function<void(IAPPackSaveDetail&)> onPackPurchased, std::function<void()> onExit,
              loom::ui::UIObject* loading);
    void BuyButtonOnClick();
    void BackButtonOnClick();
    void OnPurchaseSucceeded();
    void Reset();
    void SetupStarterPackInfo(const loom::store::Product& product);

    ShopPack::UI_StarterPack* view() const { return view_.get(); }
    bool disposed() const { return disposed_; }

private:
    loom::Routine TimerLoop();
    void UpdateRemainingTime();
    void Exit();
    void Dispose();

    std::shared_ptr<ShopPack::UI_StarterPack> view_;
    IMessageHub* hub_ = nullptr;
    // The owner of the device's hub when `hub_` is its hub: an offer can
    // outlive the device at shutdown, and then has nothing left to release.
    loom::Handle<MessageHubSingleton> hubOwner_;
    bool ownedHub_ = false;
    std::function<void()> _starterPackOnExit;
    loom::ui::UIObject* _loading = nullptr;
    const IAPPackSO* _packSO = nullptr;
    IAPPackSaveDetail* _packSaveDetail = nullptr;
    std::function<void(IAPPackSaveDetail&)> _onPackPurchased;
    TokenList _tokenList;
    loom::RoutineHandle _timer;
    bool disposed_ = false;
    bool exited_ = false;
};

}  // namespace Quillmoor
