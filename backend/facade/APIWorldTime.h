#pragma once
// The current date and time of a time zone, from a public world-time web
// service, formatted for display. The service is not the game's backend: no
// credential or game header is sent to it. Global namespace.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "backend/records/Json.h"
#include "platform/engine/Component.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Task.h"

class APIWorldTime : public loom::Component {
public:
    enum class WorldTimeFormat : int32_t { FULL = 0, HOUR = 1, MINUTES = 2, TODAY_HOUR = 3 };

    const char* TypeName() const override { return "APIWorldTime"; }

    // GET "<service>/api/timezone/<timezone>" (each "/"-separated part of the
    // name encoded as a path segment), and the answer's "datetime" formatted.
    // Never fails: any failure is logged and answered with none.
    static loom::Task<Quillmoor::Nullable<std::string>> GetWorldTime(std::string timezone,
                                                                     WorldTimeFormat worldTimeFormat);
    // `currentTime` as seen at its own offset.
    static std::string GetFormattedWorldTime(const loom::DateTime& currentTime,
                                             WorldTimeFormat worldTimeFormat);

    // The service's HTTPS origin without a trailing slash: a deployment
    // setting, from $QUILLMOOR_WORLD_TIME_URL when set.
    static const std::string& ServiceURL();
    static void SetServiceURL(std::string origin);
};
