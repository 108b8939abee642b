/*
 * Builds the marked-up strings of chat lines and decides how long a quick-match announcement
 * offers its join link. Player text is escaped first and wrapped in colour tags afterwards; the
 * reverse order would escape the tags too. Whoever asks for the small box's line settles the
 * sticker and join questions beforehand and passes in the answers.
 */
#include "ui/social/ChatLineText.h"

#include "core/localization/LocalizationData.h"
#include "platform/engine/DateTime.h"
#include "platform/ui/UIText.h"

namespace Quillmoor {

// Escapes nothing itself, so player text must be escaped before it is passed in.
std::string ChatLineText::GetColorString(EChatType chatType, const std::string& text) {
    switch (chatType) {
        case EChatType::System:
            return "[color=#58C1D9]" + text + "[/color]";
        case EChatType::Public:
            return "[color=#F8C35D]" + text + "[/color]";
        case EChatType::Private:
            return "[color=#8BFCE5]" + text + "[/color]";
    }
    return text;
}

// Tests the two ends only, not whether such a sticker exists. The marks cannot overlap, so a match
// has at least 14 characters (11 and 3).
bool ChatLineText::HasStickerShape(std::string_view content) {
    return content.starts_with(StickerPrefix) && content.ends_with(StickerSuffix);
}

bool ChatLineText::CanShowJoinQuickMatchText(EChatType chatType, std::string_view chatCommand,
                                             int64_t timestamp, Attribute::EGameState gameState,
                                             int64_t nowSeconds) {
    using Attribute::EGameState;
    if (chatType != EChatType::Public || chatCommand != JoinQuickMatchCommand) return false;
    if (gameState != EGameState::HomeSpace && gameState != EGameState::SocialHub) return false;
    // A line stamped 100 keeps its link at 110 (10 seconds passed) and loses it at 111.
    return nowSeconds - timestamp < JoinLinkSeconds;
}

bool ChatLineText::CanShowJoinQuickMatchText(const ChatMessageContext& context) {
    return CanShowJoinQuickMatchText(context.ChatType, context.ChatCommand, context.Timestamp,
                                     Maps::Models::GameContext::CurrentGameState(),
                                     loom::DateTime::UnixNowSeconds());
}

std::string ChatLineText::GetJoinQuickMatchTextWithColor() {
    return "[color=#58d972]" +
           Localization::LocalizationData::GetLocaleString("UILocalization", "ClickToJoinText") + "[/color]";
}

std::string ChatLineText::MiniMessageText(const ChatMessageContext& context, bool isSticker, bool joinLink) {
    std::string body;
    // A sticker never carries the join link, whatever joinLink says.
    if (isSticker) {
        body = GetColorString(context.ChatType, "[Sticker]");
    } else {
        body = GetColorString(context.ChatType, loom::ui::EscapeRichText(context.Content));
        if (joinLink) body += " " + GetJoinQuickMatchTextWithColor();
    }
    return loom::ui::EscapeRichText(context.SenderData.display_name) + ": " +
           GetColorString(context.ChatType, body);
}

}  // namespace Quillmoor
