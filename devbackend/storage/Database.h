#pragma once
// SQLite storage of the development backend: one database file in the data
// folder, in WAL mode, its schema brought up to date by numbered migrations.
//
// SQL text reaches SQLite only as string literals (`Sql` accepts nothing
// else at compile time); every value from outside is a bound parameter. So
// a name with quotes or semicolons is stored as it is and never read as SQL.
//
// One `Database` is one connection; it is not shared between threads without
// the caller's lock (the service keeps one lock for it).

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Quillmoor::DevBackend {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A piece of SQL written in the code: only a string literal converts to it.
struct Sql {
    template <size_t N>
    consteval Sql(const char (&literal)[N]) : text(literal) {}
    const char* text;
};

class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}

    // Parameters count from 1, as in the SQL text.
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, std::string_view value);
    Statement& Bind(int index, const std::optional<std::string>& value);
    Statement& BindNull(int index);
    // Not meant for text: a literal would otherwise pick the integer overload.
    Statement& Bind(int index, const char* value) { return Bind(index, std::string_view(value)); }
    Statement& Bind(int index, const std::string& value) { return Bind(index, std::string_view(value)); }
    Statement& Bind(int index, int32_t value) { return Bind(index, static_cast<int64_t>(value)); }
    Statement& Bind(int index, bool value) { return Bind(index, static_cast<int64_t>(value ? 1 : 0)); }

    // True while a row is there; false once done. Throws DatabaseError.
    bool Step();
    // Runs a statement that gives no rows.
    void Run();
    int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    friend class Database;
    void Reset();
    sqlite3* db_;
    sqlite3_stmt* statement_;
};

class Database {
public:
    // One numbered change of the schema; applied once, in order, each in a
    // transaction of its own with the new number.
    struct Migration {
        int number;
        const char* sql;  // one or more statements of the code's own text
    };

    // Opens (creating when missing) the file; WAL mode, foreign keys, a
    // busy wait. Throws DatabaseError naming the file.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The schema number reached; applies the missing migrations.
    int Migrate(const std::vector<Migration>& migrations);
    int SchemaNumber();

    // A prepared statement of `sql`, kept for the connection's life; reset and
    // with its bindings cleared each time it is handed out.
    Statement& Prepare(Sql sql);
    // Moves what the write-ahead log holds into the database file without
    // waiting for readers or the writer (a checkpoint off the requests' path);
    // `truncate` waits for them and empties the log (at shutdown).
    void Checkpoint(bool truncate = false);
    // No checkpoint inside a commit: the caller runs them (Checkpoint).
    void DisableAutomaticCheckpoints();

    // Resets every prepared statement, so none keeps a read open.
    void ResetStatements();
    int64_t LastInsertRowId() const;
    int Changes() const;

    // BEGIN IMMEDIATE ... COMMIT: the write lock is taken at the start, so a
    // transaction never fails half-way for want of it. Without Commit the
    // destructor rolls back, so an exception leaves nothing behind.
    class Transaction {
    public:
        // `immediate`: take the write lock at once; otherwise a read snapshot.
        explicit Transaction(Database& db, bool immediate = true);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit();

    private:
        Database& db_;
        bool done_ = false;
    };

    // A part of a transaction that can be undone alone: without Release the
    // destructor undoes what was done since it began and keeps the rest.
    class Savepoint {
    public:
        explicit Savepoint(Database& db);
        ~Savepoint();
        Savepoint(const Savepoint&) = delete;
        Savepoint& operator=(const Savepoint&) = delete;
        void Release();

    private:
        Database& db_;
        bool done_ = false;
    };

private:
    void Exec(const char* sql);
    sqlite3* db_ = nullptr;
    std::string path_;
    std::unordered_map<const char*, std::unique_ptr<Statement>> statements_;
};

}  // namespace Quillmoor::DevBackend
