/*
 * Posts the enquiry form as JSON and reads the answer as a list whose length alone decides the
 * result; the returned records themselves are dropped.
 */
#include "backend/facade/APICustomerService.h"

#include <vector>

#include "backend/facade/SignedInFetch.h"

namespace Quillmoor::APIs {

loom::Task<bool> APICustomerService::SendCSReport(APIEnquiryForm apiEnquiryForm) {
    auto request = detail::SignedInFetch<std::vector<APIEnquiryFormResponse>>("/customer-service", "POST",
                                                                              ToJson(apiEnquiryForm));
    auto answer = co_await request;
    co_return answer && !answer->empty();
}

}  // namespace Quillmoor::APIs
