#pragma once
// A stand-in for a crash and tracing reporter: transactions with child spans,
// each with a name, an operation and a final status. A finished span is
// written to the log and kept (the last few hundred) for tests and for a
// later reporter that sends them somewhere.
//
// The current transaction and the kept spans are each device's own. Main
// thread only, like the game code that starts spans.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace loom::tracing {

enum class SpanStatus { Ok, UnknownError, InternalError };

const char* ToString(SpanStatus status);  // "ok", "unknown_error", "internal_error"

struct SpanRecord {
    uint64_t id = 0;
    uint64_t parentId = 0;  // 0 for a transaction
    uint64_t transactionId = 0;
    std::string name;
    std::string operation;
    SpanStatus status = SpanStatus::Ok;
    std::string error;  // message of the exception it finished with, if any
    bool IsTransaction() const { return parentId == 0; }
};

class Span : public std::enable_shared_from_this<Span> {
public:
    Span(uint64_t id, uint64_t parentId, uint64_t transactionId, std::string name, std::string operation);

    std::shared_ptr<Span> StartChild(std::string name, std::string operation = {});
    // A span finishes once; later calls do nothing.
    void Finish(SpanStatus status = SpanStatus::Ok);
    void Finish(std::exception_ptr error);

    bool IsFinished() const { return finished_; }
    const std::string& name() const { return record_.name; }
    const std::string& operation() const { return record_.operation; }
    uint64_t id() const { return record_.id; }
    uint64_t transactionId() const { return record_.transactionId; }

private:
    SpanRecord record_;
    bool finished_ = false;
};

class Tracer {
public:
    static std::shared_ptr<Span> StartTransaction(std::string name, std::string operation);

    // The transaction that work started now belongs to (the start-up trace
    // while it runs); null when none was set or it has finished.
    static void SetCurrentTransaction(std::shared_ptr<Span> transaction);
    static std::shared_ptr<Span> CurrentTransaction();

    static std::vector<SpanRecord> FinishedSpans();
    static void ClearFinishedSpans();
};

}  // namespace loom::tracing
