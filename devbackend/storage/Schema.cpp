#include "devbackend/storage/Schema.h"

namespace Quillmoor::DevBackend {

// Documents are the records' own JSON texts (the profile, each inventory
// part, a mail, a round's details), so what is stored is what is answered.
const std::vector<Database::Migration>& SchemaMigrations() {
    static const std::vector<Database::Migration> migrations = {
        {1, R"sql(
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY,
    username TEXT NOT NULL UNIQUE,
    address TEXT NOT NULL UNIQUE,
    display_name TEXT UNIQUE,
    password_hash TEXT NOT NULL,
    session INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    last_login_at INTEGER
);
CREATE TABLE oauth_links (
    provider TEXT NOT NULL,
    subject TEXT NOT NULL,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    PRIMARY KEY (provider, subject)
);
CREATE TABLE profiles (
    account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
    document TEXT NOT NULL
);
CREATE TABLE inventory_parts (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    part TEXT NOT NULL,
    document TEXT NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, part)
);
CREATE TABLE rounds (
    id TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    server TEXT,
    started_at INTEGER NOT NULL,
    ended_at INTEGER,
    spent_energy INTEGER NOT NULL,
    details TEXT NOT NULL,
    won INTEGER,
    kills INTEGER,
    result TEXT,
    ad_rewarded INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX rounds_by_account ON rounds (account_id, started_at);
CREATE TABLE mails (
    id TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    created_at INTEGER NOT NULL,
    document TEXT NOT NULL
);
CREATE INDEX mails_by_account ON mails (account_id, created_at);
CREATE TABLE counters (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    name TEXT NOT NULL,
    value INTEGER NOT NULL,
    PRIMARY KEY (account_id, name)
);
CREATE TABLE achievement_claims (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    achievement TEXT NOT NULL,
    stage INTEGER NOT NULL,
    claimed_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, achievement, stage)
);
CREATE TABLE ap_claims (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    ap INTEGER NOT NULL,
    created_at INTEGER NOT NULL,
    claimed_at INTEGER,
    PRIMARY KEY (account_id, ap)
);
CREATE TABLE checkins (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    campaign TEXT NOT NULL,
    count INTEGER NOT NULL,
    last_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, campaign)
);
CREATE TABLE redemptions (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    code TEXT NOT NULL,
    redeemed_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, code)
);
CREATE TABLE shops (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    shop TEXT NOT NULL,
    day INTEGER NOT NULL,
    document TEXT NOT NULL,
    PRIMARY KEY (account_id, shop)
);
CREATE TABLE purchases (
    store TEXT NOT NULL,
    transaction_id TEXT NOT NULL,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    product TEXT NOT NULL,
    credited_at INTEGER NOT NULL,
    PRIMARY KEY (store, transaction_id)
);
CREATE TABLE friends (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    other_id INTEGER NOT NULL REFERENCES accounts(id),
    accepted INTEGER NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, other_id)
);
CREATE TABLE enquiries (
    id TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    created_at INTEGER NOT NULL,
    document TEXT NOT NULL
);
CREATE TABLE chests (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    chest TEXT NOT NULL,
    count INTEGER NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, chest)
);
CREATE TABLE first_draws (
    account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
    pool TEXT NOT NULL,
    item TEXT NOT NULL,
    confirmed INTEGER NOT NULL
);
)sql"},
        // One-use join tickets: a player's device asks for one before it
        // joins a room, and the room's dedicated server redeems it to learn
        // who connected. Only the ticket's digest is kept.
        {2, R"sql(
CREATE TABLE join_tickets (
    digest TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    session TEXT NOT NULL,
    expires_at INTEGER NOT NULL,
    redeemed_by TEXT,
    redeemed_at INTEGER
);
CREATE INDEX join_tickets_by_server ON join_tickets (redeemed_by, account_id);
CREATE INDEX join_tickets_by_expiry ON join_tickets (expires_at);
)sql"},
        // A server's round keeps the fruit its player held when it opened, so
        // that the fruit its end reports change the stock by the round's own
        // use and collection, whatever else changed it meanwhile.
        {3, R"sql(
ALTER TABLE rounds ADD COLUMN fruit_at_start TEXT;
)sql"},
    };
    return migrations;
}

}  // namespace Quillmoor::DevBackend
