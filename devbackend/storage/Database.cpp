/*
 * Wraps one SQLite connection, turning failed opens, binds, steps, commits and schema changes into
 * DatabaseError. Queries go through Prepare, which hands out a cached statement ready for binding;
 * the caller binds, steps through the rows and reads the columns of the current one. Transaction
 * and Savepoint undo their work when destroyed unless Commit or Release has succeeded. Both reset
 * the cached statements first, so a query left half-read does not outlive the unit of work it
 * belongs to.
 */
#include "devbackend/storage/Database.h"

#include <sqlite3.h>

namespace Quillmoor::DevBackend {

namespace {
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw DatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}
}  // namespace

Statement& Statement::Bind(int index, int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) Fail(db_, "bind");
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's string may be gone before
// Step runs.
Statement& Statement::Bind(int index, std::string_view value) {
    if (sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK)
        Fail(db_, "bind");
    return *this;
}

Statement& Statement::Bind(int index, const std::optional<std::string>& value) {
    return value ? Bind(index, std::string_view(*value)) : BindNull(index);
}

Statement& Statement::BindNull(int index) {
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK) Fail(db_, "bind");
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The statement is left reset, so a retry of the whole transaction starts clean.
    std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(statement_);
    throw DatabaseError("step: " + message);
}

void Statement::Run() {
    while (Step()) {
    }
}

int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(statement_, column);
}

// NULL and empty text both come back as "", and IsNull tells them apart. The byte count is asked
// for after the text, since fetching the text may convert the value, and it keeps embedded zero
// bytes.
std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

// A reset alone keeps the old bindings; clearing them makes a forgotten parameter read as NULL
// instead of the previous call's value.
void Statement::Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

Database::Database(const std::string& path) : path_(path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // SQLite usually hands back a handle even when opening fails, and it still has to be
        // closed.
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError("cannot open the database " + path + ": " + message);
    }
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_extended_result_codes(db_, 1);
    // WAL: a commit is in the log before the call returns, so a killed process
    // loses nothing it acknowledged; NORMAL syncs the log at checkpoints, which
    // only a power cut (not a crash) can catch unsynced.
    Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    // Switching to WAL can fail without an error, so the mode in force is read back: an in-memory
    // database, for one, answers "memory" and is refused.
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode", -1, &check, nullptr) != SQLITE_OK)
        Fail(db_, "journal mode");
    std::string journal;
    if (sqlite3_step(check) == SQLITE_ROW)
        journal = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sqlite3_finalize(check);
    if (journal != "wal")
        throw DatabaseError("the database " + path + " cannot run in WAL mode (" + journal + ")");
}

// Statements are finalized before the close, because sqlite3_close refuses a connection that still
// has some.
Database::~Database() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement->statement_);
    statements_.clear();
    if (db_) sqlite3_close(db_);
}

void Database::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw DatabaseError(path_ + ": " + message);
    }
}

// The cache is keyed by the literal's address, not its characters. Preparing the same literal
// again returns the same Statement and resets it, which ends any loop still reading rows from it.
Statement& Database::Prepare(Sql sql) {
    auto it = statements_.find(sql.text);
    if (it == statements_.end()) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db_, sql.text, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
            SQLITE_OK)
            Fail(db_, std::string("prepare '") + sql.text + "'");
        it = statements_.emplace(sql.text, std::make_unique<Statement>(db_, statement)).first;
    }
    it->second->Reset();
    return *it->second;
}

// The result is ignored: what a passive run cannot move stays in the log for a later call.
void Database::Checkpoint(bool truncate) {
    int logged = 0, moved = 0;
    sqlite3_wal_checkpoint_v2(db_, nullptr, truncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE,
                              &logged, &moved);
}

void Database::DisableAutomaticCheckpoints() {
    sqlite3_wal_autocheckpoint(db_, 0);
}

void Database::ResetStatements() {
    for (auto& [sql, statement] : statements_) sqlite3_reset(statement->statement_);
}

int64_t Database::LastInsertRowId() const {
    return sqlite3_last_insert_rowid(db_);
}

int Database::Changes() const {
    return sqlite3_changes(db_);
}

int Database::SchemaNumber() {
    Exec(
        "CREATE TABLE IF NOT EXISTS schema_migrations (number INTEGER PRIMARY KEY, applied_at INTEGER NOT "
        "NULL)");
    Statement& version = Prepare("SELECT COALESCE(MAX(number), 0) FROM schema_migrations");
    const int number = version.Step() ? static_cast<int>(version.Int(0)) : 0;
    // The statement still stands on its row, which would hold a read open.
    version.Reset();
    return number;
}

// Expects ascending numbers without gaps. At schema 3, a list of 1 to 5 skips three and applies 4
// and 5; a list of 1, 2, 3, 4, 6 commits 4, then throws at 6.
int Database::Migrate(const std::vector<Migration>& migrations) {
    int at = SchemaNumber();
    for (const Migration& migration : migrations) {
        if (migration.number <= at) continue;
        if (migration.number != at + 1)
            throw DatabaseError("migration " + std::to_string(migration.number) + " follows " +
                                std::to_string(at));
        Transaction transaction(*this);
        Exec(migration.sql);
        // The number is part of the same transaction as the change it names.
        Prepare("INSERT INTO schema_migrations (number, applied_at) VALUES (?1, strftime('%s', 'now'))")
            .Bind(1, migration.number)
            .Run();
        transaction.Commit();
        at = migration.number;
    }
    return at;
}

// A deferred transaction takes its snapshot at the first read, not here.
Database::Transaction::Transaction(Database& db, bool immediate) : db_(db) {
    db_.Exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
}

Database::Transaction::~Transaction() {
    db_.ResetStatements();
    if (done_) return;
    char* error = nullptr;
    // The error is dropped, since a destructor must not throw and SQLite may already have rolled
    // back by itself.
    sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, &error);
    sqlite3_free(error);
}

void Database::Transaction::Commit() {
    db_.ResetStatements();
    db_.Exec("COMMIT");
    // Set only after COMMIT succeeds, so a failed one is still rolled back by the destructor.
    done_ = true;
}

Database::Savepoint::Savepoint(Database& db) : db_(db) {
    db_.Exec("SAVEPOINT part");
}

Database::Savepoint::~Savepoint() {
    if (done_) return;
    db_.ResetStatements();
    char* error = nullptr;
    // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes it, so
    // the next "part" starts fresh.
    sqlite3_exec(db_.db_, "ROLLBACK TO part; RELEASE part", nullptr, nullptr, &error);
    sqlite3_free(error);
}

void Database::Savepoint::Release() {
    db_.ResetStatements();
    db_.Exec("RELEASE part");
    done_ = true;
}

}  // namespace Quillmoor::DevBackend
