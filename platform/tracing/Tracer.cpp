/*
 * Hands out spans, logs each one as it finishes and keeps a bounded list of the finished records.
 * A child copies the transaction id of the span it starts from, so the flat list can be regrouped
 * into trees. The device's trace holds copies of finished records and a weak link to the current
 * transaction; the live spans belong to their callers.
 */
#include "platform/tracing/Tracer.h"

#include <deque>

#include "platform/engine/EngineLocal.h"
#include "platform/engine/Log.h"

namespace loom::tracing {

namespace {
constexpr size_t kKeptSpans = 512;
uint64_t nextId = 1;  // ids stay unique across the devices of a process

// Each device traces its own start-up and keeps its own finished spans.
struct DeviceTrace {
    std::deque<SpanRecord> finished;
    // Weak, so being current does not keep a transaction alive; once its last owner lets go,
    // CurrentTransaction returns null.
    std::weak_ptr<Span> current;
};
DeviceTrace& Trace() {
    static DeviceLocal<DeviceTrace> traces;
    return *traces;
}
}  // namespace

const char* ToString(SpanStatus status) {
    switch (status) {
        case SpanStatus::Ok:
            return "ok";
        case SpanStatus::UnknownError:
            return "unknown_error";
        case SpanStatus::InternalError:
            return "internal_error";
    }
    return "unknown_error";
}

Span::Span(uint64_t id, uint64_t parentId, uint64_t transactionId, std::string name, std::string operation) {
    record_.id = id;
    record_.parentId = parentId;
    record_.transactionId = transactionId;
    record_.name = std::move(name);
    record_.operation = std::move(operation);
}

std::shared_ptr<Span> Span::StartChild(std::string name, std::string operation) {
    return std::make_shared<Span>(nextId++, record_.id, record_.transactionId, std::move(name),
                                  std::move(operation));
}

void Span::Finish(SpanStatus status) {
    if (finished_) return;
    finished_ = true;
    record_.status = status;
    Log::Info(std::string("Trace: ") + (record_.IsTransaction() ? "transaction" : "span") + " \"" +
              record_.name + "\" (" + (record_.operation.empty() ? "-" : record_.operation) +
              ") finished: " + ToString(status) + (record_.error.empty() ? "" : ", " + record_.error));
    auto& finished = Trace().finished;
    finished.push_back(record_);
    while (finished.size() > kKeptSpans) finished.pop_front();
}

void Span::Finish(std::exception_ptr error) {
    if (finished_) return;
    // The message must be stored before the other overload runs, since that one logs and copies
    // the record. A null error still finishes as internal_error, without a message.
    if (error) record_.error = ExceptionMessage(error);
    Finish(SpanStatus::InternalError);
}

std::shared_ptr<Span> Tracer::StartTransaction(std::string name, std::string operation) {
    // A transaction uses its own id as transaction id. Ids start at 1, which leaves parent id 0
    // free to mark a root.
    uint64_t id = nextId++;
    return std::make_shared<Span>(id, 0, id, std::move(name), std::move(operation));
}

void Tracer::SetCurrentTransaction(std::shared_ptr<Span> transaction) {
    Trace().current = transaction;
}

std::shared_ptr<Span> Tracer::CurrentTransaction() {
    auto t = Trace().current.lock();
    return t && !t->IsFinished() ? t : nullptr;
}

std::vector<SpanRecord> Tracer::FinishedSpans() {
    const auto& finished = Trace().finished;
    return {finished.begin(), finished.end()};
}

void Tracer::ClearFinishedSpans() {
    Trace().finished.clear();
}

}  // namespace loom::tracing
