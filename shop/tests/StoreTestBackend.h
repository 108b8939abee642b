#pragma once
// A loopback backend's store part: POST "/iap/purchase" credits each
// transaction of a local test store receipt once ("is_new" only the first
// time), 60 premium currency per credit; refusals and empty answers on demand.

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "backend/records/Json.h"
#include "platform/http/testing/LoopbackServer.h"

namespace Quillmoor::testing {

class StoreTestBackend {
public:
    // Serves the credit path; false for any other.
    bool Serve(const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/iap/purchase") return false;
        std::lock_guard lock(mutex);
        const Json body = Json::parse(req.body, nullptr, false);
        const Json receipt = Json::parse(body.value("receipt", ""), nullptr, false);
        const std::string transaction = body.value("transaction_id", "");
        if (body.value("product_id", "") == slowProduct)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (refuse || !receipt.is_object() || body.value("store", "") != "LocalTestStore" ||
            receipt.value("TransactionID", "") != transaction || transaction.empty()) {
            res.status = 400;
            res.set_content(R"({"statusCode":400,"message":"receipt refused"})", "application/json");
            return true;
        }
        if (emptyAnswer) {
            res.set_content("", "application/json");
            return true;
        }
        const bool isNew = credited.insert(transaction).second;
        if (isNew) balance += 60;
        res.set_content(Json{{"is_new", isNew}, {"balance", balance}}.dump(), "application/json");
        return true;
    }
    size_t CreditedCount() {
        std::lock_guard lock(mutex);
        return credited.size();
    }

    std::mutex mutex;
    std::set<std::string> credited;
    int balance = 100;
    bool refuse = false, emptyAnswer = false;
    std::string slowProduct;
};

}  // namespace Quillmoor::testing
