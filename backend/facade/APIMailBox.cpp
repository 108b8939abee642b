/*
 * Turns mail operations into single REST requests and hands the resulting task straight back, with
 * the requests for one mail sharing a helper that builds path and body from the id.
 */
#include "backend/facade/APIMailBox.h"

#include "backend/facade/SignedInFetch.h"
#include "platform/http/Url.h"

namespace Quillmoor::APIs {

using detail::SignedInFetch;

namespace {
// POST "/mail/<id>/<action>" with the id in the body too.
loom::Task<Nullable<std::vector<MailBoxData>>> OneMail(const std::string& mailID, const std::string& action) {
    // For mail "42" and action "read" the path is "/mail/42/read" and the body holds mail_id "42",
    // while the fourth argument keeps the literal text {mailID} and so is the same for every mail.
    return SignedInFetch<std::vector<MailBoxData>>(
        "/mail/" + loom::http::EncodePathSegment(mailID) + "/" + action, "POST",
        ToJson(Json{{"mail_id", mailID}}), "/mail/{mailID}/" + action);
}
}  // namespace

loom::Task<Nullable<APIMailBoxData>> APIMailBox::FetchMails() {
    return SignedInFetch<APIMailBoxData>("/mail", "GET");
}

loom::Task<Nullable<std::vector<MailBoxData>>> APIMailBox::ReadMail(std::string mailID) {
    return OneMail(mailID, "read");
}

loom::Task<Nullable<std::vector<MailBoxData>>> APIMailBox::DeleteSingleMail(std::string mailID) {
    return OneMail(mailID, "delete");
}

loom::Task<Nullable<std::vector<MailBoxData>>> APIMailBox::ClaimSingleMailReward(std::string mailID) {
    return OneMail(mailID, "claim-rewards");
}

loom::Task<Nullable<MailBoxData>> APIMailBox::ClaimAllMailReward() {
    return SignedInFetch<MailBoxData>("/mail/claim-all-rewards", "POST");
}

loom::Task<Nullable<std::vector<MailBoxData>>> APIMailBox::DeleteAllClaimedMail() {
    return SignedInFetch<std::vector<MailBoxData>>("/mail/delete-claimed", "POST");
}

}  // namespace Quillmoor::APIs
