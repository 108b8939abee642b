// Achievements and their points, gacha, mail, shops, chests, store
// purchases and the customer-service form.

#include <openssl/rand.h>

#include <algorithm>

#include "devbackend/Internal.h"
#include "platform/engine/DateTime.h"

namespace Quillmoor::DevBackend {

namespace {

using Inv = APIInventorySchemaV2;

// A number in [0, 1) from the system's generator.
double Chance() {
    uint64_t bits = 0;
    // The return value has to be tested: on failure bits would stay 0, and every roll would then
    // pick the first entry.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&bits), sizeof bits) != 1)
        throw std::runtime_error("no random bytes");
    // Dropping 11 of the 64 bits leaves 53, which a double holds exactly. The largest result is
    // (2^53 - 1) / 2^53, so 1 itself is never reached.
    return static_cast<double>(bits >> 11) / static_cast<double>(uint64_t{1} << 53);
}

const APIGachaData::Item& DrawOne(const APIGachaData& pool) {
    const auto& items = *pool.details->items;
    double roll = Chance(), at = 0;
    for (const auto& item : items) {
        at += *item.probability;
        if (roll < at) return item;
    }
    // Reached when the probabilities add up to slightly less than 1, through rounding for example,
    // and the roll lands in the gap. The last item takes that remainder.
    return items.back();
}

// Answers the update record of a claim: what was gained, and the balances after.
APIPlayerClaimAchievement ClaimAnswer(PlayerState& p, const PlayerState::GrantReport& report) {
    APIPlayerClaimAchievement answer;
    answer.update.emplace();
    auto& u = *answer.update;
    // These lists come from the report of PlayerState::Apply, so they hold what this claim gave,
    // not what the player owns. The figures from the profile below are totals.
    u.character = report.characters;
    u.gear = report.gears;
    u.essence = report.essences;
    u.fragment = report.fragments;
    u.resource_items = report.items;
    const auto& profile = p.Profile();
    u.ap = profile.AP;
    u.extra_energy_cap = profile.extra_energy_cap;
    // A balance that was never set is answered as 0.
    u.nGammaFree = profile.nGammaFree.value_or(0);
    u.nPhoton = profile.nPhoton.value_or(0);
    return answer;
}

// Builds the Grant that PlayerState::Apply takes from a rule's reward lists and its two currency
// amounts. It serves both achievements and achievement-point tiers, whose item types may differ.
// Achievement points and extra energy are not part of the Grant; the claim handlers add those to
// the profile themselves.
template <class Item>
Grant GrantOf(const Nullable<RewardLists<Item>>& rewards, int32_t gamma, int32_t photon) {
    Grant grant;
    grant.nGammaFree = gamma;
    grant.nPhoton = photon;
    // A rule without reward lists still pays its currencies, so the Grant goes back with its lists
    // left unset.
    if (!rewards) return grant;
    grant.characters = rewards->characters;
    grant.gears = rewards->gears;
    if (rewards->items) {
        grant.items.emplace();
        for (const auto& item : *rewards->items) {
            // The choice is made at compile time because the achievement item spells its field
            // quntity. With a plain if, both branches would have to compile for both item types.
            if constexpr (std::is_same_v<Item, APIAchievementData::Item>) {
                grant.items->push_back(ItemQuantity{item.itemID, item.quntity});
            } else {
                grant.items->push_back(item);
            }
        }
    }
    return grant;
}

}  // namespace

// ---- achievements ----

HttpAnswer Service::Achievements(Call&) {
    std::vector<APIAchievementData> list;
    // Just the public part of each rule is copied out. The counter that measures it stays on the
    // server.
    for (const auto& rule : rules_.achievements.achievements) list.push_back(rule.achievement);
    return Ok(list);
}

// Lists each achievement stage with the player's progress, whether it is reached and whether it is
// claimed. Nothing is stored here: progress is read from the counters, and the claimed mark is the
// presence of a row that ClaimAchievement wrote.
HttpAnswer Service::PlayerAchievements(Call& c) {
    Reading r(c);
    PlayerState p(c, c.account);
    std::vector<APIPlayerAchievement> list;
    for (const auto& rule : rules_.achievements.achievements) {
        const auto& a = rule.achievement;
        APIPlayerAchievement entry;
        entry.player_address = p.account().address;
        entry.achievement_id = a.id;
        entry.stage = a.stage;
        entry.requirement = a.requirement;
        // Counters are 64-bit but the answer's field is 32-bit, so the value is capped before the
        // cast. A counter of 3,000,000,000 is shown as 2,147,483,647 instead of wrapping to a
        // negative number.
        entry.player_progression =
            static_cast<int32_t>(std::min<int64_t>(INT32_MAX, p.Counter(rule.counter)));
        entry.achieved = entry.player_progression >= a.requirement;
        auto& q = c.db().Prepare(
            "SELECT 1 FROM achievement_claims WHERE account_id = ?1 AND achievement = ?2 AND stage = ?3");
        // The stage is part of the key: claiming stage 1 of an achievement leaves stage 2
        // unclaimed.
        q.Bind(1, c.account).Bind(2, *a.id).Bind(3, a.stage);
        entry.claimed = q.Step();
        list.push_back(entry);
    }
    return Ok(list);
}

// Checks progress and earlier claims, credits the rewards and records the claim, all within one
// Transact body. Looking for the claim row and inserting it have to stay together there, since
// that row is what stops a second payout.
HttpAnswer Service::ClaimAchievement(Call& c) {
    const Json body = c.Body();
    const std::string id = TextField(body, "achievement_id", 64);
    const int64_t stage = IntegerField(body, "stage", 1, 1000);
    // The bounds of 1 to 1000 asked for above make the narrowing cast lossless.
    const AchievementRule* rule = rules_.FindAchievement(id, static_cast<int32_t>(stage));
    if (!rule) Refuse(404, "no achievement " + id + " stage " + std::to_string(stage));
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        if (p.Counter(rule->counter) < rule->achievement.requirement)
            Refuse(400, "the achievement is not reached yet");
        auto& q = c.db().Prepare(
            "SELECT 1 FROM achievement_claims WHERE account_id = ?1 AND achievement = ?2 AND stage = ?3");
        q.Bind(1, c.account).Bind(2, id).Bind(3, stage);
        if (q.Step()) Refuse(400, "the achievement was claimed already");
        const auto& a = rule->achievement;
        const auto report = p.Apply(GrantOf(a.rewards, a.nGammaFree, a.nPhoton));
        auto& profile = p.Profile();
        // Apply has credited the items and currencies by now; achievement points and the energy
        // cap are raised directly on the profile.
        profile.AP += a.AP;
        profile.extra_energy_cap += a.extra_energy;
        c.db()
            .Prepare(
                "INSERT INTO achievement_claims (account_id, achievement, stage, claimed_at) VALUES (?1, ?2, "
                "?3, ?4)")
            .Bind(1, c.account)
            .Bind(2, id)
            .Bind(3, stage)
            .Bind(4, c.now)
            .Run();
        // Built after the profile was raised, so the balances in the answer include this claim's
        // points and energy.
        auto answer = ClaimAnswer(p, report);
        p.Save();
        return void(reply = Ok(answer));
    });
    return reply;
}

HttpAnswer Service::ApRewardDetails(Call&) {
    return Ok(rules_.achievements.ap_rewards);
}

HttpAnswer Service::PlayerApRewards(Call& c) {
    Reading r(c);
    PlayerState p(c, c.account);
    std::vector<PlayerAPDetail> list;
    for (const auto& tier : rules_.achievements.ap_rewards) {
        // Tiers beyond the player's points are left out. With 120 points and tiers at 50, 100 and
        // 200, the answer lists the first two.
        if (tier.ap > p.Profile().AP) continue;
        PlayerAPDetail entry;
        entry.player_address = p.account().address;
        entry.ap = tier.ap;
        auto& q =
            c.db().Prepare("SELECT created_at, claimed_at FROM ap_claims WHERE account_id = ?1 AND ap = ?2");
        q.Bind(1, c.account).Bind(2, tier.ap);
        if (q.Step()) {
            // A row alone does not mean claimed: claimed_at may be NULL. In that case the creation
            // time also serves as the update time.
            entry.claimed = !q.IsNull(1);
            entry.created_at = q.Int(0);
            entry.updated_at = q.IsNull(1) ? q.Int(0) : q.Int(1);
        } else {
            // Without a row there is no stored date, so the time of this request stands in for
            // both and changes from call to call.
            entry.created_at = entry.updated_at = c.now;
        }
        list.push_back(entry);
    }
    return Ok(list);
}

HttpAnswer Service::ClaimApReward(Call& c) {
    int32_t ap = 0;
    // The whole path segment must be a number. For "12abc" stoi returns 12 but consumes 2 of 5
    // characters, so ap goes back to 0. Text with no number or one out of range throws, which
    // leaves ap at its initial 0. The lookup below then decides with that 0.
    try {
        size_t used = 0;
        ap = std::stoi(c.params[0], &used);
        if (used != c.params[0].size()) ap = 0;
    } catch (const std::exception&) {
    }
    const APRewardDetail* tier = rules_.FindApReward(ap);
    if (!tier) Refuse(404, "no achievement-point reward at " + c.params[0]);
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        // Points are a threshold and are not spent: a player with 120 who claims the tier at 100
        // still has 120 afterwards.
        if (p.Profile().AP < tier->ap) Refuse(400, "not enough achievement points for this reward");
        // The filter on claimed_at lets a row that exists but is unclaimed pass, so its reward can
        // still be collected.
        auto& q = c.db().Prepare(
            "SELECT claimed_at FROM ap_claims WHERE account_id = ?1 AND ap = ?2 AND claimed_at IS NOT NULL");
        q.Bind(1, c.account).Bind(2, tier->ap);
        if (q.Step()) Refuse(400, "the reward was claimed already");
        const auto report = p.Apply(GrantOf(tier->rewards, tier->nGammaFree, tier->nPhoton));
        p.Profile().extra_energy_cap += tier->extra_energy;
        // An unclaimed row is completed rather than duplicated. The conflict branch sets
        // claimed_at alone and so keeps the row's original created_at.
        c.db()
            .Prepare(
                "INSERT INTO ap_claims (account_id, ap, created_at, claimed_at) VALUES (?1, ?2, ?3, ?3) "
                "ON CONFLICT (account_id, ap) DO UPDATE SET claimed_at = excluded.claimed_at")
            .Bind(1, c.account)
            .Bind(2, tier->ap)
            .Bind(3, c.now)
            .Run();
        auto answer = ClaimAnswer(p, report);
        p.Save();
        return void(reply = Ok(answer));
    });
    return reply;
}

// ---- gacha ----

HttpAnswer Service::GachaList(Call&) {
    // The list names the pools; their rates and items are the detail's.
    std::vector<APIGachaData> list = rules_.gacha.pools;
    // The list is a copy, so clearing details here leaves the rules intact. DrawOne and
    // GachaDetail still need them there.
    for (auto& pool : list) pool.details.reset();
    return Ok(list);
}

HttpAnswer Service::GachaDetail(Call& c) {
    const APIGachaData* pool = rules_.FindPool(c.params[0]);
    if (!pool) Refuse(404, "no gacha pool " + c.params[0]);
    return Ok(*pool);
}

namespace {
// Answers the drawn items together with the inventory and balances as they stand. It must run
// after the payment and the credits, or the totals would be from before the draw.
APIGachaResultData DrawAnswer(PlayerState& p, std::vector<APIGachaData::Item> drawn) {
    Inv& inv = p.Inventory();
    const auto& profile = p.Profile();
    APIGachaResultData answer;
    answer.advance_data = inv.advance_data;
    // A missing dictionary is answered as an empty one for characters, gear, essences and
    // fragments. The advance data and resource inventories are passed on as they are, set or not.
    answer.character = inv.character ? inv.character : std::map<std::string, Inv::InvCharacter>{};
    answer.gear = inv.gear ? inv.gear : Inv::GearDictionary{};
    answer.essence = inv.essence ? inv.essence : std::map<std::string, int32_t>{};
    answer.fragment = inv.fragment ? inv.fragment : std::map<std::string, int32_t>{};
    answer.drawingResults = std::move(drawn);
    answer.resource_inventories = inv.resource_inventories;
    answer.nGammaFree = profile.nGammaFree.value_or(0);
    answer.nGammaPaid = profile.nGammaPaid.value_or(0);
    answer.nPhoton = profile.nPhoton.value_or(0);
    return answer;
}

// Sorts a drawn id by its prefix: one that begins with "C_" is added as a character, anything else
// as gear. The test looks at position 0, so "AC_1" counts as gear.
void Credit(PlayerState& p, const std::string& id) {
    if (id.rfind("C_", 0) == 0) {
        p.AddCharacter(id);
    } else {
        p.AddGear(id);
    }
}

// Gives the currency name that PlayerState::Pay expects. The return after the switch answers for a
// value outside the three enumerators.
const char* PaidByName(APIGachaData::PaidByType type) {
    switch (type) {
        case APIGachaData::PaidByType::SABLE_PHOTON:
            return "SABLE_PHOTON";
        case APIGachaData::PaidByType::SABLE_GAMMA_FREE:
            return "SABLE_GAMMA_FREE";
        case APIGachaData::PaidByType::SABLE_GAMMA_PAID:
            return "SABLE_GAMMA_PAID";
    }
    return "SABLE_GAMMA_FREE";
}
}  // namespace

HttpAnswer Service::GachaDraw(Call& c) {
    const Json body = c.Body();
    const std::string id = TextField(body, "id", 64);
    const int64_t count = IntegerField(body, "drawCount", 1, 10);
    // The range check above lets 2 to 9 through; this narrows the count to the two sizes on offer.
    if (count != 1 && count != 10) Refuse(400, "drawCount: 1 or 10");
    const APIGachaData* pool = rules_.FindPool(id);
    if (!pool) Refuse(404, "no gacha pool " + id);
    if (id == rules_.gacha.first_draw_pool)
        Refuse(400, "id: the first draw's pool is drawn through /gacha/draw/first");
    APIGachaResultData answer;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        const std::string& ticket = rules_.gacha.ticket_item;
        // Tickets pay for the whole draw or for none of it. With 10 tickets a draw of 10 takes
        // them all; with 9 it takes no ticket and charges the full price in currency.
        if (p.ItemCount(ticket) >= count) {
            p.AddItem(ticket, static_cast<int32_t>(-count));
        } else {
            // A negative cost marks a pool with no currency price. The test must come before Pay,
            // which would otherwise be handed a negative amount.
            if (pool->cost_per_draw < 0) Refuse(400, "this pool takes tickets only");
            // The cost is widened to 64 bits before the multiplication, so ten times a large price
            // cannot overflow an int32_t.
            if (!p.Pay(PaidByName(pool->paid_by), int64_t{pool->cost_per_draw} * count))
                Refuse(400, "not enough balance to draw gacha");
        }
        std::vector<APIGachaData::Item> drawn;
        for (int64_t i = 0; i < count; ++i) {
            // The draws are independent of each other, so the same item can come up more than once
            // and is credited each time.
            drawn.push_back(DrawOne(*pool));
            Credit(p, *drawn.back().itemID);
        }
        answer = DrawAnswer(p, std::move(drawn));
        p.Save();
    });
    // The answer is written out after the writer is free again.
    return Ok(answer);
}

// Rolls an item from the first-draw pool and remembers it without giving it to the player.
// ConfirmFirstDraw later credits the remembered item, so the client never gets to name the item
// itself. The player state is just read here, which is why it is not saved.
HttpAnswer Service::FirstDraw(Call& c) {
    const std::string id = TextField(c.Body(), "id", 64);
    // The gacha station names its ordinary pool on this route (and the
    // first-draw pool when it confirms): the draw is the first-draw pool's
    // whichever pool is named.
    if (!rules_.FindPool(id)) Refuse(400, "id: no gacha pool " + id);
    const APIGachaData* pool = rules_.FindPool(rules_.gacha.first_draw_pool);
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        const auto& details = p.Profile().details;
        // A profile without details has not claimed yet, so a missing value lets the draw go on.
        if (details && details->claimedFirstDraw) Refuse(400, "the first draw was made already");
        // Drawn again until confirmed; only the confirmation credits it.
        APIGachaData::Item item = DrawOne(*pool);
        // There is one row per account. A repeated draw overwrites the pool and item, so the
        // latest roll is the one a confirmation will find.
        c.db()
            .Prepare(
                "INSERT INTO first_draws (account_id, pool, item, confirmed) VALUES (?1, ?2, ?3, 0) "
                "ON CONFLICT (account_id) DO UPDATE SET pool = excluded.pool, item = excluded.item")
            .Bind(1, c.account)
            .Bind(2, rules_.gacha.first_draw_pool)
            .Bind(3, *item.itemID)
            .Run();
        return void(reply = Ok(item));
    });
    return reply;
}

HttpAnswer Service::ConfirmFirstDraw(Call& c) {
    const std::string id = TextField(c.Body(), "id", 64);
    if (id != rules_.gacha.first_draw_pool) Refuse(400, "id: not the first draw's pool");
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        auto& details = p.Profile().details;
        // The claimed flag lives in details, so the object has to exist before the flag can be
        // read or set.
        if (!details) details.emplace();
        if (details->claimedFirstDraw) Refuse(400, "the first draw was confirmed already");
        auto& q = c.db().Prepare("SELECT item FROM first_draws WHERE account_id = ?1 AND confirmed = 0");
        q.Bind(1, c.account);
        if (!q.Step()) Refuse(400, "make the first draw before confirming it");
        // The item comes from the stored row, not from the request, whose id names just the pool.
        Credit(p, q.Text(0));
        // Confirmation is marked twice. The profile flag turns away further first draws and
        // confirmations, while the row's confirmed column takes the row out of the query above.
        details->claimedFirstDraw = true;
        c.db().Prepare("UPDATE first_draws SET confirmed = 1 WHERE account_id = ?1").Bind(1, c.account).Run();
        ConfirmFirstGachaResult answer;
        answer.user = p.ProfileAnswer();
        Inv& inv = p.Inventory();
        answer.advance_data = inv.advance_data;
        answer.character = inv.character;
        answer.gear = inv.gear;
        p.Save();
        return void(reply = Ok(answer));
    });
    return reply;
}

// ---- mail ----

namespace {
// Loads an account's live mails, newest first, with the id settling equal times. The result is a
// finished list, so callers can store changed mails while looping over it without the query still
// being stepped.
std::vector<std::pair<std::string, MailBoxData>> LoadMails(Database& db, int64_t account, int64_t now) {
    auto& q = db.Prepare("SELECT id, document FROM mails WHERE account_id = ?1 ORDER BY created_at DESC, id");
    q.Bind(1, account);
    std::vector<std::pair<std::string, MailBoxData>> mails;
    while (q.Step()) {
        MailBoxData mail = FromJson<MailBoxData>(q.Text(1));
        // Deletion and expiry are kept inside the JSON document, so they are filtered here and not
        // in the SQL. A mail with no expire_at set does not expire; one whose expire_at equals now
        // is already gone.
        if (mail.is_deleted || (mail.expire_at && mail.expire_at <= now)) continue;
        mails.emplace_back(q.Text(0), std::move(mail));
    }
    return mails;
}

// Updates by mail id alone. The caller must have loaded the mail through a query bound to the
// account, as both MailAction and LoadMails do.
void StoreMail(Database& db, const std::string& id, const MailBoxData& mail) {
    db.Prepare("UPDATE mails SET document = ?2 WHERE id = ?1").Bind(1, id).Bind(2, ToJson(mail)).Run();
}

// Empty lists do not count as rewards: a mail with an empty "items" list and no currency has
// nothing to claim and can be deleted straight away.
bool HasRewards(const MailBoxData& mail) {
    bool items = false;
    if (mail.rewards)
        for (const auto& [kind, list] : *mail.rewards) items = items || !list.empty();
    return items || mail.nGammaFree > 0 || mail.nPhoton > 0;
}

// Credits a mail's rewards once.
void ClaimMail(PlayerState& p, MailBoxData& mail) {
    // Changes the player state and the mail in memory only. The caller must first check that the
    // mail is unclaimed, then store the mail and save the state; if the mail were not stored, the
    // rewards could be claimed again.
    Grant grant;
    grant.nGammaFree = mail.nGammaFree;
    grant.nPhoton = mail.nPhoton;
    if (mail.rewards) {
        auto it = mail.rewards->find("items");
        if (it != mail.rewards->end()) grant.items = it->second;
    }
    p.Apply(grant);
    mail.is_claimed = true;
    mail.is_read = true;
}
}  // namespace

HttpAnswer Service::Mails(Call& c) {
    Reading r(c);
    APIMailBoxData answer;
    answer.data.emplace();
    for (auto& [id, mail] : LoadMails(c.db(), c.account, c.now)) {
        // The flag is read before the mail is moved into the answer. Deleted and expired mails are
        // already filtered out, so they do not add to the unread count.
        if (!mail.is_read) ++answer.unreadCount;
        answer.data->push_back(std::move(mail));
    }
    return Ok(answer);
}

HttpAnswer Service::MailAction(Call& c) {
    const std::string& id = c.params[0];
    const std::string& action = c.params[1];
    // Unknown actions are turned away here, which lets the last else below stand for claim-rewards
    // without testing for it.
    if (action != "read" && action != "delete" && action != "claim-rewards")
        Refuse(404, "no mail action " + action);
    const std::string named = TextField(c.Body(), "mail_id", 64);
    if (named != id) Refuse(400, "mail_id: must be the mail of the path");
    HttpAnswer reply;
    Transact(c, [&] {
        // Only the account's own mail is found: another's reads as no mail at all.
        auto& q = c.db().Prepare("SELECT document FROM mails WHERE id = ?1 AND account_id = ?2");
        q.Bind(1, id).Bind(2, c.account);
        if (!q.Step()) Refuse(404, "no such mail");
        MailBoxData mail = FromJson<MailBoxData>(q.Text(0));
        if (mail.is_deleted || (mail.expire_at && mail.expire_at <= c.now)) Refuse(404, "no such mail");
        PlayerState p(c, c.account);
        if (action == "read") {
            mail.is_read = true;
        } else if (action == "delete") {
            // Deleting hides a mail for good, so unclaimed rewards block it. A mail without
            // rewards passes even though it was never claimed.
            if (!mail.is_claimed && HasRewards(mail))
                Refuse(400, "claim the mail's rewards before deleting it");
            // The row stays in the table. This flag is what makes the mail invisible to later
            // requests.
            mail.is_deleted = true;
        } else {
            if (mail.is_claimed) Refuse(400, "the mail's rewards were claimed already");
            ClaimMail(p, mail);
        }
        StoreMail(c.db(), id, mail);
        p.Save();
        return void(reply = Ok(std::vector<MailBoxData>{mail}));
    });
    return reply;
}

// Claims each live mail that still has rewards and answers one made-up mail holding the sum. That
// summary is not stored; the real mails are each marked and written back.
HttpAnswer Service::ClaimAllMail(Call& c) {
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        MailBoxData all;
        all.id = "claim-all";
        all.type = "claim-all";
        all.created_at = c.now;
        all.is_claimed = true;
        all.is_read = true;
        std::vector<ItemQuantity> items;
        for (auto& [id, mail] : LoadMails(c.db(), c.account, c.now)) {
            // Mails without rewards are skipped entirely, so they keep their read state and are
            // not marked as claimed.
            if (mail.is_claimed || !HasRewards(mail)) continue;
            all.nGammaFree += mail.nGammaFree;
            all.nPhoton += mail.nPhoton;
            if (mail.rewards && mail.rewards->count("items"))
                for (const auto& item : mail.rewards->at("items")) {
                    // The same item from several mails becomes one entry: 3 in one mail and 2 in
                    // another are shown as 5. The merging serves the answer alone, as ClaimMail
                    // credits each mail by itself.
                    auto same = std::find_if(items.begin(), items.end(),
                                             [&](const auto& i) { return i.itemID == item.itemID; });
                    if (same == items.end()) {
                        items.push_back(item);
                    } else {
                        same->quantity += item.quantity;
                    }
                }
            ClaimMail(p, mail);
            StoreMail(c.db(), id, mail);
        }
        // The "items" key is present even when nothing was claimed; its list is then empty.
        all.rewards = std::map<std::string, std::vector<ItemQuantity>>{{"items", items}};
        p.Save();
        return void(reply = Ok(all));
    });
    return reply;
}

HttpAnswer Service::DeleteClaimedMail(Call& c) {
    HttpAnswer reply;
    Transact(c, [&] {
        std::vector<MailBoxData> deleted;
        for (auto& [id, mail] : LoadMails(c.db(), c.account, c.now)) {
            // The claimed flag decides, not the read flag, so a mail that was merely read stays.
            // No balance changes here, hence no player state is loaded.
            if (!mail.is_claimed) continue;
            mail.is_deleted = true;
            StoreMail(c.db(), id, mail);
            deleted.push_back(mail);
        }
        return void(reply = Ok(deleted));
    });
    return reply;
}

// ---- shops ----

namespace {
// Copies the rule, so each offer starts with the rule's full quantity as the day's stock. The rule
// must have its items set.
PlayerShop FreshShop(const PlayerShop& rule, const std::string& address, int64_t now) {
    PlayerShop shop = rule;
    shop.player_address = address;
    // Each day's offers have ids of their own: yesterday's are gone.
    for (auto& item : *shop.items) {
        item.uuid = NewId();
        item.player_address = address;
    }
    shop.last_update = loom::DateTime::FromUnixMilliseconds(now);
    return shop;
}

// The player's shop for today, made anew when the day changed.
PlayerShop TodaysShop(Call& c, const PlayerShop& rule, const std::string& address) {
    // Both callers run this inside Transact because it may write. The day's shop is kept as a
    // document per account and shop, so the ids and remaining stock handed out stay the same until
    // the day changes.
    auto& q = c.db().Prepare("SELECT day, document FROM shops WHERE account_id = ?1 AND shop = ?2");
    q.Bind(1, c.account).Bind(2, *rule.shop_id);
    // A row from another day is treated like no row at all: the upsert below replaces its
    // document, and with it the used-up stock. While the day matches, the stored document is
    // answered, so a changed rule shows from the next refresh.
    if (q.Step() && q.Int(0) == DayOf(c.now)) return FromJson<PlayerShop>(q.Text(1));
    PlayerShop shop = FreshShop(rule, address, c.now);
    c.db()
        .Prepare(
            "INSERT INTO shops (account_id, shop, day, document) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT (account_id, shop) DO UPDATE SET day = excluded.day, document = excluded.document")
        .Bind(1, c.account)
        .Bind(2, *rule.shop_id)
        .Bind(3, DayOf(c.now))
        .Bind(4, ToJson(shop))
        .Run();
    return shop;
}
}  // namespace

HttpAnswer Service::PlayerShops(Call& c) {
    HttpAnswer reply;
    // Listing the shops needs Transact although it looks like a read, since the first look of a
    // day stores new offers.
    Transact(c, [&] {
        PlayerState p(c, c.account);
        std::vector<PlayerShop> shops;
        for (const auto& rule : rules_.shops.shops) shops.push_back(TodaysShop(c, rule, p.account().address));
        return void(reply = Ok(shops));
    });
    return reply;
}

// Finds the offer in today's shop, takes the payment, hands over the item and writes the reduced
// stock back. The shop is loaded inside the transaction so that the stock checked is the stock
// that gets reduced.
HttpAnswer Service::BuyShopItem(Call& c) {
    const auto body = c.BodyAs<ShopItemBody>();
    const PlayerShop* rule = rules_.FindShop(c.params[0]);
    if (!rule) Refuse(404, "no shop " + c.params[0]);
    if (body.shop_id != c.params[0]) Refuse(400, "shop_id: must be the shop of the path");
    // The offer is found by this id, so it is required; item_id is an optional cross-check.
    if (!body.item_uuid) Refuse(400, "item_uuid: missing");
    if (body.quantity < 1) Refuse(400, "quantity: must be at least 1");
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        PlayerShop shop = TodaysShop(c, *rule, p.account().address);
        // An id from an earlier day finds nothing, because TodaysShop gave the new day's offers
        // fresh ids. A client with an outdated list gets the 404 below instead of another offer.
        auto it = std::find_if(shop.items->begin(), shop.items->end(),
                               [&](const auto& i) { return i.uuid == body.item_uuid; });
        if (it == shop.items->end()) Refuse(404, "item_uuid: the offer is gone; the shop has refreshed");
        if (body.item_id && body.item_id != it->itemID) Refuse(400, "item_id: not the item of that offer");
        // The offer's quantity is what is left of the day's stock.
        if (it->quantity < 1) Refuse(400, "the offer is sold out for today");
        if (body.quantity > it->quantity)
            Refuse(400, "quantity: only " + std::to_string(it->quantity) + " left today");
        // The product is computed in 64 bits. Pay comes before the item is added and the stock
        // reduced, so a refused payment leaves both untouched.
        if (!p.Pay(it->paid_by.value_or(""), int64_t{it->price} * body.quantity))
            Refuse(400, "not enough balance to buy this");
        // Items listed in the on_chain rules are held in a separate inventory under the key the
        // rule maps them to. Others go through AddItem.
        auto onChain = rules_.items.on_chain.find(*it->itemID);
        if (onChain == rules_.items.on_chain.end()) {
            p.AddItem(*it->itemID, body.quantity);
        } else {
            auto& chain = p.Inventory().on_chain_inventory;
            if (!chain) chain.emplace();
            // A first purchase creates the entry at 0. The sum is formed in 64 bits and capped:
            // 2,147,483,600 held plus 100 bought gives 2,147,483,647 instead of overflowing.
            auto& held = (*chain)[onChain->second];
            held = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{held} + body.quantity));
        }
        // With 5 left, buying 2 stores 3. This must come before the document is written, and the
        // day column is left alone so that the reduced stock lasts until the next refresh.
        it->quantity -= body.quantity;
        c.db()
            .Prepare("UPDATE shops SET document = ?3 WHERE account_id = ?1 AND shop = ?2")
            .Bind(1, c.account)
            .Bind(2, *rule->shop_id)
            .Bind(3, ToJson(shop))
            .Run();
        ShopPurchase answer;
        answer.shop = shop;
        answer.resource_inventories = p.Inventory().resource_inventories;
        const auto& profile = p.Profile();
        answer.balance =
            ShopPurchase::Balance{profile.nGammaFree, profile.nGammaPaid, profile.nPhoton.value_or(0), 0};
        p.Save();
        return void(reply = Ok(answer));
    });
    return reply;
}

// ---- chests ----

namespace {
APIChestData ChestAnswer(const APIChestData& rule, int64_t createdAt) {
    APIChestData chest = rule;
    chest.created_at = loom::DateTime::FromUnixMilliseconds(createdAt);
    chest.updated_at = chest.created_at;
    return chest;
}
}  // namespace

HttpAnswer Service::Chests(Call& c) {
    Reading r(c);
    auto& q = c.db().Prepare(
        "SELECT chest, count, created_at FROM chests WHERE account_id = ?1 AND count > 0 ORDER BY chest");
    q.Bind(1, c.account);
    std::vector<APIChestData> list;
    // A row stands for a number of equal chests and is unfolded here: a count of 3 yields three
    // entries with the same dates. A chest that the rules no longer know is passed over.
    while (q.Step())
        if (const APIChestData* rule = rules_.FindChest(q.Text(0)))
            for (int64_t i = 0; i < q.Int(1); ++i) list.push_back(ChestAnswer(*rule, q.Int(2)));
    return Ok(list);
}

HttpAnswer Service::ChestById(Call& c) {
    const APIChestData* rule = rules_.FindChest(c.params[0]);
    Reading r(c);
    auto& q =
        c.db().Prepare("SELECT created_at FROM chests WHERE account_id = ?1 AND chest = ?2 AND count > 0");
    q.Bind(1, c.account).Bind(2, c.params[0]);
    // An unknown chest and one the player does not own get the same answer, so the rule is not
    // tested on its own earlier.
    if (!rule || !q.Step()) Refuse(404, "you have no chest " + c.params[0]);
    return Ok(ChestAnswer(*rule, q.Int(0)));
}

HttpAnswer Service::ClaimChest(Call& c) {
    const Json body = c.Body();
    const std::string id = TextField(body, "chest_id", 64);
    const int64_t opened = IntegerField(body, "opened_chests", 1, 100);
    Nullable<std::string> selected;
    // A selected_item_id that is not a string, null for example, is treated as not sent.
    if (body.contains("selected_item_id") && body["selected_item_id"].is_string())
        selected = body["selected_item_id"].get<std::string>();
    const APIChestData* rule = rules_.FindChest(id);
    HttpAnswer reply;
    Transact(c, [&] {
        auto& q = c.db().Prepare("SELECT count FROM chests WHERE account_id = ?1 AND chest = ?2");
        q.Bind(1, c.account).Bind(2, id);
        // The order matters: the count may be read only after Step found a row. An unknown chest,
        // a missing row and a count of 0 share one answer.
        if (!rule || !q.Step() || q.Int(0) < 1) Refuse(404, "you have no chest " + id);
        if (q.Int(0) < opened) Refuse(400, "opened_chests: you have " + std::to_string(q.Int(0)));
        const bool random = rule->details && rule->details->isRandom;
        PlayerState p(c, c.account);
        std::vector<APIChestData::APIChestReward> given;
        for (int64_t n = 0; n < opened; ++n) {
            if (random) {
                // A weighted pick by running sum. With weights 1 and 3 and a totalWeight of 4, a
                // chance of 0.5 gives a roll of 2: the sum 1 is not above it, the sum 4 is, so the
                // second reward is given.
                double roll = Chance() * rule->details->totalWeight, at = 0;
                for (const auto& reward : *rule->rewards) {
                    at += reward.weight;
                    if (roll < at) {
                        given.push_back(reward);
                        break;
                    }
                }
                // Each random opening must yield one reward, so after pass n the list holds n + 1.
                // If the roll lay beyond the sum of the weights, nothing was added and the last
                // reward fills in.
                if (given.size() < static_cast<size_t>(n + 1)) given.push_back(rule->rewards->back());
            } else if (selected) {
                // The one selection applies to each chest opened in this request: opening 5 gives
                // the selected reward five times. A random chest does not look at the selection at
                // all.
                auto pick = std::find_if(rule->rewards->begin(), rule->rewards->end(),
                                         [&](const auto& r) { return r.itemID == selected; });
                if (pick == rule->rewards->end()) Refuse(400, "selected_item_id: not a reward of this chest");
                given.push_back(*pick);
            } else {
                // Without randomness or a selection, each chest gives its full list: 2 chests with
                // 3 rewards add 6 entries.
                for (const auto& reward : *rule->rewards) given.push_back(reward);
            }
        }
        for (const auto& reward : given) p.AddItem(*reward.itemID, reward.quantity);
        // The row remains when the count reaches 0; Chests and ChestById leave such rows out by
        // asking for count > 0.
        c.db()
            .Prepare("UPDATE chests SET count = count - ?3 WHERE account_id = ?1 AND chest = ?2")
            .Bind(1, c.account)
            .Bind(2, id)
            .Bind(3, opened)
            .Run();
        p.Save();
        return void(reply = Ok(given));
    });
    return reply;
}

// ---- store purchases and enquiries ----

HttpAnswer Service::PurchaseCredit(Call& c) {
    const auto body = c.BodyAs<PurchaseCreditBody>();
    if (std::find(rules_.shops.stores.begin(), rules_.shops.stores.end(), body.store) ==
        rules_.shops.stores.end())
        Refuse(400, "store: '" + body.store + "' is not a store this backend takes receipts of");
    const StoreProduct* product = rules_.FindProduct(body.product_id);
    if (!product) Refuse(400, "product_id: no such product");
    if (body.transaction_id.empty() || body.transaction_id.size() > 128)
        Refuse(400, "transaction_id: 1 to 128 bytes");
    // The local test store's receipt names its store, transaction and
    // product; one that disagrees with the body pays for nothing.
    const Json receipt = Json::parse(body.receipt, nullptr, false);
    if (!receipt.is_object() || receipt.value("Store", "") != body.store ||
        receipt.value("TransactionID", "") != body.transaction_id ||
        receipt.value("ProductID", "") != body.product_id)
        Refuse(400, "receipt: it does not match the purchase");
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        // The lookup leaves the account out on purpose of the check below: a transaction already
        // credited elsewhere must be found in order to be refused.
        auto& q = c.db().Prepare("SELECT account_id FROM purchases WHERE store = ?1 AND transaction_id = ?2");
        q.Bind(1, body.store).Bind(2, body.transaction_id);
        PurchaseCreditAnswer answer;
        if (q.Step()) {
            if (q.Int(0) != c.account) Refuse(409, "transaction_id: credited to another account");
            answer.is_new = false;
        } else {
            // The grant and the purchase row belong in one transaction. The row is what makes a
            // later repeat take the branch above.
            p.Apply(product->grant);
            c.db()
                .Prepare(
                    "INSERT INTO purchases (store, transaction_id, account_id, product, credited_at) VALUES "
                    "(?1, ?2, ?3, ?4, ?5)")
                .Bind(1, body.store)
                .Bind(2, body.transaction_id)
                .Bind(3, c.account)
                .Bind(4, body.product_id)
                .Bind(5, c.now)
                .Run();
            answer.is_new = true;
        }
        // Read after the grant, so a new purchase is included; a repeat gets the current balance.
        answer.balance = p.Profile().GetTotalGamma();
        p.Save();
        return void(reply = Ok(answer));
    });
    return reply;
}

HttpAnswer Service::CustomerService(Call& c) {
    const auto form = c.BodyAs<EnquiryForm>();
    // size() counts bytes, not letters: 150 letters of two bytes each make 300 and are refused.
    if (!form.title || form.title->empty() || form.title->size() > 200) Refuse(400, "title: 1 to 200 bytes");
    if (!form.content || form.content->empty() || form.content->size() > 8000)
        Refuse(400, "content: 1 to 8000 bytes");
    // The same object is stored as the enquiry's document and sent back, so the player sees
    // exactly what was recorded, under an id made here.
    EnquiryAnswer answer;
    answer.id = NewId();
    answer.title = form.title;
    answer.content = form.content;
    answer.transaction_id = form.transaction_id;
    answer.platform = form.platform;
    answer.player_id = form.player_id;
    answer.time = form.time;
    answer.version = form.version;
    answer.created_at = answer.updated_at = c.now;
    HttpAnswer reply;
    Transact(c, [&] {
        c.db()
            .Prepare("INSERT INTO enquiries (id, account_id, created_at, document) VALUES (?1, ?2, ?3, ?4)")
            .Bind(1, *answer.id)
            .Bind(2, c.account)
            .Bind(3, c.now)
            .Bind(4, ToJson(answer))
            .Run();
        return void(reply = Ok(std::vector<EnquiryAnswer>{answer}));
    });
    return reply;
}

}  // namespace Quillmoor::DevBackend
