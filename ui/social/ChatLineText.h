#pragma once
// The texts the chat box builds from a line: channel colours, the small
// box's line, stickers and the join link of a quick-match announcement.
// Names and contents come from other players, so they are escaped before
// the box adds its own tags: a typed "[color=…]" shows as typed.

#include <cstdint>
#include <string>
#include <string_view>

#include "net/context/GameContext.h"
#include "social/chat/ChatMessageContext.h"

namespace Quillmoor {

struct ChatLineText {
    static constexpr const char* StickerPrefix = "[#$sticker-";
    static constexpr const char* StickerSuffix = "$#]";
    static constexpr const char* JoinQuickMatchCommand = "joinQuickMatch";
    // A join link lasts while fewer seconds than this have passed.
    static constexpr int64_t JoinLinkSeconds = 11;

    // "[color=#58C1D9]" System, "[color=#F8C35D]" Public, "[color=#8BFCE5]"
    // Private, then `text` and "[/color]"; another type gives `text` as it is.
    static std::string GetColorString(EChatType chatType, const std::string& text);
    static bool HasStickerShape(std::string_view content);
    // A public "joinQuickMatch" line, in the home space or the social hub,
    // while now − stamp is below 11 seconds.
    static bool CanShowJoinQuickMatchText(EChatType chatType, std::string_view chatCommand, int64_t timestamp,
                                          Attribute::EGameState gameState, int64_t nowSeconds);
    // The same against the current game state and clock.
    static bool CanShowJoinQuickMatchText(const ChatMessageContext& context);
    // "[color=#58d972]" + the localized "ClickToJoinText" + "[/color]".
    static std::string GetJoinQuickMatchTextWithColor();
    // The small box's line: display name, ": " and the coloured body — the
    // coloured "[Sticker]" for a sticker, else the coloured content, followed
    // by a space and the join text when the link applies.
    static std::string MiniMessageText(const ChatMessageContext& context, bool isSticker, bool joinLink);
};

}  // namespace Quillmoor
