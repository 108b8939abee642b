/*
 * Holds one account's state during a call: the profile and inventory are loaded from the database
 * on first use, changed in memory by the methods below, and written back by Save. Loading goes
 * through the service's caches, which are handed the stored text together with the parsed record.
 * Save compares fresh JSON with the text last read or written, so unchanged documents cost no
 * write and keep their stamp. Counter changes are gathered apart and added to the stored values at
 * the end. A change that is not followed by Save is lost. Small helpers for days, ids and request
 * fields come first.
 */
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "devbackend/Internal.h"

namespace Quillmoor::DevBackend {

namespace {

// The parts of the inventory document that are stored apart, each with its
// own stamp.
const char* const kParts[] = {
    "backpack", "inventory",    "toolbar",     "inventories", "building_inventories", "building",
    "misc",     "advance_data", "character",   "gear",        "on_chain_inventory",   "resource_inventories",
    "essence",  "fragment",     "player_state"};

// A subset of kParts. Inventory skips these names when it loads, and Save leaves them out of the
// cached copy, so both must go by this one list.
const char* const kClientParts[] = {
    "backpack", "inventory", "toolbar",     "inventories", "building_inventories",
    "building", "misc",      "player_state"};

// The comparison is by content, because the searched value is a std::string and the entries are C
// strings.
bool IsClientPart(const std::string& part) {
    return std::find(std::begin(kClientParts), std::end(kClientParts), part) != std::end(kClientParts);
}

// The inventory as the backend reads it: its own parts, the client's null.
APIInventorySchemaV2 BackendParts(const APIInventorySchemaV2& inventory) {
    APIInventorySchemaV2 parts;
    parts.advance_data = inventory.advance_data;
    parts.character = inventory.character;
    parts.gear = inventory.gear;
    parts.on_chain_inventory = inventory.on_chain_inventory;
    parts.resource_inventories = inventory.resource_inventories;
    parts.essence = inventory.essence;
    parts.fragment = inventory.fragment;
    return parts;
}

}  // namespace

// Whole days since the Unix epoch, cut at midnight UTC: 86399999 is still day 0 and 86400000 is
// day 1.
int64_t DayOf(int64_t unixMilliseconds) {
    return unixMilliseconds / (24 * 3600 * 1000LL);
}

// Gives the UTC date as day/month/year with leading zeros, so 0 becomes "01/01/1970". The tm
// fields count months from 0 and years from 1900, hence the two additions.
std::string DayKey(int64_t unixMilliseconds) {
    const std::time_t seconds = static_cast<std::time_t>(unixMilliseconds / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900);
    return text;
}

// Cuts the random hex after 8, 12, 16 and 20 characters, which gives the familiar 8-4-4-4-12
// grouping for 32 digits. The text needs at least 20 characters, as substr throws when it starts
// past the end.
std::string NewId() {
    const std::string hex = RandomHex(16);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
           "-" + hex.substr(20);
}

Json Call::Body() const {
    // With exceptions turned off, bad syntax comes back as a discarded value, which becomes a 400
    // answer instead of a parse error leaving the handler.
    Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded()) Refuse(400, "body: not JSON");
    return body;
}

// Takes the claims out of the raw body with the shared key. A SignatureError is turned into a 400
// that carries its reason; the function has no return after that, so it relies on Refuse not
// coming back.
std::map<std::string, std::string> Call::Signed() const {
    try {
        return SignedClaims(request.body, settings().sharedKey);
    } catch (const SignatureError& e) {
        Refuse(400, std::string("body: ") + e.what());
    }
}

// The limit counts bytes, not characters, so a letter that takes two bytes in UTF-8 counts twice.
// An empty text passes; a missing key, a null or a number is refused.
std::string TextField(const Json& body, const char* key, size_t maxLength) {
    if (!body.is_object()) Refuse(400, std::string("body: an object with ") + key + " is needed");
    auto it = body.find(key);
    if (it == body.end() || !it->is_string()) Refuse(400, std::string(key) + ": a text is needed");
    const std::string& text = it->get_ref<const std::string&>();
    if (text.size() > maxLength)
        Refuse(400, std::string(key) + ": at most " + std::to_string(maxLength) + " bytes");
    return text;
}

// Both bounds are allowed values. A number written with a fraction, even 3.0, is parsed as
// floating point and so refused.
int64_t IntegerField(const Json& body, const char* key, int64_t min, int64_t max) {
    if (!body.is_object()) Refuse(400, std::string("body: an object with ") + key + " is needed");
    auto it = body.find(key);
    if (it == body.end() || !(it->is_number_integer() || it->is_number_unsigned()))
        Refuse(400, std::string(key) + ": a whole number is needed");
    // An unsigned number above INT64_MAX would turn negative in the conversion and could slip into
    // a range that allows negatives. It is replaced by max + 1 instead, so with a max of 10 it
    // becomes 11 and fails the check below.
    const int64_t value =
        it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX) ? max + 1 : it->get<int64_t>();
    if (value < min || value > max)
        Refuse(400,
               std::string(key) + ": must be between " + std::to_string(min) + " and " + std::to_string(max));
    return value;
}

// Reads the account row at once, since the other methods need its id. A token can outlive its
// account, and that case ends in a 401. A null display name or last login stays unset rather than
// becoming an empty text or 0.
PlayerState::PlayerState(Call& call, int64_t account) : call_(call) {
    auto& q = call.db().Prepare(
        "SELECT id, username, address, display_name, last_login_at FROM accounts WHERE id = ?1");
    q.Bind(1, account);
    if (!q.Step()) Refuse(401, "the account of this token is gone");
    account_.id = q.Int(0);
    account_.username = q.Text(1);
    account_.address = q.Text(2);
    if (!q.IsNull(3)) account_.displayName = q.Text(3);
    if (!q.IsNull(4)) account_.lastLogin = q.Int(4);
}

// Returns the working copy itself, so callers change it in place and Save finds the change. The
// row is read even when the cache can answer, because the stored text is part of the lookup and is
// also what Save compares with.
APIProfile& PlayerState::Profile() {
    if (profile_) return *profile_;
    auto& q = call_.db().Prepare("SELECT document FROM profiles WHERE account_id = ?1");
    q.Bind(1, account_.id);
    if (!q.Step()) Refuse(500, "the account has no profile");
    profileText_ = q.Text(0);
    profile_ = call_.service.profiles_.Find(account_.id, profileText_);
    if (!profile_) {
        profile_ = FromJson<APIProfile>(profileText_);
        call_.service.profiles_.Keep(account_.id, profileText_, *profile_);
    }
    return *profile_;
}

// Loads the backend's parts once and returns the working copy; later calls give the same object. A
// part without a row is absent from the joined document.
APIInventorySchemaV2& PlayerState::Inventory() {
    if (inventory_) return *inventory_;
    auto& q =
        call_.db().Prepare("SELECT part, document, updated_at FROM inventory_parts WHERE account_id = ?1");
    q.Bind(1, account_.id);
    while (q.Step()) {
        const std::string part = q.Text(0);
        // The stamp is kept before the client's parts are skipped, so PartStamp can answer for
        // those as well.
        partStamps_[part] = q.Int(2);
        // The client's own parts (slot lists, buildings, selection, quest
        // save) are changed only by its saves, which replace them whole: they
        // are not read here, stay null, and so are never written back.
        if (IsClientPart(part)) continue;
        partTexts_[part] = q.Text(1);
    }
    inventory_ = call_.service.inventories_.Find(account_.id, partTexts_);
    if (inventory_) return *inventory_;
    Json doc = Json::object();
    // The rows are joined into one object keyed by part name, which lets the whole inventory be
    // read in one pass as if it had been stored as a single document.
    for (const auto& [part, text] : partTexts_) doc[part] = Json::parse(text);
    inventory_.emplace();
    FromJsonValue(doc, *inventory_);
    call_.service.inventories_.Keep(account_.id, partTexts_, *inventory_);
    return *inventory_;
}

// Reads the rows straight from the database, the client's parts included, and maps each part to
// its text and stamp. Changes in the working copy do not show here until Save has run.
std::map<std::string, std::pair<std::string, int64_t>> PlayerState::PartTexts() {
    std::map<std::string, std::pair<std::string, int64_t>> out;
    auto& q =
        call_.db().Prepare("SELECT part, document, updated_at FROM inventory_parts WHERE account_id = ?1");
    q.Bind(1, account_.id);
    while (q.Step()) out[q.Text(0)] = {q.Text(1), q.Int(2)};
    return out;
}

int64_t PlayerState::PartStamp(const std::string& part) {
    // Called for its side effect: the first load fills partStamps_. A part that has no row answers
    // 0.
    Inventory();
    auto it = partStamps_.find(part);
    return it == partStamps_.end() ? 0 : it->second;
}

// Energy is brought up to date in the working copy first, so a later Save stores it. The account's
// fields are then set on a copy only, which keeps them out of the stored profile document.
APIProfile PlayerState::ProfileAnswer() {
    RegenerateEnergy();
    APIProfile answer = Profile();
    answer.address = account_.address;
    answer.username = account_.username;
    answer.display_name = account_.displayName;
    answer.last_login_game_at = account_.lastLogin;
    // The next midnight UTC in milliseconds: for a now of 100000000, day 1, this is 2 * 86400000 =
    // 172800000.
    answer.nextDayTS = (DayOf(call_.now) + 1) * 24 * 3600 * 1000LL;
    return answer;
}

// Writes what this call has loaded and changed. A profile or inventory that was never asked for is
// not touched. The remembered texts and counter changes are brought in line afterwards, so a
// second Save without new changes writes nothing.
void PlayerState::Save() {
    Database& db = call_.db();
    if (profile_) {
        std::string text = ToJson(*profile_);
        if (text != profileText_) {
            db.Prepare("UPDATE profiles SET document = ?2 WHERE account_id = ?1")
                .Bind(1, account_.id)
                .Bind(2, text)
                .Run();
            profileText_ = std::move(text);
            // The cache gets the new text along with the record, to match the row that the next
            // call will read.
            call_.service.profiles_.Keep(account_.id, profileText_, *profile_);
        }
    }
    if (inventory_) {
        const Json doc = ToJsonValue(*inventory_);
        bool changed = false;
        for (const char* part : kParts) {
            const Json& value = doc[part];
            if (value.is_null()) continue;  // a part never sent stays as stored
            std::string text = value.dump();
            auto it = partTexts_.find(part);
            // Equal text means the part was not changed. Skipping it also keeps its old stamp, so
            // a new stamp marks a real change of that part.
            if (it != partTexts_.end() && it->second == text) continue;
            const int64_t stamp = call_.service.NextStamp();
            db.Prepare(
                  "INSERT INTO inventory_parts (account_id, part, document, updated_at) VALUES (?1, ?2, ?3, "
                  "?4) "
                  "ON CONFLICT (account_id, part) DO UPDATE SET document = excluded.document, "
                  "updated_at = excluded.updated_at")
                .Bind(1, account_.id)
                .Bind(2, part)
                .Bind(3, text)
                .Bind(4, stamp)
                .Run();
            partTexts_[part] = std::move(text);
            partStamps_[part] = stamp;
            changed = true;
        }
        if (changed) {
            std::map<std::string, std::string> texts;
            // partTexts_ can hold a client part if one was set and written above. It is dropped
            // here because Inventory looks up the cache with the backend's texts alone.
            for (const auto& [part, text] : partTexts_)
                if (!IsClientPart(part)) texts.emplace(part, text);
            call_.service.inventories_.Keep(account_.id, std::move(texts), BackendParts(*inventory_));
        }
    }
    for (const auto& [name, amount] : counterChanges_) {
        // The database adds the change to its own value: a stored 5 and a change of 3 give 8, and
        // a counter without a row starts at the change itself.
        db.Prepare(
              "INSERT INTO counters (account_id, name, value) VALUES (?1, ?2, ?3) "
              "ON CONFLICT (account_id, name) DO UPDATE SET value = value + excluded.value")
            .Bind(1, account_.id)
            .Bind(2, name)
            .Bind(3, amount)
            .Run();
    }
    // Without this a second Save in the same call would add the same amounts again.
    counterChanges_.clear();
}

int32_t PlayerState::MaxEnergy() {
    return call_.rules().config.energy.max + Profile().extra_energy_cap;
}

// Grants energy for the whole intervals that have passed since last_energy_update. It divides by
// the interval, which the check of config.json keeps at one minute or more.
void PlayerState::RegenerateEnergy() {
    APIProfile& p = Profile();
    const auto& rule = call_.rules().config.energy;
    const int64_t interval = int64_t{rule.interval_minutes} * 60 * 1000;
    const int32_t max = MaxEnergy();
    const int64_t now = call_.now;
    // An unset time, or one later than now, restarts the clock at now, so it neither grants a huge
    // amount nor yields a negative count of intervals.
    if (p.last_energy_update <= 0 || p.last_energy_update > now) p.last_energy_update = now;
    // A full store regains nothing; the round start that spends from it
    // starts the clock (see Charge).
    if (p.energy >= max) return;
    const int64_t intervals = (now - p.last_energy_update) / interval;
    if (intervals <= 0) return;
    const int64_t energy = std::min<int64_t>(max, p.energy + intervals * rule.per_interval);
    p.energy = static_cast<int32_t>(energy);
    // The clock moves on by the used intervals only, so the rest counts towards the next one. With
    // 5-minute intervals of 1 energy, 12 minutes turn 50 into 52 and leave 2 minutes running. When
    // the store becomes full the rest is dropped.
    p.last_energy_update = p.energy >= max ? now : p.last_energy_update + intervals * interval;
}

// A negative quantity takes items away. The result is held between 0 and INT32_MAX, so taking 5
// from a stack of 3 leaves 0 without an error; a caller that must know whether there was enough
// has to ask ItemCount first. Returns the new quantity.
int32_t PlayerState::AddItem(const std::string& itemId, int32_t quantity) {
    const std::string type = call_.rules().ResourceTypeOf(itemId);
    if (type.empty()) Refuse(500, "the rules give the item " + itemId + " no resource type");
    auto& inv = Inventory();
    if (!inv.resource_inventories) inv.resource_inventories.emplace();
    auto& stack = (*inv.resource_inventories)[type][itemId];
    stack.itemID = itemId;
    const int64_t total = std::clamp<int64_t>(int64_t{stack.quantity} + quantity, 0, INT32_MAX);
    stack.quantity = static_cast<int32_t>(total);
    return stack.quantity;
}

// Looks up with find rather than the index operator, so that asking about an item does not create
// an empty stack that Save would then store.
int32_t PlayerState::ItemCount(const std::string& itemId) {
    const std::string type = call_.rules().ResourceTypeOf(itemId);
    auto& inv = Inventory();
    if (type.empty() || !inv.resource_inventories) return 0;
    auto t = inv.resource_inventories->find(type);
    if (t == inv.resource_inventories->end()) return 0;
    auto s = t->second.find(itemId);
    return s == t->second.end() ? 0 : s->second.quantity;
}

// Returns true when the item went to the essences. An id that is not in the essence list is
// counted as a fragment without a further check; the check of gacha.json makes sure that repeat
// items are in one of the two lists.
bool PlayerState::AddEssenceOrFragment(const std::string& itemId, int32_t quantity) {
    const auto& items = call_.rules().items;
    const bool essence = items.essences && std::count(items.essences->begin(), items.essences->end(), itemId);
    auto& inv = Inventory();
    auto& stock = essence ? inv.essence : inv.fragment;
    if (!stock) stock.emplace();
    auto& count = (*stock)[itemId];
    count = static_cast<int32_t>(std::clamp<int64_t>(int64_t{count} + quantity, 0, INT32_MAX));
    return essence;
}

namespace {
// What an owned cat or weapon gives instead of a second copy. An id without an entry in the
// repeats gives nothing, and the result then has neither essence nor fragment.
PlayerState::Gained Repeat(PlayerState& p, const Rules& rules, const std::string& itemId) {
    PlayerState::Gained out;
    auto dup = rules.gacha.repeats.find(itemId);
    if (dup == rules.gacha.repeats.end()) return out;
    IdQuantity given{dup->second.item, dup->second.quantity};
    if (p.AddEssenceOrFragment(dup->second.item, dup->second.quantity)) {
        out.essence = given;
    } else {
        out.fragment = given;
    }
    return out;
}
}  // namespace

// Tries the map key first and then searches by item id, as a stored character's key may differ
// from its itemID. The pointer leads into the working copy, so changes made through it are saved.
APIInventorySchemaV2::InvCharacter* PlayerState::FindCharacter(const std::string& idOrKey) {
    auto& inv = Inventory();
    if (!inv.character) return nullptr;
    auto it = inv.character->find(idOrKey);
    if (it != inv.character->end()) return &it->second;
    for (auto& [key, character] : *inv.character)
        if (character.itemID == idOrKey) return &character;
    return nullptr;
}

// Ownership is tested by key and by item id, so a cat stored under another key still counts as a
// repeat. A new one is stored under its item id, which Apply relies on when it reads the cat back.
PlayerState::Gained PlayerState::AddCharacter(const std::string& itemId) {
    auto& inv = Inventory();
    if (!inv.character) inv.character.emplace();
    if (FindCharacter(itemId)) return Repeat(*this, call_.rules(), itemId);
    APIInventorySchemaV2::InvCharacter cat;
    cat.itemID = itemId;
    cat.lvl = 1;
    cat.stats = call_.rules().characters.starting_stats;
    cat.valorStats.emplace();
    const auto& levels = call_.rules().rounds.valor_levels;
    // The first valor step is the first need; an empty table gives 0 instead of reading past its
    // end.
    cat.valorStats->nextValorRequired = levels.empty() ? 0 : levels.front();
    (*inv.character)[itemId] = cat;
    return Gained{true, {}, {}};
}

// Weapons are matched by their key alone, which for the ones added here is the item id.
PlayerState::Gained PlayerState::AddGear(const std::string& itemId) {
    auto& inv = Inventory();
    if (!inv.gear) inv.gear.emplace();
    if (inv.gear->count(itemId)) return Repeat(*this, call_.rules(), itemId);
    APIInventorySchemaV2::InvGear gear;
    gear.itemID = itemId;
    (*inv.gear)[itemId] = gear;
    return Gained{true, {}, {}};
}

// level_exp[n - 1] is the need to go from level n to n + 1, so a table of two steps has three
// levels. With needs of 100 and 200, a level 1 character at 0 that gets 350 spends both and ends
// at level 3 with 50. Returns the levels gained; a negative exp counts as 0.
int32_t PlayerState::AddExperience(APIInventorySchemaV2::InvCharacter& character, int32_t exp,
                                   APIInventorySchemaV2::InvCharacterStats* gained) {
    const auto& rules = call_.rules().characters;
    const int32_t maxLevel = static_cast<int32_t>(rules.level_exp.size()) + 1;
    if (character.lvl < 1) character.lvl = 1;
    character.exp =
        static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{character.exp} + std::max(exp, 0)));
    int32_t levels = 0;
    while (character.lvl < maxLevel && character.exp >= rules.level_exp[character.lvl - 1]) {
        character.exp -= rules.level_exp[character.lvl - 1];
        ++character.lvl;
        ++levels;
    }
    // At the top level the experience stops at the last step's need.
    if (character.lvl == maxLevel) character.exp = std::min(character.exp, rules.level_exp.back());
    if (levels > 0) {
        if (!character.stats) character.stats.emplace();
        auto& s = *character.stats;
        const auto& g = rules.level_gain;
        s.strength += g.strength * levels;
        s.tech += g.tech * levels;
        s.occult += g.occult * levels;
        s.agility += g.agility * levels;
        s.vitality += g.vitality * levels;
        s.resilience += g.resilience * levels;
        // Filled only when a level was gained, so the caller has to pass a record that already
        // holds zeros.
        if (gained) {
            gained->strength = g.strength * levels;
            gained->tech = g.tech * levels;
            gained->occult = g.occult * levels;
            gained->agility = g.agility * levels;
            gained->vitality = g.vitality * levels;
            gained->resilience = g.resilience * levels;
        }
    }
    return levels;
}

// Gives everything in the grant to the working copies and reports what the player really got: a
// repeated cat or weapon shows up as its essence or fragment. Nothing is stored until Save. Each
// item must have its itemID set, since it is read without a test.
PlayerState::GrantReport PlayerState::Apply(const Grant& grant) {
    GrantReport report;
    for (const auto& item : grant.items.value_or(std::vector<ItemQuantity>{})) {
        AddItem(*item.itemID, item.quantity);
        report.items.push_back(item);
    }
    auto& inv = Inventory();
    auto note = [&report](const Gained& gained) {
        if (gained.essence) report.essences.push_back(*gained.essence);
        if (gained.fragment) report.fragments.push_back(*gained.fragment);
    };
    for (const auto& id : grant.characters.value_or(std::vector<std::string>{})) {
        const Gained gained = AddCharacter(id);
        // The copy in the report is taken right after the cat is added, so it shows the starting
        // state. If a grant names the same new cat twice, the first is reported as new and the
        // second as a repeat.
        if (gained.isNew) report.characters.push_back(inv.character->at(id));
        note(gained);
    }
    for (const auto& id : grant.gears.value_or(std::vector<std::string>{})) {
        const Gained gained = AddGear(id);
        if (gained.isNew) report.gears.push_back(inv.gear->at(id));
        note(gained);
    }
    APIProfile& p = Profile();
    auto add = [](Nullable<int32_t>& balance, int32_t amount) {
        balance = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{balance.value_or(0)} + amount));
    };
    // An amount of 0 is skipped, which leaves a balance that is null as null.
    if (grant.nGammaFree) add(p.nGammaFree, grant.nGammaFree);
    if (grant.nGammaPaid) add(p.nGammaPaid, grant.nGammaPaid);
    if (grant.nPhoton) add(p.nPhoton, grant.nPhoton);
    return report;
}

// Returns false and changes nothing when the balance is too small. A price of 0 or less is met
// without touching a balance.
bool PlayerState::Pay(const std::string& paidBy, int64_t amount) {
    APIProfile& p = Profile();
    if (amount <= 0) return true;
    if (paidBy == "SABLE_PHOTON") {
        if (p.nPhoton.value_or(0) < amount) return false;
        p.nPhoton = static_cast<int32_t>(p.nPhoton.value_or(0) - amount);
        return true;
    }
    const int64_t free = p.nGammaFree.value_or(0), paid = p.nGammaPaid.value_or(0);
    if (paidBy == "SABLE_GAMMA_PAID") {
        if (paid < amount) return false;
        p.nGammaPaid = static_cast<int32_t>(paid - amount);
        return true;
    }
    // Free premium currency first, the paid one for the rest.
    if (free + paid < amount) return false;
    // With 30 free and 50 paid, a price of 40 takes all 30 free and 10 of the paid, leaving 0 and
    // 40.
    const int64_t fromFree = std::min(free, amount);
    p.nGammaFree = static_cast<int32_t>(free - fromFree);
    p.nGammaPaid = static_cast<int32_t>(paid - (amount - fromFree));
    return true;
}

// Adds the changes not yet saved to the stored value, so code that has just called AddCounter sees
// its own change.
int64_t PlayerState::Counter(const std::string& name) {
    auto& q = call_.db().Prepare("SELECT value FROM counters WHERE account_id = ?1 AND name = ?2");
    q.Bind(1, account_.id).Bind(2, name);
    int64_t value = q.Step() ? q.Int(0) : 0;
    auto it = counterChanges_.find(name);
    return value + (it == counterChanges_.end() ? 0 : it->second);
}

void PlayerState::AddCounter(const std::string& name, int64_t amount) {
    // Only remembered here; a missing entry starts at 0, and Save adds the sum to the database in
    // one write per counter.
    counterChanges_[name] += amount;
}

}  // namespace Quillmoor::DevBackend
