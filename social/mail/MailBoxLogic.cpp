/*
 * Keeps the player's mails in a map by id and brings it in line with the backend's answers.
 * ReceiveMessageFromAPI builds the map; reading, deleting and claiming a single mail look it up
 * there first, send the request, and then copy the matching flag from the answer. Before the first
 * fetch there is no map, and the queries answer false or null. Fetching and marking as read handle
 * their own failures, while exceptions from the delete and claim requests reach whoever awaits
 * them.
 */
#include "social/mail/MailBoxLogic.h"

#include <exception>
#include <stdexcept>

#include "backend/facade/APIMailBox.h"
#include "backend/facade/APIManager.h"

namespace Quillmoor {

namespace {

// The answer's copy of a mail; null when the answer lacks it.
const MailBoxData* InAnswer(const std::vector<MailBoxData>& answer, const std::string& mailID) {
    // The result points into answer, so it is valid only as long as that vector lives. Entries
    // without an id are passed over.
    for (const auto& mail : answer) {
        if (mail.id && *mail.id == mailID) return &mail;
    }
    return nullptr;
}

}  // namespace

bool HasUnreadMail(const MailMap* mails) {
    if (!mails) return false;
    for (const auto& [id, mail] : *mails) {
        if (mail && !mail->is_read) return true;
    }
    return false;
}

// Returns shared ownership, so a caller waiting for an answer keeps its mail alive even if a new
// fetch replaces the map meanwhile.
std::shared_ptr<MailBoxData> MailBoxLogic::Find(const std::string& mailID) const {
    if (!_mailData) return nullptr;
    auto it = _mailData->find(mailID);
    return it == _mailData->end() ? nullptr : it->second;
}

bool MailBoxLogic::IsContainClaimedMail() const {
    if (!_mailData) return false;
    for (const auto& [id, mail] : *_mailData) {
        if (mail->is_claimed) return true;
    }
    return false;
}

bool MailBoxLogic::IsContainUnclaimedMail() const {
    if (!_mailData) return false;
    for (const auto& [id, mail] : *_mailData) {
        if (mail->is_claimed || !mail->rewards) continue;
        auto items = mail->rewards->find("items");
        if (items == mail->rewards->end()) continue;
        // An empty items list still counts when one of the two amounts is above zero, for example
        // nPhoton 5.
        if (!items->second.empty() || mail->nGammaFree > 0 || mail->nPhoton > 0) return true;
    }
    return false;
}

bool MailBoxLogic::HasMails() const {
    if (!_mailData) return false;
    for (const auto& [id, mail] : *_mailData) {
        // Deleted mails stay in the map with their flag set, so the size of the map does not
        // answer this question.
        if (!mail->is_deleted) return true;
    }
    return false;
}

loom::Task<Nullable<APIMailBoxData>> MailBoxLogic::ReceiveMessageFromAPI() {
    std::exception_ptr failure;
    try {
        auto request = APIs::APIMailBox::FetchMails();
        Nullable<APIMailBoxData> answer = co_await request;
        // Thrown before the map is replaced, so a missing list leaves the earlier mails in place.
        if (!answer || !answer->data) throw std::runtime_error("MailBoxLogic: the mail list is missing");
        _mailData = std::make_shared<MailMap>();
        for (const auto& mail : *answer->data) {
            if (!mail.id) throw std::runtime_error("MailBoxLogic: a mail without an id");
            if (!_mailData->emplace(*mail.id, std::make_shared<MailBoxData>(mail)).second)
                throw std::runtime_error("MailBoxLogic: the mail " + *mail.id + " is listed twice");
        }
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    APIs::APIManager::CommonCatchExceptionAndShowPopup(failure);
    co_return std::nullopt;
}

void MailBoxLogic::ReadMessage(const std::string& mailID) {
    auto mail = Find(mailID);
    if (!mail) return;
    // Marked before the request goes out, so the unread state changes at once. The task is not
    // kept, which is why ReadMessageAsync takes its own copies of the pointer and the id.
    mail->is_read = true;
    (void)ReadMessageAsync(std::move(mail), mailID);
}

loom::Task<void> MailBoxLogic::ReadMessageAsync(std::shared_ptr<MailBoxData> mail, std::string mailID) {
    try {
        auto request = APIs::APIMailBox::ReadMail(mailID);
        Nullable<std::vector<MailBoxData>> answer = co_await request;
        if (!answer) co_return;
        const MailBoxData* copy = InAnswer(*answer, mailID);
        // The backend has the last word: if the answer lacks the mail or shows it unread, the
        // early mark is taken back.
        mail->is_read = copy && copy->is_read;
    } catch (...) {
        // Nobody awaits the read mark; the mail stays marked read locally.
    }
}

loom::Task<bool> MailBoxLogic::DeleteSingleMessage(std::string mailID) {
    auto mail = Find(mailID);
    if (!mail) co_return false;
    auto request = APIs::APIMailBox::DeleteSingleMail(mailID);
    Nullable<std::vector<MailBoxData>> answer = co_await request;
    if (!answer) co_return false;
    const MailBoxData* copy = InAnswer(*answer, mailID);
    // A mail that the answer leaves out counts as not deleted, so the caller gets false.
    mail->is_deleted = copy && copy->is_deleted;
    co_return mail->is_deleted;
}

loom::Task<Nullable<MailBoxData>> MailBoxLogic::ClaimSingleMailReward(std::string mailID) {
    auto mail = Find(mailID);
    if (!mail) co_return std::nullopt;
    auto request = APIs::APIMailBox::ClaimSingleMailReward(mailID);
    Nullable<std::vector<MailBoxData>> answer = co_await request;
    if (!answer) co_return std::nullopt;
    const MailBoxData* copy = InAnswer(*answer, mailID);
    mail->is_claimed = copy && copy->is_claimed;
    if (!copy) co_return std::nullopt;
    // Returned by value, because copy points into the local answer.
    co_return *copy;
}

// Passes the answer on and leaves the claimed flags in the map as they are.
loom::Task<Nullable<MailBoxData>> MailBoxLogic::ClaimAllMailRewards() {
    auto request = APIs::APIMailBox::ClaimAllMailReward();
    Nullable<MailBoxData> answer = co_await request;
    co_return answer;
}

loom::Task<void> MailBoxLogic::DeleteAllClaimedMail() {
    auto request = APIs::APIMailBox::DeleteAllClaimedMail();
    co_await request;
}

}  // namespace Quillmoor
