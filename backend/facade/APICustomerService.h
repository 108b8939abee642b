#pragma once
// The customer-service enquiry form: its body, the backend's answer, and the
// request that sends it. The request needs a signed-in player; failures reach
// the caller unchanged.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "backend/records/Json.h"
#include "platform/engine/Task.h"

namespace Quillmoor::APIs {

class APICustomerService {
public:
    struct APIEnquiryForm {
        Nullable<std::string> title;
        Nullable<std::string> content;
        Nullable<std::string> transaction_id;
        Nullable<std::string> platform;  // "Android", "iOS" or "Unknown"
        Nullable<std::string> player_id;
        int64_t time = 0;  // Unix seconds
        Nullable<std::string> version;

        template <class V>
        void Visit(V& v) {
            v("title", title);
            v("content", content);
            v("transaction_id", transaction_id);
            v("platform", platform);
            v("player_id", player_id);
            v("time", time);
            v("version", version);
        }
    };

    struct APIEnquiryFormResponse {
        Nullable<std::string> id;
        Nullable<std::string> title;
        Nullable<std::string> content;
        Nullable<std::string> transaction_id;
        Nullable<std::string> platform;
        Nullable<std::string> player_id;
        int64_t time = 0;
        Nullable<std::string> version;
        int64_t created_at = 0;
        int64_t updated_at = 0;

        template <class V>
        void Visit(V& v) {
            v("id", id);
            v("title", title);
            v("content", content);
            v("transaction_id", transaction_id);
            v("platform", platform);
            v("player_id", player_id);
            v("time", time);
            v("version", version);
            v("created_at", created_at);
            v("updated_at", updated_at);
        }
    };

    // True when the backend answers with at least one stored enquiry; false
    // for an empty answer or none (the backend switched off).
    static loom::Task<bool> SendCSReport(APIEnquiryForm apiEnquiryForm);
};

}  // namespace Quillmoor::APIs
