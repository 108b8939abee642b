#pragma once
// The client side of the player's mailbox: the mail list kept by id, the read
// mark, deletion of one mail or of every claimed one, and the claims of one
// mail or of all. The backend grants; the screen mirrors its answers.
//
// Main thread only.

#include <map>
#include <memory>
#include <string>

#include "backend/records/AchievementGachaMailRecords.h"
#include "core/hub/EventType.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

// Mails by id. The screen, the logic and the mail buttons share the mail
// objects of one fetch.
using MailMap = std::map<std::string, std::shared_ptr<MailBoxData>>;

// Published when the mailbox screen closes; the mail buttons' new-mail badge
// reads it. `MailData` is none while the box was never fetched.
struct CheckMailUnreadEvent {
    QM_EVENT(CheckMailUnreadEvent);
    std::shared_ptr<const MailMap> MailData;
};

// Whether any mail of the map is unread: what a mail button's badge shows.
bool HasUnreadMail(const MailMap* mails);

class MailBoxLogic : public SystemLogic {
public:
    using SystemLogic::SystemLogic;

    // None until the first successful fetch; each fetch replaces it.
    const std::shared_ptr<MailMap>& MailData() const { return _mailData; }

    // Any claimed mail, deleted or not.
    bool IsContainClaimedMail() const;
    // Any mail not claimed whose reward map has "items" and that carries an
    // item, free premium or photons.
    bool IsContainUnclaimedMail() const;
    // Any mail not deleted.
    bool HasMails() const;

    // A failure shows the standard error popup and gives none.
    loom::Task<Nullable<APIMailBoxData>> ReceiveMessageFromAPI();
    // Marks the mail read at once, then follows the backend's answer.
    void ReadMessage(const std::string& mailID);
    // The following do not catch: a failed request reaches the caller. An id
    // that is not in the map is answered locally.
    loom::Task<bool> DeleteSingleMessage(std::string mailID);
    loom::Task<Nullable<MailBoxData>> ClaimSingleMailReward(std::string mailID);
    // What was granted, as one mail; the map is left alone.
    loom::Task<Nullable<MailBoxData>> ClaimAllMailRewards();
    loom::Task<void> DeleteAllClaimedMail();

private:
    std::shared_ptr<MailBoxData> Find(const std::string& mailID) const;
    loom::Task<void> ReadMessageAsync(std::shared_ptr<MailBoxData> mail, std::string mailID);

    std::shared_ptr<MailMap> _mailData;
};

}  // namespace Quillmoor
