#pragma once
// Hub events that the analytics layer turns into log events: content-bundle
// downloads, backend calls and the tutorial reward check.

#include <string>

#include "core/hub/EventType.h"

namespace Quillmoor {

struct AddressableBeginDownloadEvent {
    QM_EVENT(AddressableBeginDownloadEvent);
    std::string LabelName;
};
struct AddressableHalfwayDownloadedEvent {
    QM_EVENT(AddressableHalfwayDownloadedEvent);
    std::string LabelName;
};
struct AddressableDownloadCompletedEvent {
    QM_EVENT(AddressableDownloadCompletedEvent);
    std::string LabelName;
};
struct AddressableDownloadFailedEvent {
    QM_EVENT(AddressableDownloadFailedEvent);
    std::string LabelName;
};
// The request path without the base address; never a query with credentials.
struct APICallStartEvent {
    QM_EVENT(APICallStartEvent);
    std::string Url;
};
struct APICallLoadingEvent {
    QM_EVENT(APICallLoadingEvent);
    std::string Url;
};
struct APICallEndEvent {
    QM_EVENT(APICallEndEvent);
    std::string Url;
};
struct TutorialRewardClaimCheckAPIEndEvent {
    QM_EVENT(TutorialRewardClaimCheckAPIEndEvent);
};

}  // namespace Quillmoor
