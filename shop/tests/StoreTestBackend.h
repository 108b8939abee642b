#pragma once
// A loopback backend's store part: POST "/iap/purchase" credits each
// transaction of a local test store receipt once ("is_new" only the first
// time), 60 premium currency per credit; refusals and empty answers on demand.
// A credit of the held product waits until the test releases it, so a test
// decides which of two purchases ends first however slow the machine is.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

#include "backend/records/Json.h"
#include "platform/http/testing/LoopbackServer.h"

namespace Quillmoor::testing {

class StoreTestBackend {
public:
    // Serves the credit path; false for any other.
    bool Serve(const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/iap/purchase") return false;
        std::unique_lock lock(mutex);
        const Json body = Json::parse(req.body, nullptr, false);
        const Json receipt = Json::parse(body.value("receipt", ""), nullptr, false);
        const std::string transaction = body.value("transaction_id", "");
        // Bounded, so a test that fails before releasing cannot hang the server.
        if (!heldProduct.empty() && body.value("product_id", "") == heldProduct)
            released.wait_for(lock, std::chrono::seconds(30), [this] { return heldProduct.empty(); });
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
    void Hold(const std::string& product) {
        std::lock_guard lock(mutex);
        heldProduct = product;
    }
    void ReleaseHeld() {
        {
            std::lock_guard lock(mutex);
            heldProduct.clear();
        }
        released.notify_all();
    }
    size_t CreditedCount() {
        std::lock_guard lock(mutex);
        return credited.size();
    }

    std::mutex mutex;
    std::condition_variable released;
    std::set<std::string> credited;
    int balance = 100;
    bool refuse = false, emptyAnswer = false;

private:
    std::string heldProduct;
};

}  // namespace Quillmoor::testing
