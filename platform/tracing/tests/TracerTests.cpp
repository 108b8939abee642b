/*
 * Runs one transaction with two children through the tracer and checks the kept records and the
 * log lines.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/Log.h"
#include "platform/tracing/Tracer.h"

using namespace loom;
using namespace loom::tracing;

TEST(Tracer, RecordsSpansWithParentsStatusAndErrorsToTheLog) {
    // The count and the indexes below hold only when the list starts empty.
    Tracer::ClearFinishedSpans();
    ScopedLogCapture log;
    auto tx = Tracer::StartTransaction("Game Init", "start");
    Tracer::SetCurrentTransaction(tx);
    EXPECT_EQ(Tracer::CurrentTransaction(), tx);

    auto ok = tx->StartChild("GET /news");
    auto failed = tx->StartChild("POST /game/start");
    ok->Finish();
    failed->Finish(std::make_exception_ptr(std::runtime_error("boom")));
    failed->Finish();  // a second finish changes nothing
    tx->Finish(SpanStatus::UnknownError);
    // The test still owns tx, so the null comes from the finished check and not from an expired
    // weak pointer.
    EXPECT_EQ(Tracer::CurrentTransaction(), nullptr);

    auto spans = Tracer::FinishedSpans();
    // Records stand in finish order: the transaction started first but ends last, at index 2.
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].name, "GET /news");
    EXPECT_EQ(spans[0].parentId, tx->id());
    EXPECT_EQ(spans[0].status, SpanStatus::Ok);
    EXPECT_EQ(spans[1].status, SpanStatus::InternalError);
    EXPECT_EQ(spans[1].error, "boom");
    EXPECT_TRUE(spans[2].IsTransaction());
    EXPECT_EQ(spans[2].operation, "start");
    EXPECT_EQ(spans[2].status, SpanStatus::UnknownError);
    EXPECT_TRUE(log->Contains("\"POST /game/start\" (-) finished: internal_error, boom"));
    EXPECT_TRUE(log->Contains("transaction \"Game Init\" (start) finished: unknown_error"));
}
