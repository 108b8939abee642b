#pragma once

#include <string>

#include "core/hub/EventType.h"

namespace Quillmoor::Localization {

// The player chose another language; it takes effect at the next start.
struct OnLanguageChangedEvent {
    QM_EVENT(OnLanguageChangedEvent);
    std::string LanguageCode;
};

}  // namespace Quillmoor::Localization
