#pragma once
// The chat widget of the home-space and in-game screens. Collapsed, a small
// box lists the newest lines of every kind and hides 8 seconds (real time)
// after the last one; expanded, the full chat has a tab per channel (0 with
// the input, 1 and 2 read-only, 3 private), the world list, the private
// conversations with their partners, stickers and the input. A sent line
// shows when the chat client reports it back, never at once.
//
// Other players' names and lines are escaped before the box colours them.
// A private line is listed in the open conversation only when it belongs to
// that partner; it is always filed under its own.
//
// Main thread only; built with its screen (Init) and torn down with it
// (Reset).

#include <functional>
#include <memory>
#include <string>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "core/ui/UIToggleMediator.h"
#include "generated/ui/Chat.h"
#include "platform/tween/Tween.h"
#include "social/chat/ChatRecords.h"

namespace Quillmoor {

// What one line of the full chat was made with.
struct UI_FullSizeChatEntryProps {
    ReceivedChatInfo Info;
    Chat::UI_ChatRoomUIButton* LastClickedChatRoomUIButton = nullptr;
    Chat::UI_StickerIconButton* StickerIconButton = nullptr;
    std::function<void(Chat::UI_FullSizeChatEntry*)> OnErrorButtonClicked = [](Chat::UI_FullSizeChatEntry*) {
    };

    UI_FullSizeChatEntryProps(ReceivedChatInfo info, Chat::UI_ChatRoomUIButton* tab,
                              Chat::UI_StickerIconButton* sticker)
        : Info(std::move(info)), LastClickedChatRoomUIButton(tab), StickerIconButton(sticker) {}
    UI_FullSizeChatEntryProps& WithOnErrorButtonClicked(std::function<void(Chat::UI_FullSizeChatEntry*)> cb) {
        OnErrorButtonClicked = std::move(cb);
        return *this;
    }
};

struct UI_FullSizeChatEntry {
    static constexpr float StickerSize = 160.0f;
    static void Init(Chat::UI_FullSizeChatEntry* entry, UI_FullSizeChatEntryProps props);
    static void Refresh(Chat::UI_FullSizeChatEntry* entry);
};

struct UI_MiniMessageEntry {
    static void Init(Chat::UI_MiniMessageEntry* entry, const ChatMessageContext& context, bool isSticker);
    static void Refresh(Chat::UI_MiniMessageEntry* entry);
};

class UI_ChatBox {
public:
    static constexpr float SmallChatBoxHideSeconds = 8.0f;
    static constexpr int PrivateTab = 3;
    static constexpr EUIToggle kForbiddenWhileOpen[] = {
        EUIToggle::GameSettings, EUIToggle::Backpack, EUIToggle::Station,  EUIToggle::BuildMode,
        EUIToggle::Arsenal,      EUIToggle::MiniMap,  EUIToggle::SableBean};

    // The home space's quick-match join by room name; until that screen
    // installs it, a click on a join link logs and does nothing.
    static inline loom::DeviceValue<std::function<void(const std::string&)>> tryStartQuickMatch;

    explicit UI_ChatBox(std::shared_ptr<Chat::UI_ChatBox> view) : view_(std::move(view)) {}
    ~UI_ChatBox();

    // A screen's chat box: the widget is made inside `slot`, a see-through
    // part of the screen's layout as large as the screen (or the one an
    // earlier opening made there is taken again), and started on `hub`.
    // Collapsed it sits under the screen's other parts, so their touches stay
    // theirs where the small box overlaps them; expanded it covers the screen
    // until it closes. Null, with a warning, when the chat package is not
    // loaded: that screen has no chat.
    static std::shared_ptr<UI_ChatBox> InitInSlot(loom::ui::UIComponent* slot, IMessageHub* hub);

    void Init(IMessageHub* hub);
    void Reset();
    void OpenFullSizeChat(int defaultChannel);
    void OffFullSizeChat();
    void AutoInputPrivateMessage(const std::string& message, const std::string& targetUsername,
                                 const std::string& targetDisplayName);
    void OnTextFieldSubmit(const std::string& specialText);
    void OpenChatChannelByIndex(int index);
    void RefreshChatChannels();
    void OnClickPrivateChatPlayerItem(Chat::UI_PMPlayerItem* item);
    Chat::UI_StickerIconButton* TryGetStickerIconButton(const std::string& content) const;
    void SaveMessage();

    Chat::UI_ChatBox* view() const { return view_.get(); }
    LocalMessages& localMessages() { return _localMessages; }
    bool smallBoxCountingDown() const { return _smallChatBoxTween.IsActive(); }

private:
    Chat::UI_FullSizeChatBox* full() const { return view_->m_FullSizeChatBox; }
    void OnReceiveLineEvent(const ReceiveLineEvent& e);
    void ActiveInputTextField(bool active);
    void SetStickerPanel(bool shown);
    void RefreshPrivateChatPlayerList();
    void UpdatePrivateMessagePlayerChatList();
    void RefreshPrivateChat(const ChatData& chatData);
    void RefreshExistingMiniChatEntriesAndTryAddMiniChatEntry(const ChatMessageContext& context,
                                                              bool isSticker);
    std::string TryAddNewPrivateChatToPlayerItemList(const ReceivedChatInfo& info);
    void AddPrivateEntry(const ReceivedChatInfo& info, Chat::UI_StickerIconButton* sticker);
    void OnPrivateChatErrorButtonClicked(const std::string& content, Chat::UI_FullSizeChatEntry* entry);
    void ShowSmallChatBox();

    std::shared_ptr<Chat::UI_ChatBox> view_;
    IMessageHub* messageHub = nullptr;
    TokenList tokenList;
    Chat::UI_ChatRoomUIButton* _lastClickedChatRoomUIButton = nullptr;
    Chat::UI_PMPlayerItem* _lastSelectedPrivateChatPlayer = nullptr;
    loom::ui::UIInput* _chatInputField = nullptr;
    Chat::UI_PrivateChatPanel* _privateChatPanel = nullptr;
    loom::tween::Tween _smallChatBoxTween;
    LocalMessages _localMessages;
};

}  // namespace Quillmoor
