/*
 * Drives the chat view and keeps it in step with chat events from the message hub. A received line
 * is stored first if it is private, then becomes a row in the small box and in the world or
 * private list. Rows come from list pools and carry their own input in their data slot, so they
 * can be rebuilt from it later. Typed text, stickers and retries all leave as one published event,
 * routed by the selected tab and private partner. Reset returns the subscriptions and the blocked
 * toggles when the screen goes.
 */
#include "ui/social/ChatBox.h"

#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "core/settings/Const.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/TimeZoneInfo.h"
#include "platform/ui/UIText.h"
#include "social/chat/ChatManager.h"
#include "ui/social/ChatLineText.h"

namespace Quillmoor {

namespace {

using loom::ui::EscapeRichText;

// Gives null when the object is of another type, so callers test the result and skip children they
// do not expect.
template <class T>
T* As(loom::ui::UIObject* o) {
    return dynamic_cast<T*>(o);
}

FriendData LocalPlayer() {
    return ChatManager::GetClientData();
}

// Converts from UTC to the device's time zone before formatting. For example, 1800000000 is 08:00
// in UTC and reads "09:00" on a device one hour ahead.
std::string LocalClockText(int64_t unixSeconds) {
    return loom::TimeZoneInfo::Local()
        .FromUtc(loom::DateTime::FromUnixSeconds(unixSeconds))
        .ToString("HH:mm");
}

}  // namespace

// --- one line of the full chat

void UI_FullSizeChatEntry::Init(Chat::UI_FullSizeChatEntry* entry, UI_FullSizeChatEntryProps props) {
    // The props arrive by value and are stored before anything is read, then used through the
    // stored copy. Refresh relies on this: it passes in the very object that this assignment
    // replaces.
    entry->data = props;
    auto& kept = *std::any_cast<UI_FullSizeChatEntryProps>(&entry->data);
    const ChatMessageContext& c = kept.Info.Context;
    const std::string time = LocalClockText(c.Timestamp);
    if (!kept.LastClickedChatRoomUIButton || c.Content.empty()) return;
    entry->m_chatChannel->SetSelectedIndex(kept.LastClickedChatRoomUIButton->m_type->selectedIndex());
    // Own and foreign lines use separate fields of the same row. The comparison is on username,
    // while the name shown is display_name.
    const bool others = c.SenderData.username != LocalPlayer().username;
    entry->m_from->SetSelectedPage(others ? "others" : "self");
    // The name is escaped before the colour markup is added, so markup typed into a name shows as
    // text while the colour still works.
    const std::string name =
        ChatLineText::GetColorString(c.ChatType, EscapeRichText(c.SenderData.display_name));
    (others ? entry->m_PlayerName : entry->m_SelfName)->SetText(name);
    (others ? entry->m_Time : entry->m_SelfTime)->SetText(time);
    // Rows are pooled and can be initialised many times. Without clearing, a reused row would keep
    // the join handler of an earlier message, or run the same one twice.
    entry->onClick.Clear();
    if (kept.StickerIconButton) {
        entry->m_isSticker->SetSelectedIndex(1);
        auto* loader = others ? entry->m_StickerIcon : entry->m_SelfStickerIcon;
        loader->SetURL(kept.StickerIconButton->icon());
        loader->SetSize(StickerSize, StickerSize);
    } else {
        // Escaping comes before the join text is appended, because that text brings its own
        // markup.
        std::string content = EscapeRichText(c.Content);
        if (ChatLineText::CanShowJoinQuickMatchText(c)) {
            content += " " + ChatLineText::GetJoinQuickMatchTextWithColor();
            // The room is copied into the handler, since the click comes long after this call and
            // the row's data may have been replaced by then.
            const std::string room = c.Metadata;
            entry->onClick.Add([room] {
                auto& join = UI_ChatBox::tryStartQuickMatch.Get();
                if (join) {
                    join(room);
                } else {
                    Logger::LogWarning("UI_FullSizeChatEntry: no home space to join " + room);
                }
            });
        }
        (others ? entry->m_MessageContent : entry->m_SelfMessageContent)->SetText(content);
    }
    // The button is put back to hidden and inert on every pass, so a pooled row that once showed a
    // failed message does not keep it. Only a private line that was not sent successfully turns it
    // on again.
    auto* error = entry->m_ErrorButton;
    error->onClick.Clear();
    error->SetVisible(false);
    error->SetTouchable(false);
    if (c.ChatType == EChatType::Private && !kept.Info.IsSuccessful) {
        Logger::LogWarning("FriendChat: Show ! button for re-sent");
        error->SetVisible(true);
        error->SetTouchable(true);
        // The callback is looked up in the row's data at click time, so it belongs to whatever
        // message the row holds then.
        error->onClick.Add([entry] {
            if (auto* p = std::any_cast<UI_FullSizeChatEntryProps>(&entry->data))
                p->OnErrorButtonClicked(entry);
        });
    }
}

void UI_FullSizeChatEntry::Refresh(Chat::UI_FullSizeChatEntry* entry) {
    // Rebuilding from the stored props also re-evaluates whether the join text may still be shown.
    // A row that was never initialised holds no props and is left alone.
    if (auto* p = std::any_cast<UI_FullSizeChatEntryProps>(&entry->data)) Init(entry, *p);
}

// --- one line of the small box

namespace {
// What a small row needs to build its text again without the original event.
struct MiniData {
    ChatMessageContext context;
    bool isSticker = false;
};
}  // namespace

void UI_MiniMessageEntry::Init(Chat::UI_MiniMessageEntry* entry, const ChatMessageContext& context,
                               bool isSticker) {
    entry->data = MiniData{context, isSticker};
    // The message type's numeric value is used directly as the page index, so the enum's order and
    // the order of the pages in the layout have to match.
    entry->m_MessageType->SetSelectedIndex(static_cast<int>(context.ChatType));
    entry->m_MessageContent->SetText(ChatLineText::MiniMessageText(
        context, isSticker, !isSticker && ChatLineText::CanShowJoinQuickMatchText(context)));
}

void UI_MiniMessageEntry::Refresh(Chat::UI_MiniMessageEntry* entry) {
    if (auto* d = std::any_cast<MiniData>(&entry->data)) {
        // The copy is needed because Init takes the context by reference and overwrites
        // entry->data, which is where that context lives.
        MiniData copy = *d;
        Init(entry, copy.context, copy.isSticker);
    }
}

// --- the chat box

UI_ChatBox::~UI_ChatBox() {
    _smallChatBoxTween.Kill();
}

namespace {
constexpr int kExpandedChatOrder = 100;
}  // namespace

// Reuses a child named "ChatBox" if the slot already has one and otherwise creates and names it,
// so a repeated call does not add a second view. Returns null for a missing slot or hub, or when
// the view cannot be created; the caller has to accept a screen without chat.
std::shared_ptr<UI_ChatBox> UI_ChatBox::InitInSlot(loom::ui::UIComponent* slot, IMessageHub* hub) {
    if (!slot || !hub) return nullptr;
    std::shared_ptr<Chat::UI_ChatBox> view;
    if (auto* made = slot->GetChild<Chat::UI_ChatBox>("ChatBox"))
        view = std::static_pointer_cast<Chat::UI_ChatBox>(made->shared_from_this());
    else if ((view = Chat::UI_ChatBox::CreateInstance()))
        slot->AddChild(view)->SetName("ChatBox");
    if (!view) {
        Logger::LogWarning("ChatBox: the chat package is not loaded; no chat on this screen");
        return nullptr;
    }
    loom::ui::UIObject* raised = slot;
    auto* size = view->m_size;
    // The whole slot is raised, not just the view, so the expanded chat is ordered above the
    // slot's siblings. Returning to another page sets the order back to 0.
    size->onChanged.Set([raised, size] {
        raised->SetSortingOrder(size->selectedPage() == "new_big" ? kExpandedChatOrder : 0);
    });
    auto box = std::make_shared<UI_ChatBox>(std::move(view));
    box->Init(hub);
    return box;
}

void UI_ChatBox::Init(IMessageHub* hub) {
    // The hub is kept as a plain pointer for publishing and for Reset, so it has to outlive the
    // box's use of it.
    messageHub = hub;
    // The handlers capture this, and the tokens are collected so that Reset can unsubscribe them
    // all at once.
    tokenList.push_back(
        hub->Subscribe<ReceiveLineEvent>([this](ReceiveLineEvent& e) { OnReceiveLineEvent(e); }));
    tokenList.push_back(hub->Subscribe<AutoInputMessageEvent>([this](AutoInputMessageEvent& e) {
        AutoInputPrivateMessage(e.Message, e.TargetUsername, e.TargetDisplayName);
    }));
    tokenList.push_back(
        hub->Subscribe<ConnectedChatEvent>([this] { full()->m_IsConnected->SetSelectedIndex(1); }));
    tokenList.push_back(
        hub->Subscribe<DisconnectedChatEvent>([this] { full()->m_IsConnected->SetSelectedIndex(0); }));

    auto* fc = full();
    _chatInputField = fc->m_TextField;
    _privateChatPanel = fc->m_PrivateChatPanel;
    auto* tabs = fc->m_ChatRoomButtonList;
    for (int i = 0; i < tabs->numChildren(); ++i) {
        auto* tab = As<Chat::UI_ChatRoomUIButton>(tabs->GetChildAt(i));
        if (!tab) continue;
        // A tab's place in the row is its type.
        tab->m_type->SetSelectedIndex(i);
        // Every tab starts unselected, and the first valid one becomes the default, so a line
        // arriving before the chat is ever opened already has a tab to refer to.
        tab->m_state->SetSelectedIndex(0);
        tab->onClick.Set([this, tab] {
            OpenChatChannelByIndex(tab->m_type->selectedIndex());
            RefreshChatChannels();
        });
        if (!_lastClickedChatRoomUIButton) _lastClickedChatRoomUIButton = tab;
    }
    // The small box and the chat button share this handler; both open the chat on the first tab.
    auto open = [this] {
        AudioService::PostButtonClickEvent();
        OpenFullSizeChat(0);
    };
    view_->m_SmallChatBox->onClick.Set(open);
    view_->m_ChatButton->onClick.Set(open);
    fc->m_CloseButton->onClick.Set([this] { OffFullSizeChat(); });
    fc->m_CloseArea->onClick.Set([this] { OffFullSizeChat(); });
    fc->m_StickerButton->onClick.Set([this] { SetStickerPanel(!full()->m_StickerPanel->visible()); });
    fc->m_StickerPanelDeactiveButton->onClick.Set([this] { SetStickerPanel(false); });
    auto* stickers = fc->m_StickerPanel->m_StickerList;
    for (int i = 0; i < stickers->numChildren(); ++i) {
        auto* sticker = stickers->GetChildAt(i);
        // A sticker is sent as its object's name. TryGetStickerIconButton later finds the picture
        // by matching message text against the same names, so renaming a sticker in the layout
        // changes what is sent and recognised.
        sticker->onClick.Set([this, sticker] {
            SetStickerPanel(false);
            OnTextFieldSubmit(sticker->name());
        });
    }
    SetStickerPanel(false);
    view_->m_SmallChatBox->m_device->SetSelectedIndex(Settings::Const::IsMobile ? 1 : 0);
    view_->m_size->SetSelectedPage("new_small");
    _localMessages = LocalMessages::Load();
    ChatManager::LoadPublicMessageHistory();
}

// Can be called again without harm: the token list is emptied after unsubscribing, and the toggles
// are released only while the page is still "new_big".
void UI_ChatBox::Reset() {
    if (messageHub) messageHub->Unsubscribe(tokenList);
    tokenList.clear();
    // A screen that goes while the full chat is open (a join link leaving the
    // home space) would otherwise leave the settings, backpack and the other
    // switches forbidden for good.
    if (view_ && view_->m_size && view_->m_size->selectedPage() == "new_big") {
        view_->m_size->SetSelectedPage("new_small");
        for (auto t : kForbiddenWhileOpen) UIToggleMediator::SetIsAllowedToToggle(t, true);
    }
    SaveMessage();
    if (_smallChatBoxTween.IsPlaying()) _smallChatBoxTween.Kill();
}

void UI_ChatBox::OpenFullSizeChat(int defaultChannel) {
    // The channel is chosen first because RefreshChatChannels further down reads the selected tab
    // to decide on input and private panels.
    OpenChatChannelByIndex(defaultChannel);
    view_->m_size->SetSelectedPage("new_big");
    full()->m_IsConnected->SetSelectedIndex(ChatManager::CanChat() ? 1 : 0);
    // These toggles stay blocked until OffFullSizeChat or Reset allows them again, so any new way
    // of closing the chat has to do the same.
    for (auto t : kForbiddenWhileOpen) UIToggleMediator::SetIsAllowedToToggle(t, false);
    RefreshChatChannels();
    auto* world = full()->m_WorldChatList;
    // World rows may have waited a while behind the small box, so they are rebuilt on opening to
    // bring their join text up to date.
    for (int i = 0; i < world->numChildren(); ++i) {
        if (auto* e = As<Chat::UI_FullSizeChatEntry>(world->GetChildAt(i))) UI_FullSizeChatEntry::Refresh(e);
    }
}

void UI_ChatBox::OffFullSizeChat() {
    AudioService::PostButtonCloseEvent();
    view_->m_size->SetSelectedPage("new_small");
    for (auto t : kForbiddenWhileOpen) UIToggleMediator::SetIsAllowedToToggle(t, true);
    SaveMessage();
}

void UI_ChatBox::SaveMessage() {
    _localMessages.Save();
}

void UI_ChatBox::AutoInputPrivateMessage(const std::string& message, const std::string& targetUsername,
                                         const std::string& targetDisplayName) {
    // Conversations are looked up by display name, not username. If there is none yet, a line
    // without text from the local player to the target is stored to create it, which also adds the
    // partner's row.
    if (!_localMessages.GetPrivateChatData(targetDisplayName)) {
        FriendData self = LocalPlayer();
        ChatMessageContext c(EChatType::Private, FriendData(self.username, self.display_name, "", {}),
                             loom::DateTime::UnixNowSeconds());
        c.ReceiverData = FriendData(targetUsername, targetDisplayName, "", {});
        TryAddNewPrivateChatToPlayerItemList(ReceivedChatInfo(c, ReceivedChatInfo::NowText()));
    }
    Chat::UI_PMPlayerItem* found = nullptr;
    auto* partners = _privateChatPanel->m_PMPlayerList;
    for (int i = 0; i < partners->numChildren(); ++i) {
        auto* item = As<Chat::UI_PMPlayerItem>(partners->GetChildAt(i));
        if (item && item->name() == message) found = item;
    }
    // Opening on the private tab clears the selected partner, so choosing one has to come after
    // this call.
    OpenFullSizeChat(PrivateTab);
    if (found) OnClickPrivateChatPlayerItem(found);
}

void UI_ChatBox::OpenChatChannelByIndex(int index) {
    auto* tabs = full()->m_ChatRoomButtonList;
    // An index outside the row leaves the current tab as it was. With four tabs, 0 to 3 are
    // accepted and 4 is ignored.
    if (index < 0 || index > tabs->numChildren() - 1) return;
    full()->m_chatChannel->SetSelectedIndex(index);
    // The old tab is switched off before the new one is switched on, so choosing the same tab
    // again still ends with it lit.
    if (_lastClickedChatRoomUIButton) _lastClickedChatRoomUIButton->m_state->SetSelectedIndex(0);
    if (auto* tab = As<Chat::UI_ChatRoomUIButton>(tabs->GetChildAt(index))) {
        _lastClickedChatRoomUIButton = tab;
        tab->m_state->SetSelectedIndex(1);
    }
}

void UI_ChatBox::RefreshChatChannels() {
    _chatInputField->SetPromptText("Type something here ...");
    const int type = _lastClickedChatRoomUIButton ? _lastClickedChatRoomUIButton->m_type->selectedIndex() : 0;
    if (type == 0) {
        // Tab 0 accepts typing and tabs 1 and 2 are read-only. The private tab starts without a
        // conversation, and its input stays off until a partner is clicked.
        ActiveInputTextField(true);
    } else if (type == 1 || type == 2) {
        ActiveInputTextField(false);
    } else if (type == PrivateTab) {
        auto* p = _privateChatPanel;
        p->m_PlayerNameBar->SetVisible(false);
        p->m_PlayerIcon->SetVisible(false);
        p->m_PlayerName->SetVisible(false);
        p->m_PrivateChatList->SetVisible(false);
        // The highlight has to be removed before the pointer is cleared, or the old partner's row
        // would stay lit with nothing left to reset it.
        if (_lastSelectedPrivateChatPlayer) _lastSelectedPrivateChatPlayer->m_state->SetSelectedIndex(0);
        _lastSelectedPrivateChatPlayer = nullptr;
        p->m_PrivateChatList->RemoveChildrenToPool();
        RefreshPrivateChatPlayerList();
        ActiveInputTextField(false);
        if (p->m_PMPlayerList->numChildren() > 0) {
            UpdatePrivateMessagePlayerChatList();
        } else {
            p->m_NoPrivateMessageText->SetVisible(true);
        }
    }
}

void UI_ChatBox::ActiveInputTextField(bool active) {
    auto* fc = full();
    // Handlers are removed first in both cases. Activating twice in a row would otherwise send
    // each message twice.
    fc->m_TextField->onSubmit.Clear();
    fc->m_SendButton->onClick.Clear();
    if (active) {
        fc->m_TextField->onSubmit.Add([this] { OnTextFieldSubmit(""); });
        fc->m_SendButton->onClick.Add([this] { OnTextFieldSubmit(""); });
    }
    fc->m_StickerButton->SetGrayed(!active);
    fc->m_StickerButton->SetTouchable(active);
    fc->m_TextField->SetVisible(active);
    SetStickerPanel(false);
}

void UI_ChatBox::SetStickerPanel(bool shown) {
    full()->m_StickerPanel->SetVisible(shown);
    full()->m_StickerPanelDeactiveButton->SetVisible(shown);
    full()->m_StickerPanelDeactiveButton->SetTouchable(shown);
}

void UI_ChatBox::RefreshPrivateChatPlayerList() {
    auto* list = _privateChatPanel->m_PMPlayerList;
    // Only adds what is missing. With "Ann" and "Bo" stored and "Ann" already listed, just "Bo"
    // gets a row, and existing rows keep their place and highlight.
    for (const auto& [key, data] : _localMessages.PrivateMessageDictionary) {
        bool shown = false;
        for (int i = 0; i < list->numChildren(); ++i) shown = shown || list->GetChildAt(i)->name() == key;
        if (shown) continue;
        auto* item = As<Chat::UI_PMPlayerItem>(list->AddItemFromPool());
        if (!item) continue;
        // The row's name is the conversation key, which clicks, time updates and incoming lines
        // use to find the stored messages.
        item->SetName(key);
        item->m_PlayerName->SetText(key);
        item->m_state->SetSelectedIndex(0);
        item->onClick.Set([this, item] { OnClickPrivateChatPlayerItem(item); });
    }
    if (list->numChildren() > 0) _privateChatPanel->m_NoPrivateMessageText->SetVisible(false);
}

void UI_ChatBox::UpdatePrivateMessagePlayerChatList() {
    auto* list = _privateChatPanel->m_PMPlayerList;
    for (int i = 0; i < list->numChildren(); ++i) {
        auto* item = As<Chat::UI_PMPlayerItem>(list->GetChildAt(i));
        if (!item) continue;
        // Shows the send time of the newest stored line, or nothing if the partner has no lines.
        const ChatData* data = _localMessages.GetPrivateChatData(item->name());
        item->m_Time->SetText(
            data && !data->LocalReceiveLines.empty() ? data->LocalReceiveLines.back().SendTime : "");
    }
}

void UI_ChatBox::OnClickPrivateChatPlayerItem(Chat::UI_PMPlayerItem* item) {
    if (_lastSelectedPrivateChatPlayer) _lastSelectedPrivateChatPlayer->m_state->SetSelectedIndex(0);
    _lastSelectedPrivateChatPlayer = item;
    item->m_state->SetSelectedIndex(1);
    auto* p = _privateChatPanel;
    // The panel and the input appear only when stored messages exist for this name; otherwise just
    // the highlight moves.
    if (const ChatData* data = _localMessages.GetPrivateChatData(item->name())) {
        p->m_PlayerName->SetText(item->name());
        RefreshPrivateChat(*data);
        p->m_PlayerNameBar->SetVisible(true);
        p->m_PlayerIcon->SetVisible(true);
        p->m_PlayerName->SetVisible(true);
        p->m_PrivateChatList->SetVisible(true);
        ActiveInputTextField(true);
        _chatInputField->SetPromptText("Type to send message to " + item->name() + "...");
    }
    p->m_PrivateChatList->ScrollToBottom();
}

void UI_ChatBox::RefreshPrivateChat(const ChatData& chatData) {
    _privateChatPanel->m_PrivateChatList->RemoveChildrenToPool();
    for (const auto& line : chatData.LocalReceiveLines) {
        // Stops at the first line without a positive timestamp, so lines stored after it are not
        // listed either.
        if (line.Context.Timestamp < 1) break;
        AddPrivateEntry(line, TryGetStickerIconButton(line.Context.Content));
    }
}

void UI_ChatBox::AddPrivateEntry(const ReceivedChatInfo& info, Chat::UI_StickerIconButton* sticker) {
    auto* entry = As<Chat::UI_FullSizeChatEntry>(_privateChatPanel->m_PrivateChatList->AddItemFromPool());
    if (!entry) return;
    // Copied so that the retry callback owns the text; info is only a reference and may be gone
    // when the button is pressed.
    const std::string content = info.Context.Content;
    UI_FullSizeChatEntry::Init(entry,
                               UI_FullSizeChatEntryProps(info, _lastClickedChatRoomUIButton, sticker)
                                   .WithOnErrorButtonClicked([this, content](Chat::UI_FullSizeChatEntry* e) {
                                       OnPrivateChatErrorButtonClicked(content, e);
                                   }));
}

Chat::UI_StickerIconButton* UI_ChatBox::TryGetStickerIconButton(const std::string& content) const {
    // The shape check avoids searching the panel for ordinary text. A message that looks like a
    // sticker but matches no name gives null and is shown as text.
    if (!ChatLineText::HasStickerShape(content)) return nullptr;
    auto* list = full()->m_StickerPanel->m_StickerList;
    for (int i = 0; i < list->numChildren(); ++i) {
        if (list->GetChildAt(i)->name() == content)
            return As<Chat::UI_StickerIconButton>(list->GetChildAt(i));
    }
    return nullptr;
}

void UI_ChatBox::OnTextFieldSubmit(const std::string& specialText) {
    std::string text = _chatInputField->text();
    // An empty field is enough when a sticker is sent, because its name arrives as specialText.
    if (text.empty() && specialText.empty()) return;
    const int type = _lastClickedChatRoomUIButton ? _lastClickedChatRoomUIButton->m_type->selectedIndex() : 0;
    // On the private tab the selected partner is put in front as a command: "hello" to Ann becomes
    // "/msg Ann hello". A sticker name is then appended directly after whatever was typed.
    if (type == PrivateTab && _lastSelectedPrivateChatPlayer)
        text = "/msg " + _lastSelectedPrivateChatPlayer->name() + " " + text;
    text += specialText;
    messageHub->Publish(SendLineEvent{text});
    _chatInputField->SetText("");
}

void UI_ChatBox::OnPrivateChatErrorButtonClicked(const std::string& content,
                                                 Chat::UI_FullSizeChatEntry* entry) {
    // A retry takes the normal sending path, so the text replaces whatever was in the input field
    // and gets the same private prefix.
    _chatInputField->SetText(content);
    OnTextFieldSubmit("");
    // The failed row returns to the pool last. Returned earlier, it could be handed out for a new
    // line while its own callback is still running.
    _privateChatPanel->m_PrivateChatList->RemoveChildToPool(entry);
}

void UI_ChatBox::ShowSmallChatBox() {
    view_->m_SmallChatBox->SetVisible(true);
    // Stops a pending hide, so the box does not vanish just after being shown.
    if (_smallChatBoxTween.IsPlaying()) _smallChatBoxTween.Kill();
}

void UI_ChatBox::OnReceiveLineEvent(const ReceiveLineEvent& e) {
    const ChatMessageContext& c = e.Context;
    Logger::LogWarning("UI_ChatBox.OnReceiveLineEvent: " + c.Content);
    ShowSmallChatBox();
    ReceivedChatInfo info(c, ReceivedChatInfo::NowText());
    Chat::UI_StickerIconButton* sticker = TryGetStickerIconButton(c.Content);
    std::string partner;
    if (c.ChatType == EChatType::Private) {
        // A failed private line is stored and can be shown with its retry button, but it does not
        // reach the small box.
        partner = TryAddNewPrivateChatToPlayerItemList(info);
        if (info.IsSuccessful) {
            RefreshExistingMiniChatEntriesAndTryAddMiniChatEntry(c, sticker != nullptr);
            SaveMessage();
        }
    } else {
        RefreshExistingMiniChatEntriesAndTryAddMiniChatEntry(c, sticker != nullptr);
    }
    if (c.ChatType == EChatType::Private && c.Timestamp > 0) {
        // Only into the open conversation when it is this line's.
        if (_lastSelectedPrivateChatPlayer && _lastSelectedPrivateChatPlayer->name() == partner) {
            AddPrivateEntry(info, sticker);
            _privateChatPanel->m_PrivateChatList->ScrollToBottom();
        }
        UpdatePrivateMessagePlayerChatList();
    } else if (c.ChatType == EChatType::Public) {
        auto* world = full()->m_WorldChatList;
        for (int i = 0; i < world->numChildren(); ++i) {
            if (auto* entry = As<Chat::UI_FullSizeChatEntry>(world->GetChildAt(i)))
                UI_FullSizeChatEntry::Refresh(entry);
        }
        // A public line without a positive timestamp adds no row; it only has the existing ones
        // rebuilt.
        if (c.Timestamp > 0) {
            if (auto* entry = As<Chat::UI_FullSizeChatEntry>(world->AddItemFromPool())) {
                UI_FullSizeChatEntry::Init(
                    entry, UI_FullSizeChatEntryProps(info, _lastClickedChatRoomUIButton, sticker));
            }
            world->ScrollToBottom();
        }
    }
    view_->m_SmallChatBox->m_MiniChatList->ScrollToBottom();
    // The countdown starts over with each line, so the box hides SmallChatBoxHideSeconds after the
    // latest one.
    _smallChatBoxTween.Kill();
    // The delayed call holds the view weakly and does not capture this, so it neither keeps a
    // closed screen's view alive nor touches it once disposed.
    std::weak_ptr<Chat::UI_ChatBox> weak = view_;
    _smallChatBoxTween = loom::tween::DelayedCall(
        SmallChatBoxHideSeconds,
        [weak] {
            if (auto v = weak.lock(); v && !v->isDisposed()) v->m_SmallChatBox->SetVisible(false);
        },
        true);
}

void UI_ChatBox::RefreshExistingMiniChatEntriesAndTryAddMiniChatEntry(const ChatMessageContext& context,
                                                                      bool isSticker) {
    auto* list = view_->m_SmallChatBox->m_MiniChatList;
    // Existing rows are rebuilt even when the new line is not added, so a join text that no longer
    // applies disappears.
    for (int i = 0; i < list->numChildren(); ++i) {
        if (auto* entry = As<Chat::UI_MiniMessageEntry>(list->GetChildAt(i)))
            UI_MiniMessageEntry::Refresh(entry);
    }
    if (context.Timestamp <= 0) return;
    if (auto* entry = As<Chat::UI_MiniMessageEntry>(list->AddItemFromPool())) {
        UI_MiniMessageEntry::Init(entry, context, isSticker);
    }
}

std::string UI_ChatBox::TryAddNewPrivateChatToPlayerItemList(const ReceivedChatInfo& info) {
    // The returned name is the key of the conversation the line was filed under.
    // OnReceiveLineEvent compares it with the selected row to decide whether the open chat gets
    // the line.
    std::string partner = _localMessages.AddPrivateLine(info, LocalPlayer().display_name);
    RefreshPrivateChatPlayerList();
    return partner;
}

}  // namespace Quillmoor
