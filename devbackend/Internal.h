#pragma once
// What the endpoints of the service share: the call's context, refusals,
// the storage lock and transaction, and the player's documents loaded for
// one transaction.

#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "devbackend/Service.h"
#include "devbackend/storage/Database.h"

namespace Quillmoor::DevBackend {

// A refusal with its status and the message the answer carries.
class Refusal : public std::exception {
public:
    Refusal(int status, std::string message) : status(status), message(std::move(message)) {}
    const char* what() const noexcept override { return message.c_str(); }
    int status;
    std::string message;
};
[[noreturn]] inline void Refuse(int status, std::string message) {
    throw Refusal(status, std::move(message));
}

template <class T>
HttpAnswer Ok(const T& record) {
    return HttpAnswer{200, ToJson(record), {}};
}

// The storage for one call's reads: a snapshot on a connection of the pool
// (reads run side by side); inside a write, the writer's own connection.
// Writes go through Service::Transact.
class Reading {
public:
    Reading(Call& call);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

private:
    Call& call_;
    Database* previous_;
    std::unique_ptr<Database> connection_;
    std::optional<Database::Transaction> transaction_;
};

struct Call {
    Service& service;
    const HttpRequest& request;
    std::vector<std::string> params;  // the path's placeholders, decoded, in order
    int64_t account = 0;              // the signed-in account of a player's call
    int64_t now = 0;                  // Unix milliseconds at the start of the call

    Database* connection = nullptr;  // of the Reading or write in force

    Database& db() {
        if (!connection) throw std::logic_error("storage used outside a Reading or a write");
        return *connection;
    }
    const Rules& rules() const { return service.rules_; }
    const ServiceSettings& settings() const { return service.settings_; }

    // The body as JSON; 400 when it is not.
    Json Body() const;
    // The body read into a record; 400 naming the field of a type error.
    template <class T>
    T BodyAs() const {
        Json body = Body();
        T value{};
        try {
            FromJsonValue(body, value);
        } catch (const JsonReadError& e) {
            Refuse(400, std::string("body: ") + e.what());
        }
        return value;
    }
    // The claims of a body signed with the shared key; 400 when unsigned or
    // the signature fails.
    std::map<std::string, std::string> Signed() const;
};

// A required text field of a body object; 400 naming it when missing or not a text.
std::string TextField(const Json& body, const char* key, size_t maxLength = 256);
int64_t IntegerField(const Json& body, const char* key, int64_t min, int64_t max);

// The account, profile and inventory of one player inside a transaction;
// what changed is written back by Save.
class PlayerState {
public:
    PlayerState(Call& call, int64_t account);

    struct Account {
        int64_t id = 0;
        std::string username, address;
        Nullable<std::string> displayName;
        Nullable<int64_t> lastLogin;
    };
    const Account& account() const { return account_; }
    APIProfile& Profile();
    // The inventory parts the backend changes; the client's own parts are
    // null here unless the caller sets them (its save).
    APIInventorySchemaV2& Inventory();
    // The profile as the client reads it: the account's names, the energy
    // brought up to now, the next day's start.
    APIProfile ProfileAnswer();
    int64_t PartStamp(const std::string& part);
    // The stored parts as they are: part to (JSON text, stamp).
    std::map<std::string, std::pair<std::string, int64_t>> PartTexts();
    void Save();

    // ---- rules over the documents ----
    int32_t MaxEnergy();
    void RegenerateEnergy();
    // Adds to the stock of the item's resource type; negative takes (never
    // below 0: the caller checks first). Answers the stock after.
    int32_t AddItem(const std::string& itemId, int32_t quantity);
    int32_t ItemCount(const std::string& itemId);
    // True for an essence, false for a fragment.
    bool AddEssenceOrFragment(const std::string& itemId, int32_t quantity);
    // A cat or a weapon the player gets; one already held becomes the
    // essence or fragment the rules name for it.
    struct Gained {
        bool isNew = false;
        std::optional<IdQuantity> essence, fragment;  // what a repeat gave instead
    };
    Gained AddCharacter(const std::string& itemId);
    Gained AddGear(const std::string& itemId);
    // Experience into a character, levelling up by the table; the levels gained.
    int32_t AddExperience(APIInventorySchemaV2::InvCharacter& character, int32_t exp,
                          APIInventorySchemaV2::InvCharacterStats* gained = nullptr);
    APIInventorySchemaV2::InvCharacter* FindCharacter(const std::string& idOrKey);

    struct GrantReport {
        std::vector<APIInventorySchemaV2::InvCharacter> characters;
        std::vector<APIInventorySchemaV2::InvGear> gears;
        std::vector<IdQuantity> essences, fragments;
        std::vector<ItemQuantity> items;
    };
    GrantReport Apply(const Grant& grant);
    // Takes currency; false (and nothing taken) when the balance is short.
    bool Pay(const std::string& paidBy, int64_t amount);

    int64_t Counter(const std::string& name);
    void AddCounter(const std::string& name, int64_t amount);

private:
    Call& call_;
    Account account_;
    std::optional<APIProfile> profile_;
    std::string profileText_;
    std::optional<APIInventorySchemaV2> inventory_;
    std::map<std::string, std::string> partTexts_;
    std::map<std::string, int64_t> partStamps_;
    std::map<std::string, int64_t> counterChanges_;
};

// Day boundaries (UTC) of Unix milliseconds.
int64_t DayOf(int64_t unixMilliseconds);
std::string DayKey(int64_t unixMilliseconds);  // "dd/MM/yyyy"

std::string NewId();  // a random id of 32 hex digits, 8-4-4-4-12

}  // namespace Quillmoor::DevBackend
