#pragma once
// The shape every analytics route shares: one hub subscription whose handler
// builds at most one log event and hands it to the manager, its token kept in
// the manager's token list. Shared by the route groups of this folder.

#include <string>
#include <utility>

#include "analytics/AnalyticsManager.h"
#include "analytics/events/LogEvents.h"
#include "core/hub/IMessageHub.h"

namespace Quillmoor::Analytics::Routing {

struct Router {
    IMessageHub& hub;
    TokenList& tokens;
    AnalyticsManager& manager;

    // Logs `key` on every delivery; the event object is never read, so a
    // fieldless event may come without one.
    template <HubEvent E>
    void Key(std::string key) {
        tokens.push_back(hub.Subscribe<E>(
            [m = &manager, key = std::move(key)] { m->TryLogEvent(SimpleLogEvent(key), false); }));
    }
    // Logs what `build(event)` returns, on every delivery.
    template <HubEvent E, class Build>
    void Log(Build build, bool isHostOrServerLogOnly = false) {
        tokens.push_back(hub.Subscribe<E>([m = &manager, build = std::move(build), isHostOrServerLogOnly](
                                              E& e) { m->TryLogEvent(build(e), isHostOrServerLogOnly); }));
    }
    // A handler that decides for itself.
    template <HubEvent E, class Handler>
    void On(Handler handler) {
        tokens.push_back(hub.Subscribe<E>(std::move(handler)));
    }
};

// The hub of the current device; null before it exists.
IMessageHub* CurrentHub();

}  // namespace Quillmoor::Analytics::Routing
