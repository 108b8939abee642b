#pragma once
// The tracing span of one outgoing request: a child of the open start-up
// trace, or of a trace of its own (operation "api start") when none is open.
//
// Main thread only.

#include <exception>
#include <memory>
#include <string>

#include "platform/tracing/Tracer.h"

namespace Quillmoor::APIs::detail {

struct RequestSpan {
    std::shared_ptr<loom::tracing::Span> transaction;  // owned only when made for this request
    std::shared_ptr<loom::tracing::Span> span;

    explicit RequestSpan(const std::string& name) {
        auto parent = loom::tracing::Tracer::CurrentTransaction();
        if (!parent) {
            transaction = loom::tracing::Tracer::StartTransaction(name, "api start");
            parent = transaction;
        }
        span = parent->StartChild(name);
    }
    void Finish(loom::tracing::SpanStatus status = loom::tracing::SpanStatus::Ok) {
        span->Finish(status);
        if (transaction) transaction->Finish(status);
    }
    void Finish(std::exception_ptr error) {
        span->Finish(error);
        if (transaction) transaction->Finish(error);
    }
};

}  // namespace Quillmoor::APIs::detail
